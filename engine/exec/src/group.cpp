/*
 * Counts work in and out under one mutex; the leave that reaches zero wakes the waiters and posts
 * the stored notifications, each of which is used once.
 */
#include "orvelune/exec/group.h"

#include <utility>

namespace orvelune::exec {

void Group::enter() {
  std::lock_guard lock(mutex_);
  ++outstanding_;
}

void Group::leave() {
  std::vector<std::pair<Queue*, Task>> due;
  {
    std::lock_guard lock(mutex_);
    if (outstanding_ <= 0) return;  // an unmatched leave changes nothing
    if (--outstanding_ > 0) return;
    // Taken out under the lock but posted after it, so a queue's own lock is never taken while
    // this one is held.
    due.swap(notifications_);
  }
  idle_.notify_all();
  for (auto& [queue, task] : due) queue->async(std::move(task));
}

void Group::async(Queue& queue, Task task) {
  enter();
  // Captures `this`, so the group must outlive the task.
  queue.async([this, task = std::move(task)] {
    task();
    leave();
  });
}

void Group::notify(Queue& queue, Task task) {
  {
    std::lock_guard lock(mutex_);
    if (outstanding_ > 0) {
      notifications_.emplace_back(&queue, std::move(task));
      return;
    }
  }
  queue.async(std::move(task));
}

void Group::wait() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return outstanding_ == 0; });
}

bool Group::waitFor(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, timeout, [&] { return outstanding_ == 0; });
}

}  // namespace orvelune::exec
