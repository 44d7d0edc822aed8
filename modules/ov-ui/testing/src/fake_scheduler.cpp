/*
 * Keeps timers in a map by id and moves a virtual clock from one deadline to the next as the test
 * advances it. Posted functions run before the first timer and after each one. Elapsed time counts
 * from zero; the start offset is added only in now().
 */
#include "ov_ui_testing/fake_scheduler.h"

#include <algorithm>
#include <chrono>

namespace ov_ui_testing {

FakeScheduler::FakeScheduler(double start)
    : start_(std::chrono::duration_cast<ov_ui::Duration>(std::chrono::duration<double>(start))) {}

double FakeScheduler::now() const { return std::chrono::duration<double>(start_ + now_).count(); }

FakeScheduler::Id FakeScheduler::start(ov_ui::Duration delay, std::optional<ov_ui::Duration> repeat,
                                       std::function<void()> fn) {
  const Id id = next_id_++;
  entries_.emplace(id, Entry{now_ + delay, repeat, std::make_shared<std::function<void()>>(std::move(fn))});
  return id;
}

void FakeScheduler::cancel(Id id) { entries_.erase(id); }

bool FakeScheduler::pending(Id id) const { return entries_.contains(id); }

void FakeScheduler::post(std::function<void()> fn) {
  std::lock_guard lock(posted_mutex_);
  posted_.push_back(std::move(fn));
}

void FakeScheduler::run_posted() {
  for (;;) {
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard lock(posted_mutex_);
      // Taken out under the mutex but run without it, so a function may post another; the loop
      // then picks that up.
      batch.swap(posted_);
    }
    if (batch.empty()) return;
    for (auto& fn : batch) fn();
  }
}

void FakeScheduler::advance(ov_ui::Duration by) {
  const auto target = now_ + by;
  run_posted();
  for (;;) {
    auto due = entries_.end();
    // Ids ascend and the comparison is strict, so of equal deadlines the timer started first wins.
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->second.deadline <= target && (due == entries_.end() || it->second.deadline < due->second.deadline))
        due = it;
    if (due == entries_.end()) break;
    // A timer that fell due while the thread was held runs late.
    now_ = std::max(now_, due->second.deadline);
    // Shares ownership of the callback, which may cancel its own timer while running.
    auto fn = due->second.fn;
    // Counted from the deadline, not the clock: a 10 ms repeat held for 35 ms runs three times,
    // for 10, 20 and 30. The one-tick minimum keeps a zero repeat from looping forever.
    if (due->second.repeat) due->second.deadline += std::max(*due->second.repeat, ov_ui::Duration(1));
    else entries_.erase(due);
    (*fn)();
    run_posted();
  }
  now_ = target;
}

ScopedFakeScheduler::ScopedFakeScheduler() : scheduler_(std::make_shared<FakeScheduler>()) {
  ov_ui::set_scheduler(scheduler_);
}

ScopedFakeScheduler::~ScopedFakeScheduler() { ov_ui::set_scheduler(nullptr); }

}  // namespace ov_ui_testing
