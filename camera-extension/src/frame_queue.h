// The serial queue the camera's frame flow runs on, with delayed work and a
// repeating timer, and the clock it reads. Both are injected so that tests
// drive time by hand.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "media.h"

namespace orvelune::camera {

// The host uptime clock in nanoseconds.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint64_t nowNanoseconds() const = 0;
};

// CLOCK_MONOTONIC, the host time of the whole program.
class MonotonicClock final : public Clock {
 public:
  std::uint64_t nowNanoseconds() const override;
};

class QueueTimer {
 public:
  virtual ~QueueTimer() = default;
  // No tick starts after this returns on the queue.
  virtual void cancel() = 0;
};

// Work runs one item at a time, in submission order for equal times.
class FrameQueue {
 public:
  virtual ~FrameQueue() = default;
  virtual void async(std::function<void()> work) = 0;
  virtual void after(std::uint64_t delayNanoseconds, std::function<void()> work) = 0;
  // Ticks at once, then every `interval` from the first tick on (no drift);
  // `leewayNanoseconds` is how late a tick may come.
  virtual std::shared_ptr<QueueTimer> repeating(MediaTime interval, std::uint64_t leewayNanoseconds,
                                                std::function<void()> tick) = 0;
};

// The `k`-th deadline of a timer started at `start`.
std::uint64_t tickDeadline(std::uint64_t start, MediaTime interval, std::uint64_t k);

// A queue with a thread of its own that waits on `clock`. Destroyed on its
// own thread (its last owner let go in a task), it lets the thread finish.
std::shared_ptr<FrameQueue> makeWorkerQueue(std::string label, std::shared_ptr<const Clock> clock);

}  // namespace orvelune::camera
