/*
 * Fills the unset members of an environment with working defaults and returns the result as a
 * copy: the main queue, the host clock, and timers bound to whichever queue was settled on first.
 * Members already set are kept.
 */
#include "orvelune/live/output_environment.h"

#include <chrono>

#include "orvelune/exec/timer.h"
#include "orvelune/live/live_source.h"

namespace orvelune::live {
namespace {

struct TimerToken {
  std::shared_ptr<exec::Queue> queue;  // outlives the timer
  std::unique_ptr<exec::Timer> timer;
  ~TimerToken() { timer.reset(); }
};

std::chrono::nanoseconds toDuration(double seconds) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
}

}  // namespace

OVLOutputEnvironment OVLOutputEnvironment::completed() const {
  OVLOutputEnvironment environment = *this;
  if (environment.mainQueue == nullptr) environment.mainQueue = exec::mainQueue();
  if (!environment.clock) environment.clock = hostTimeNow;
  auto queue = environment.mainQueue;
  if (!environment.repeating) {
    environment.repeating = [queue](double seconds, std::function<void()> task) -> std::shared_ptr<void> {
      // The returned handle owns the timer, which lives as long as the handle is held.
      auto token = std::make_shared<TimerToken>();
      token->queue = queue;
      token->timer = std::make_unique<exec::Timer>(*queue, std::move(task));
      token->timer->start(toDuration(seconds), toDuration(seconds));
      return token;
    };
  }
  if (!environment.after) {
    environment.after = [queue](double seconds, std::function<void()> task) {
      // The timer keeps itself until its one run.
      auto token = std::make_shared<TimerToken>();
      token->queue = queue;
      // This makes a cycle: token owns the timer, the timer owns the closure, and the closure
      // reaches token through holder. Without it the timer would die when this function returns.
      // The run empties holder, which breaks the cycle.
      auto holder = std::make_shared<std::shared_ptr<TimerToken>>(token);
      token->timer = std::make_unique<exec::Timer>(*queue, [holder, task = std::move(task)]() mutable {
        task();
        // Dropped later on the queue: a timer must not be destroyed by its own run.
        holder->get()->queue->async([doomed = std::move(*holder)] {});
      });
      token->timer->start(toDuration(seconds));
    };
  }
  return environment;
}

}  // namespace orvelune::live
