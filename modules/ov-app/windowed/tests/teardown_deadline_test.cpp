#include "teardown_deadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace ov_app {
namespace {

using namespace std::chrono_literals;

// What the deadline ended the run with; the ending blocks, as the process's
// end would, until the test lets it go.
class Ended {
 public:
  std::function<void(int)> end() {
    return [this](int status) {
      std::unique_lock lock(mutex_);
      status_ = status;
      changed_.notify_all();
      changed_.wait(lock, [this] { return released_; });
    };
  }
  // The status it ended with, waiting for it far longer than any grace here.
  std::optional<int> wait() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 60s, [this] { return status_.has_value(); });
    return status_;
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<int> status_;
  bool released_ = false;
};

// The run ends however busy its loop is: from the loop's end with the run's
// status, and from a signal's arrival with 0 whether or not the loop ever
// ends.
TEST(TeardownDeadline, EndsTheRunFromTheLoopsEndOrFromASignalsArrival) {
  struct Case {
    const char* name;
    bool signalled;
    std::optional<int> loopEnded;  // the status the loop ended with, if it did
    int status;
  };
  const Case cases[] = {
      {"the loop ended", false, 3, 3},
      {"a signal and a loop that never ends", true, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> signal{false};
    Ended ended;
    {
      TeardownDeadline deadline(10ms, &signal, 10ms, ended.end());
      if (c.signalled) signal = true;
      if (c.loopEnded) deadline.start(*c.loopEnded);
      EXPECT_EQ(ended.wait(), c.status);
      ended.release();
    }
  }
}

}  // namespace
}  // namespace ov_app
