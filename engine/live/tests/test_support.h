// Helpers shared by the live tests: the pumped main queue, a log capture.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "orvelune/exec/queue.h"
#include "orvelune/log.h"
#include "orvelune/testing/eventually.h"

namespace orvelune::live::test {

// The queue is set up once, on the first call. A pumped main queue that is already installed is
// kept; otherwise a new one is installed, so that code asking exec::mainQueue() afterwards posts
// to the queue the tests pump.
inline exec::PumpedMainQueue& mainQueue() {
  static std::shared_ptr<exec::PumpedMainQueue> queue = [] {
    auto pumped = std::dynamic_pointer_cast<exec::PumpedMainQueue>(exec::mainQueue());
    if (pumped == nullptr) {
      pumped = std::make_shared<exec::PumpedMainQueue>();
      exec::setMainQueue(pumped);
    }
    return pumped;
  }();
  return *queue;
}

// Pumps the main queue until `condition` holds, also when what it waits for
// happens on another thread; false after `timeout`.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  return test_support::eventually(
      [&] {
        // Pumped before each check, so the condition sees the effects of tasks already queued.
        mainQueue().pump();
        return condition();
      },
      timeout);
}

// Takes over as the log sink for its lifetime and then puts the previous sink back, so nested
// captures must end in reverse order. The mutex lets other threads log meanwhile.
class LogCapture : public log::Sink {
 public:
  struct Entry {
    log::Level level;
    std::string category;
    std::string message;
  };
  LogCapture() { previous_ = log::setSink(this); }
  ~LogCapture() override { log::setSink(previous_); }

  void entry(log::Level level, std::string_view category, std::string_view message) override {
    std::lock_guard guard(mutex_);
    // Copies the text, since the views need not outlive the call.
    entries_.push_back({level, std::string(category), std::string(message)});
  }
  // Returns a copy, so callers can loop over it without holding the lock while logging goes on.
  std::vector<Entry> entries() const {
    std::lock_guard guard(mutex_);
    return entries_;
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const Entry& entry : entries()) texts.push_back(entry.message);
    return texts;
  }
  bool contains(const std::string& message) const {
    for (const Entry& entry : entries()) {
      if (entry.message == message) return true;
    }
    return false;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  log::Sink* previous_ = nullptr;
};

}  // namespace orvelune::live::test
