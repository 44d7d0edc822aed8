// The arithmetic and memory behind the recording overlays: the live
// recording's display, the render deck's progress, time left and switch-off,
// the sounds played as they change, and how often they redraw.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ov_views/model_host/model_event.h"

namespace ov_views::shell::monitor::recording {

// H:MM:SS; negative or no number at all reads 0:00:00.
std::string duration_text(double seconds);
// "37%", halves to even.
std::string percent_text(double progress);
// "24.0 FPS".
std::string rate_text(double frames_per_second);
// Whole seconds left at `progress` after `elapsed` seconds; none until past 2 %.
std::optional<double> time_left(double elapsed, double progress);

// The screen switching off once the render has its file: it collapses to a
// line in 0.14 s, then the line to a dot by 0.34 s.
inline constexpr double kSwitchOff = 0.34;
struct SwitchOff {
  double vertical = 1;
  double horizontal = 1;
};
SwitchOff switch_off(double since_outcome);

// The REC lamp blinks off for the last 38 % of every second; STOP stays.
double indicator_opacity(bool stop, double seconds);

// One of the 40 segments of the progress bar.
inline constexpr int kSegments = 40;
struct Segment {
  bool filled = false;
  bool pulses = false;  // the one the progress is in
};
Segment segment(int index, double progress);
double pulse_opacity(double seconds);

// The render's phase as the overlays see it.
enum class RenderPhase : std::uint8_t { Finished = 0, Running = 1, None = 2 };

// How a finished render ended: with its file, or without (cancelled,
// failed).
struct Outcome {
  std::optional<std::filesystem::path> file;
  bool drawn_smaller = false;  // at lower detail, to stay within memory
};
// Paths compare by their components, so redundant separators do not count.
bool same_outcome(const Outcome& a, const Outcome& b);

struct OverlayInput {
  bool recording = false;
  RenderPhase phase = RenderPhase::None;
  std::optional<Outcome> outcome;
  double now = 0;  // monotonic seconds
};

// What the overlays remember between renders: which display they showed,
// when the render started and when its outcome arrived.
class OverlayMemory {
 public:
  // The sounds this render plays, in order.
  std::vector<model_host::RecordingAction> step(const OverlayInput& input);
  // The wait before the next redraw; none stops redrawing.
  std::optional<std::chrono::nanoseconds> refresh(const OverlayInput& input) const;

  std::optional<double> render_start() const { return render_start_; }
  // Seconds since the outcome arrived; 0 without one.
  double since_outcome(double now) const;

 private:
  bool recording_shown_ = false;
  bool render_running_ = false;
  std::optional<double> render_start_;
  std::optional<double> outcome_time_;
  std::optional<Outcome> last_outcome_;
};

// The render snow: one white cell of 6 × 3 px at a level per cell, changing
// 30 times a second.
std::vector<std::uint8_t> render_snow(double wall_seconds, int columns, int rows);
// The vignette's opacity (0..255) at `distance` points from the centre.
std::uint8_t vignette_alpha(double distance);
// The rolling band's top, for a screen `height` high.
double band_top(double wall_seconds, double height);

}  // namespace ov_views::shell::monitor::recording
