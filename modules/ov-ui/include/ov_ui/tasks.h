// Timers and tasks on the UI thread. Each callback runs as an update of its
// own; the returned Task cancels it when dropped. The scheduler behind them
// is replaceable so that tests can drive time by hand.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace ov_ui {

using Duration = std::chrono::nanoseconds;

class Scheduler {
 public:
  using Id = std::uint64_t;
  virtual ~Scheduler() = default;

  // Seconds on the monotonic clock.
  virtual double now() const = 0;
  // Runs `fn` once after `delay`, then every `repeat` when given. Ids are
  // never 0 and never reused.
  virtual Id start(Duration delay, std::optional<Duration> repeat, std::function<void()> fn) = 0;
  // Nothing when the id has run out or was cancelled.
  virtual void cancel(Id id) = 0;
  virtual bool pending(Id id) const = 0;
  // Runs `fn` on the UI thread soon. The one call that any thread may make.
  virtual void post(std::function<void()> fn) = 0;
  // Seconds the UI thread has spent running or waiting for a core so far,
  // where the system keeps count (0 elsewhere); called on that thread.
  virtual double busy_seconds() const { return 0; }
};

// The scheduler in use: the one installed, else the event loop's (which needs
// the application object).
Scheduler& scheduler();
// Installs `replacement` (a test's); null goes back to the event loop's.
// Tasks keep the scheduler that started them.
void set_scheduler(std::shared_ptr<Scheduler> replacement);

class [[nodiscard]] Task {
 public:
  Task() = default;
  Task(std::weak_ptr<Scheduler> scheduler, Scheduler::Id id) : scheduler_(std::move(scheduler)), id_(id) {}
  Task(Task&& other) noexcept;
  Task& operator=(Task&& other) noexcept;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { cancel(); }

  void cancel();
  // False once a one-shot task has run, or after cancel().
  bool active() const;

 private:
  std::weak_ptr<Scheduler> scheduler_;
  Scheduler::Id id_ = 0;
};

Task after(Duration delay, std::function<void()> fn);
Task every(Duration interval, std::function<void()> fn);
// On a later turn of the event loop.
Task spawn(std::function<void()> fn);
// From any thread; cannot be cancelled.
void post(std::function<void()> fn);
// Seconds on the scheduler's clock.
double now();
// The UI thread's busy seconds on that clock (Scheduler::busy_seconds).
double busy_seconds();

}  // namespace ov_ui
