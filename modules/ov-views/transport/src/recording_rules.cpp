/*
 * Holds the arithmetic behind the recording overlay: texts, opacities, shapes and snow computed
 * from plain numbers. OverlayMemory is the one part with state. Its step() compares each input
 * with the last to choose sounds and note start times, and the const refresh() and since_outcome()
 * read those times, so step() must run first.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ov_ui/numeric/numeric_text.h"
#include "ov_views/shell/monitor/recording.h"

namespace ov_views::shell::monitor::recording {

using model_host::RecordingAction;

namespace {
// The recording sounds by number: started, stopped (or ended without a
// file), ended with a file.
constexpr auto kStarted = RecordingAction(0);
constexpr auto kStopped = RecordingAction(1);
constexpr auto kSaved = RecordingAction(2);
}  // namespace

std::string duration_text(double seconds) {
  // NaN is tested before the clamp, which cannot remove it, and the upper limit keeps the
  // conversion within 64 bits. 3725.9 floors to 3725 and reads 1:02:05.
  const auto n = std::int64_t(std::isnan(seconds) ? 0 : std::floor(std::clamp(seconds, 0.0, 9.2e15)));
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(n / 3600),
                static_cast<long long>((n / 60) % 60), static_cast<long long>(n % 60));
  return text;
}

std::string percent_text(double progress) {
  return std::to_string(std::int64_t(std::nearbyint(std::clamp(progress, 0.0, 1.0) * 100))) + "%";
}

std::string rate_text(double frames_per_second) {
  return ov_ui::numeric::fixed(frames_per_second, 1) + " FPS";
}

std::optional<double> time_left(double elapsed, double progress) {
  // Written as a negated comparison so that NaN is refused too. Early progress gives no estimate,
  // which also avoids dividing by zero; 30 s at 0.25 leaves 30 * 0.75 / 0.25 = 90.
  if (!(progress > 0.02)) return std::nullopt;
  return std::floor(std::max(elapsed * (1 - progress) / progress, 0.0));
}

SwitchOff switch_off(double t) {
  SwitchOff factors;
  // Height goes first, then width: t = 0.07 gives half height at full width, and t = 0.25 a line
  // of half width. The lower limits keep a line and then a dot visible.
  factors.vertical = std::max(1 - t / 0.14, 0.004);
  factors.horizontal = t < 0.16 ? 1 : std::max(1 - (t - 0.16) / 0.18, 0.002);
  return factors;
}

double indicator_opacity(bool stop, double seconds) {
  if (stop) return 1;
  return seconds - std::trunc(seconds) >= 0.62 ? 0.12 : 1;
}

Segment segment(int index, double progress) {
  const double low = double(index) / kSegments;
  const double high = double(index + 1) / kSegments;
  // Only the last filled segment pulses. With 40 segments, 0.24 lies in segment 9 (0.225 to 0.25);
  // exactly 0.25 still belongs to it, and segment 10 stays dark.
  return Segment{progress > low, low < progress && progress <= high};
}

double pulse_opacity(double seconds) { return std::abs(std::sin(6 * seconds)) * 0.45 + 0.55; }

bool same_outcome(const Outcome& a, const Outcome& b) {
  if (a.file.has_value() != b.file.has_value() || a.drawn_smaller != b.drawn_smaller) return false;
  if (!a.file) return true;
  return std::equal(a.file->begin(), a.file->end(), b.file->begin(), b.file->end());
}

std::vector<RecordingAction> OverlayMemory::step(const OverlayInput& input) {
  std::vector<RecordingAction> sounds;
  const bool shown = input.recording && input.phase == RenderPhase::None;
  if (shown != recording_shown_) {
    // A render that starts during a recording yields two sounds in one step, kStopped for the
    // hidden recording and then kStarted.
    sounds.push_back(shown ? kStarted : kStopped);
    recording_shown_ = shown;
  }
  if (input.phase == RenderPhase::Running && !render_running_) {
    render_start_ = input.now;
    outcome_time_.reset();
    sounds.push_back(kStarted);
  }
  render_running_ = input.phase == RenderPhase::Running;
  if (input.phase == RenderPhase::None || !input.outcome) {
    // Forgetting the outcome lets the next render sound again even if it saves to the same path.
    last_outcome_.reset();
    outcome_time_.reset();
  } else if (!last_outcome_ || !same_outcome(*last_outcome_, *input.outcome)) {
    sounds.push_back(input.outcome->file ? kSaved : kStopped);
    outcome_time_ = input.now;
    last_outcome_ = input.outcome;
  }
  return sounds;
}

std::optional<std::chrono::nanoseconds> OverlayMemory::refresh(const OverlayInput& input) const {
  constexpr std::chrono::nanoseconds kFast{33'333'333};
  constexpr std::chrono::nanoseconds kSlow = std::chrono::milliseconds(100);
  if (input.phase == RenderPhase::Running) return kFast;
  // A clock that reads earlier than the outcome counts as still switching off, matching
  // since_outcome(), which returns 0 then.
  if (outcome_time_ && (input.now < *outcome_time_ || input.now - *outcome_time_ <= kSwitchOff)) return kFast;
  if (input.recording) return kSlow;
  return std::nullopt;
}

double OverlayMemory::since_outcome(double now) const { return outcome_time_ ? std::max(0.0, now - *outcome_time_) : 0; }

std::vector<std::uint8_t> render_snow(double wall_seconds, int columns, int rows) {
  std::vector<std::uint8_t> levels;
  levels.reserve(std::size_t(std::max(columns, 0)) * std::size_t(std::max(rows, 0)));
  // The seed changes 30 times a second, so repaints at 10.00 and 10.03 show the same snow. The
  // unsigned products wrap by design.
  std::uint64_t s = std::uint64_t(std::int64_t(std::floor(wall_seconds * 30))) * 11400714819323198485ull;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      s = s * 6364136223846793005ull + 1442695040888963407ull;
      // The top 24 bits become a fraction below 1, so levels run from 0 to 56.
      levels.push_back(std::uint8_t(std::int64_t(double(s >> 40) / 16777216.0 * 0.22 * 255) % 256));
    }
  return levels;
}

std::uint8_t vignette_alpha(double distance) {
  // Clear up to 120 from the centre, then linear up to 700: a distance of 410 gives half strength,
  // alpha 70.
  const double a = std::clamp((distance - 120) / 580, 0.0, 1.0);
  return std::uint8_t(std::lround(a * 0.55 * 255));
}

double band_top(double wall_seconds, double height) {
  const double phase = wall_seconds * 0.18;
  const double f = phase - std::floor(phase);
  // For a height of 500 the top runs from -110 to 500, so the jump back happens out of sight.
  return (height + 0.22 * height) * f - 0.22 * height;
}

}  // namespace ov_views::shell::monitor::recording
