#include "teardown_deadline.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace ov_app {

namespace {

// How often the signal's flag is looked at: a handler can set a flag but
// wake nobody.
constexpr std::chrono::milliseconds kSignalLook{50};

// Quietly: kernels still compiling in the background hold a quick run's
// teardown as long as a frame on the GPU does, and neither is worth a word.
[[noreturn]] void end_now(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace

TeardownDeadline::TeardownDeadline(std::chrono::milliseconds grace, const std::atomic<bool>* signalled,
                                   std::chrono::milliseconds quit, std::function<void(int)> end)
    : grace_(grace), signalled_(signalled), quit_(quit) {
  if (!end) end = end_now;
  watch_ = std::thread([this, end = std::move(end)]() mutable { watch(std::move(end)); });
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

void TeardownDeadline::allow(std::chrono::milliseconds more) {
  {
    std::lock_guard lock(mutex_);
    allowed_ = std::max(allowed_, more);
  }
  changed_.notify_all();
}

void TeardownDeadline::watch(std::function<void(int)> end) {
  std::unique_lock lock(mutex_);
  std::optional<Clock::time_point> tornDown;   // when the teardown began
  std::optional<Clock::time_point> signalled;  // when the signal was seen
  for (;;) {
    if (done_) return;
    const Clock::time_point now = Clock::now();
    if (status_ && !tornDown) tornDown = now;
    if (signalled_ && !signalled && signalled_->load()) signalled = now;
    std::optional<Clock::time_point> due;
    if (tornDown) due = *tornDown + grace_;
    if (signalled) due = std::min(due.value_or(Clock::time_point::max()), *signalled + quit_ + allowed_);
    if (due && now >= *due) break;
    const Clock::time_point next = signalled_ && !signalled ? now + kSignalLook : due.value_or(Clock::time_point::max());
    if (next == Clock::time_point::max()) {
      changed_.wait(lock);
    } else {
      changed_.wait_until(lock, std::min(next, due.value_or(next)));
    }
  }
  const int status = status_.value_or(0);
  lock.unlock();
  end(status);
}

}  // namespace ov_app
