#include "frame_timer.h"

namespace orvelune::preview {

FrameTimer::FrameTimer(exec::Queue& queue, std::chrono::nanoseconds interval, std::function<void()> tick)
    : interval_(interval), tick_(std::move(tick)), timer_(queue, [this] {
        // Armed first: the tick may destroy this timer, which cancels it.
        timer_.start(interval_);
        auto tick = tick_;
        tick();
      }) {
  timer_.start(interval_);
}

}  // namespace orvelune::preview
