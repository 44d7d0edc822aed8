// What the outputs take from their surroundings: the main queue, the host
// clock and repeating timers. Tests give a pumped queue, a clock they move
// and timers they fire by hand.
#pragma once

#include <functional>
#include <memory>

#include "orvelune/exec/queue.h"

namespace orvelune::live {

struct OVLOutputEnvironment {
  // Runs `task` every `seconds` on the main queue until the returned token
  // is dropped.
  using RepeatingTimer = std::function<std::shared_ptr<void>(double seconds, std::function<void()> task)>;
  // Runs `task` once after `seconds` on the main queue.
  using After = std::function<void(double seconds, std::function<void()> task)>;

  std::shared_ptr<exec::Queue> mainQueue;  // exec::mainQueue() when unset
  std::function<double()> clock;           // host time when unset
  RepeatingTimer repeating;                // exec::Timer on the main queue when unset
  After after;                             // exec::Timer on the main queue when unset

  // Fills what is unset.
  OVLOutputEnvironment completed() const;
};

}  // namespace orvelune::live
