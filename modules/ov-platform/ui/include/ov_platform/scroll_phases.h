// Scroll phases from Qt's wheel events. An application event filter keeps
// the wheel event being dispatched; a widget asks about it from its wheel
// handler with the delta it saw, as scroll_delta gives it.
#pragma once

#include <ov_platform/services.h>

#include <memory>

class QWheelEvent;

namespace ov_platform {

// Pixels when the device reports them (touchpads), else lines: one notch of
// a wheel (120 eighths of a degree) is one line.
ScrollDelta scroll_delta(const QWheelEvent& event);

class QtScrollPhases final : public ScrollPhases {
 public:
  QtScrollPhases();
  ~QtScrollPhases() override;
  QtScrollPhases(const QtScrollPhases&) = delete;
  QtScrollPhases& operator=(const QtScrollPhases&) = delete;

  ScrollInfo scroll_info(ScrollDelta delta) const override;
  // CLOCK_MONOTONIC.
  double now() const override;

 private:
  class Recorder;
  std::unique_ptr<Recorder> recorder_;
};

}  // namespace ov_platform
