// The transport under the picture: the five transport keys and the clock
// readouts (time, scrub bar, duration). The rules here are the arithmetic the
// views draw from; the views themselves are in transport_deck.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ov_host/records.h"
#include "ov_views/shell/deck_parts.h"

namespace ov_views::shell::monitor::transport {

// HH:MM:SS:FF at the rate rounded to whole frames (a non-finite rate counts
// one frame a second); hours are not wrapped at 24.
std::string time_code(double seconds, double rate);

// Paused and settled on the movie's first frame (as the time code counts
// frames), where a step back has no frame to go to.
bool on_first_frame(const ov_host::TransportState& state);

struct Ticks {
  double step = 1;  // seconds between marks
  std::int64_t count = 0;
};
// Ten-second marks past two minutes, else one-second marks.
Ticks ticks(double duration);

// Time over duration in 0..1; 0 without a positive duration.
double progress(double time, double duration);

// Which readouts fit beside the scrub bar in `width`, the duration's own
// readout being `duration_width` wide.
struct ReadoutsFit {
  bool time = false;
  bool duration = false;
};
inline constexpr float kTimeReadoutWidth = 108;
// The scrub bar's least width: beside the time in a narrow deck (the
// centre column of the full controls at 1100 px) it may shrink this far
// rather than leave the time out.
inline constexpr float kScrubLeastWidth = 48;
ReadoutsFit readouts_fit(float width, float duration_width);

// The time under a pointer at `x` on a bar from `left`, `width` wide.
double scrub_target(double x, double left, double width, double duration);

// What the readouts show: the model's snapshot while a seek settles, else
// the host's own answer when it has one.
ov_host::TransportState shown_transport(const std::optional<ov_host::TransportState>& snapshot,
                                        const std::optional<ov_host::TransportState>& host_answer);

// "Loop Whole Movie (L)", with the set loop's note while one is in force.
std::string loop_help(bool set_loop_active);

// The deck's constructor of the transport.
DeckPartFactory deck_part();

}  // namespace ov_views::shell::monitor::transport
