/*
 * Holds the arithmetic of the transport display as functions without state: time codes, ruler
 * ticks, progress, scrub positions and the choice of which transport state to show. Bad numbers
 * such as NaN or a zero width are turned into usable results here, so the widgets can draw them
 * directly.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ov_views/shell/monitor/transport.h"

namespace ov_views::shell::monitor::transport {

namespace {

// Rounds to whole frames, so 29.97 counts as 30. A rate of 0.2 would round to 0 and is raised to
// 1, which keeps time_code() from dividing by zero.
std::int64_t frames_per_second(double rate) {
  return std::isfinite(rate) ? std::max<std::int64_t>(1, std::llround(rate)) : 1;
}

std::int64_t frame_at(double seconds, std::int64_t per_second) {
  const double t = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
  return std::int64_t(std::floor(t * double(per_second)));
}

}  // namespace

bool on_first_frame(const ov_host::TransportState& state) {
  return !state.playing && !state.seeking && frame_at(state.time, frames_per_second(state.frame_rate)) == 0;
}

// For 3661.5 seconds at 24 frames, frame_at() gives 87876 frames; that is 3661 whole seconds and
// 12 frames over, shown as 01:01:01:12.
std::string time_code(double seconds, double rate) {
  const std::int64_t per_second = frames_per_second(rate);
  const std::int64_t frames = frame_at(seconds, per_second);
  const std::int64_t whole = frames / per_second;
  char text[64];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld:%02lld", static_cast<long long>(whole / 3600),
                static_cast<long long>((whole / 60) % 60), static_cast<long long>(whole % 60),
                static_cast<long long>(frames - whole * per_second));
  return text;
}

// A duration of 95.5 gives 96 ticks one second apart; 125 gives 13 ticks ten seconds apart. NaN,
// zero and negative durations give none.
Ticks ticks(double duration) {
  Ticks result;
  result.step = duration > 120 ? 10 : 1;
  const double count = std::ceil(duration / result.step);
  result.count = std::isnan(count) || count <= 0 ? 0 : std::int64_t(count);
  return result;
}

double progress(double time, double duration) {
  // Written as a negation so that a NaN duration also ends here.
  if (!(duration > 0)) return 0;
  const double fraction = time / duration;
  return std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
}

ReadoutsFit readouts_fit(float width, float duration_width) {
  // 10 px between the readouts; the duration only where the bar keeps 90.
  return ReadoutsFit{width >= kTimeReadoutWidth + 10 + kScrubLeastWidth, width >= duration_width + 218};
}

// With left 10, width 200 and duration 8, an x of 60 is a quarter of the way and gives 2 seconds.
// Positions outside the bar land on its nearer end.
double scrub_target(double x, double left, double width, double duration) {
  const double fraction = std::clamp((x - left) / std::max(width, 1.0), 0.0, 1.0);
  return duration * fraction;
}

// A seek in the snapshot wins over the host's answer. Otherwise the answer comes first, then the
// snapshot, then a default state.
ov_host::TransportState shown_transport(const std::optional<ov_host::TransportState>& snapshot,
                                        const std::optional<ov_host::TransportState>& host_answer) {
  if (snapshot && snapshot->seeking) return *snapshot;
  if (host_answer) return *host_answer;
  if (snapshot) return *snapshot;
  return {};
}

std::string loop_help(bool set_loop_active) {
  return set_loop_active ? "Loop Whole Movie (L). The set's loop takes priority while it's on." : "Loop Whole Movie (L)";
}

}  // namespace ov_views::shell::monitor::transport
