/*
 * Starts delayed, repeated and posted callbacks on the current scheduler, which is the installed
 * one or else an event loop scheduler made on demand. Each callback is wrapped so that it runs
 * inside update(). A Task refers to its scheduler weakly and by id, so it can outlive it.
 */
#include "ov_ui/tasks.h"

#include <mutex>
#include <utility>

#include "event_loop_scheduler.h"
#include "ov_ui/update.h"

namespace ov_ui {
namespace {

// Guards both pointers below.
std::mutex g_scheduler_mutex;
std::shared_ptr<Scheduler> g_installed;
std::shared_ptr<Scheduler> g_event_loop;

std::shared_ptr<Scheduler> current_scheduler() {
  std::lock_guard lock(g_scheduler_mutex);
  if (g_installed) return g_installed;
  if (!g_event_loop) {
    // The callback takes the same mutex, which is held here and is not recursive, so it must not
    // run before this call returns.
    g_event_loop = make_event_loop_scheduler([] {
      std::lock_guard lock(g_scheduler_mutex);
      g_event_loop.reset();
    });
  }
  return g_event_loop;
}

// Callbacks run as updates of their own, whichever scheduler calls them.
std::function<void()> task_as_update(std::function<void()> fn) {
  return [fn = std::move(fn)] { update(fn); };
}

Task start_task(std::optional<Duration> repeat, Duration delay, std::function<void()> fn) {
  auto scheduler = current_scheduler();
  const auto id = scheduler->start(delay, repeat, task_as_update(std::move(fn)));
  return Task(scheduler, id);
}

}  // namespace

// The reference carries no ownership: do not keep it across set_scheduler().
Scheduler& scheduler() { return *current_scheduler(); }

// A null replacement brings the event loop scheduler back. Tasks already started stay with the
// scheduler that started them.
void set_scheduler(std::shared_ptr<Scheduler> replacement) {
  std::lock_guard lock(g_scheduler_mutex);
  g_installed = std::move(replacement);
}

Task::Task(Task&& other) noexcept
    : scheduler_(std::move(other.scheduler_)), id_(std::exchange(other.id_, 0)) {}

Task& Task::operator=(Task&& other) noexcept {
  if (this != &other) {
    cancel();
    scheduler_ = std::move(other.scheduler_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void Task::cancel() {
  // Id 0 means no task. Clearing it first makes a second cancel() do nothing.
  const auto id = std::exchange(id_, 0);
  if (id == 0) return;
  if (auto scheduler = scheduler_.lock()) scheduler->cancel(id);
}

bool Task::active() const {
  if (id_ == 0) return false;
  auto scheduler = scheduler_.lock();
  return scheduler && scheduler->pending(id_);
}

Task after(Duration delay, std::function<void()> fn) { return start_task(std::nullopt, delay, std::move(fn)); }

// The interval is also the first delay, so nothing runs at once.
Task every(Duration interval, std::function<void()> fn) { return start_task(interval, interval, std::move(fn)); }

Task spawn(std::function<void()> fn) { return start_task(std::nullopt, Duration::zero(), std::move(fn)); }

// Unlike spawn(), this gives back no Task to cancel.
void post(std::function<void()> fn) { current_scheduler()->post(task_as_update(std::move(fn))); }

double now() { return current_scheduler()->now(); }
double busy_seconds() { return current_scheduler()->busy_seconds(); }

}  // namespace ov_ui
