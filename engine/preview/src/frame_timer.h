// A tick on the main queue every interval, standing in for the display's
// refresh callback and for the background frame timer. The next tick is
// armed when one runs, so a main thread that falls behind sees one waiting
// tick, never a backlog.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "orvelune/exec/queue.h"
#include "orvelune/exec/timer.h"

namespace orvelune::preview {

class FrameTimer {
 public:
  // The queue must outlive the timer. The timer may be destroyed by its own
  // tick.
  FrameTimer(exec::Queue& queue, std::chrono::nanoseconds interval, std::function<void()> tick);
  FrameTimer(const FrameTimer&) = delete;
  FrameTimer& operator=(const FrameTimer&) = delete;

  std::chrono::nanoseconds interval() const { return interval_; }

 private:
  std::chrono::nanoseconds interval_;
  std::function<void()> tick_;
  exec::Timer timer_;
};

// The refresh interval the preview draws at.
inline constexpr std::chrono::nanoseconds kDisplayInterval{16'666'667};
// The background frame timer's.
inline constexpr std::chrono::nanoseconds kBackgroundInterval{33'333'333};

}  // namespace orvelune::preview
