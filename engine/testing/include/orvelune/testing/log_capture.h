// Collects the engine log while it exists, in place of the system log.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "orvelune/log.h"

namespace orvelune::testing {

class LogCapture final : public log::Sink {
 public:
  LogCapture() { previous_ = log::setSink(this); }
  ~LogCapture() override { log::setSink(previous_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  void entry(log::Level level, std::string_view category, std::string_view message) override {
    std::lock_guard guard(mutex_);
    lines_.push_back(std::to_string(int(level)) + " " + std::string(category) + ": " + std::string(message));
  }
  // Each entry as "<level> <category>: <message>".
  std::vector<std::string> lines() {
    std::lock_guard guard(mutex_);
    return lines_;
  }
  std::size_t count(std::string_view prefix) {
    std::size_t n = 0;
    for (const std::string& line : lines()) n += line.starts_with(prefix) ? 1 : 0;
    return n;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
  log::Sink* previous_ = nullptr;
};

}  // namespace orvelune::testing
