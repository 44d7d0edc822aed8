// What the engine reports, as the events the host puts on the application's
// queue. The engine's callbacks make them on the UI thread; the model host
// drains them there.
#pragma once

#include <cstdint>
#include <variant>

#include "ov_host/event_queue.h"
#include "ov_host/host_error.h"
#include "ov_host/records.h"

namespace ov_host {

namespace event {
// The GPU time of a presented preview frame. `latest`: it shows the values
// last set, none is still on its way; `drawn_smaller`: its look was drawn
// with fewer lines or samples to stay within the live picture's memory.
struct FrameTimed {
  double gpu_milliseconds = 0;
  bool latest = false;
  bool drawn_smaller = false;
  bool operator==(const FrameTimed&) const = default;
};
// A media notification the host could not read; its error is Internal.
struct MediaError {
  HostError error;
  bool operator==(const MediaError&) const = default;
};
// A test hook's report; this build's engine never sends one.
struct FirstDrawable {
  std::uint64_t value = 0;
  bool operator==(const FirstDrawable&) const = default;
};
}  // namespace event

using HostEvent = std::variant<event::FrameTimed, EvalEvent, MediaEvent, AudioEvent, LiveState, OutputState,
                               RecordingState, ScreenSourcesEvent, event::MediaError, event::FirstDrawable>;

using HostEventSender = Sender<HostEvent>;
using HostEventReceiver = Receiver<HostEvent>;

}  // namespace ov_host
