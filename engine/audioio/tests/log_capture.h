// Collects the engine log while a test runs.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "orvelune/log.h"

namespace orvelune::media::test {

class LogCapture final : public log::Sink {
 public:
  LogCapture() { previous_ = log::setSink(this); }
  ~LogCapture() override { log::setSink(previous_); }

  void entry(log::Level level, std::string_view category, std::string_view message) override {
    std::lock_guard guard(mutex_);
    lines_.push_back(std::to_string(int(level)) + " " + std::string(category) + ": " + std::string(message));
  }
  std::vector<std::string> lines() {
    std::lock_guard guard(mutex_);
    return lines_;
  }
  // Lines that start with `prefix` ("<level> <category>: <message start>").
  std::size_t count(const std::string& prefix) {
    std::size_t n = 0;
    for (const std::string& line : lines()) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
  log::Sink* previous_ = nullptr;
};

}  // namespace orvelune::media::test
