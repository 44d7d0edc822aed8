/*
 * Follows the tempo and beat position of one MIDI clock source at a time. Ticks pass through
 * receive, which estimates the tempo from the spacing of recent ones and counts them into a beat.
 * From that beat and its time, read works out the position at a given moment.
 */
#include "ov_midi/clock.h"

#include <algorithm>
#include <cmath>

namespace ov_midi::clock {
namespace {

constexpr double kTicksPerBeat = 24;
constexpr double kShortestInterval = 1.0 / 120;  // 300 beats per minute
constexpr double kLongestInterval = 1.0 / 12;    // 30 beats per minute
constexpr std::size_t kWindow = 48;
constexpr std::size_t kFewestIntervals = 6;
constexpr double kSmoothing = 0.15;

}  // namespace

void Clock::reset() {
  const std::int32_t kept = selected;
  *this = Clock{};
  selected = kept;
}

// selected is set before reset, which keeps it; choosing the same id again leaves the current
// tempo alone.
void Clock::select(std::int32_t id) {
  if (id == selected) return;
  selected = id;
  reset();
}

void Clock::update_sources(std::span<const std::int32_t> connected) {
  if (source && std::find(connected.begin(), connected.end(), *source) == connected.end()) reset();
}

void Clock::receive(const ClockEvent& event, std::int32_t from) {
  if (selected != 0 && selected != from) return;
  if (source && *source != from) {
    // The followed source keeps the clock while it still ticks.
    if (event.time - last_tick <= kSilence) return;
    reset();
  }
  source = from;

  switch (event.kind) {
    case kStop:
      running = false;
      stopped = true;
      return;
    case kStart:
      ticks = 0;
      beat = 0;
      beat_time = event.time;
      stopped = false;
      running = tempo > 0 && event.time - last_tick < kSilence;
      return;
    case kContinue: stopped = false; return;
    case kSongPosition:
      // A song position unit is six ticks: 8 gives 48 ticks, which is beat 2.
      ticks = static_cast<std::int64_t>(event.value) * 6;
      beat = static_cast<double>(ticks) / kTicksPerBeat;
      beat_time = event.time;
      return;
    case kTimingClock: break;
    default: return;
  }

  const double d = event.time - last_tick;
  if (!(d > 0)) return;
  if (d > kSilence) {
    intervals.clear();
    tempo = 0;
  }
  if (d >= kShortestInterval && d <= kLongestInterval) {
    intervals.push_back(d);
    if (intervals.size() > kWindow) intervals.erase(intervals.begin(), intervals.end() - kWindow);
    if (intervals.size() >= kFewestIntervals) {
      // The median shrugs off the jitter of a single late or early tick.
      std::vector<double> sorted = intervals;
      std::sort(sorted.begin(), sorted.end());
      const double median = sorted[sorted.size() / 2];
      // Ticks 1/48 s apart give 60 / (24 / 48) = 120 beats per minute.
      const double bpm = 60 / (median * kTicksPerBeat);
      // The first estimate is taken whole; later ones move the tempo by 15 percent of the
      // difference, so 120 with a new 130 gives 121.5.
      tempo = tempo == 0 ? bpm : tempo + (bpm - tempo) * kSmoothing;
    }
  }
  last_tick = event.time;
  // While stopped, ticks still feed the tempo but do not move the beat.
  if (stopped) return;
  beat = static_cast<double>(ticks) / kTicksPerBeat;
  beat_time = event.time;
  ++ticks;
  running = tempo > 0;
}

Reading Clock::read(double now) const {
  // At 120 beats per minute, 0.25 s after beat 4 reads 4.5; a moment before beat_time adds
  // nothing.
  if (running && fresh(now)) return {tempo, beat + tempo * std::max(now - beat_time, 0.0) / 60, true};
  return {tempo, beat, false};
}

}  // namespace ov_midi::clock
