#include "teardown_deadline.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace ov_app {

namespace {

// Quietly: kernels still compiling in the background hold a quick run's
// teardown as long as a frame on the GPU does, and neither is worth a word.
[[noreturn]] void end_now(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace

TeardownDeadline::TeardownDeadline(std::chrono::milliseconds grace, std::function<void(int)> end) : grace_(grace) {
  if (!end) end = end_now;
  watch_ = std::thread([this, end = std::move(end)] {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return done_ || status_.has_value(); });
    if (done_) return;
    if (changed_.wait_for(lock, grace_, [this] { return done_; })) return;
    const int status = *status_;
    lock.unlock();
    end(status);
  });
}

TeardownDeadline::~TeardownDeadline() {
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  changed_.notify_all();
  watch_.join();
}

void TeardownDeadline::start(int status) {
  {
    std::lock_guard lock(mutex_);
    status_ = status;
  }
  changed_.notify_all();
}

}  // namespace ov_app
