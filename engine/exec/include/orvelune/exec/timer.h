// A timer that posts its task to a queue after a delay, once or repeatedly.
#pragma once

#include <chrono>
#include <memory>

#include "orvelune/exec/queue.h"

namespace orvelune::exec {

class Timer {
 public:
  // The queue must outlive the timer.
  Timer(Queue& queue, Task task);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // (Re)arms the timer: the first run after `delay`, then every `interval`
  // when it is positive. A new start replaces the previous schedule.
  void start(std::chrono::nanoseconds delay,
             std::chrono::nanoseconds interval = std::chrono::nanoseconds::zero());

  // No run starts after cancel returns (one already running finishes).
  void cancel();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace orvelune::exec
