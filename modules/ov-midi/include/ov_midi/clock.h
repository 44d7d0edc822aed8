// The MIDI clock follower: tempo, beat position and transport state of one
// source's timing clock. Used on the UI thread only.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace ov_midi::clock {

// Status bytes of the clock messages, kept as they arrive.
inline constexpr std::uint8_t kTimingClock = 0xF8;
inline constexpr std::uint8_t kStart = 0xFA;
inline constexpr std::uint8_t kContinue = 0xFB;
inline constexpr std::uint8_t kStop = 0xFC;
inline constexpr std::uint8_t kSongPosition = 0xF2;

struct ClockEvent {
  double time = 0;          // seconds on the bridge's time base
  std::uint16_t value = 0;  // song position in sixteenth notes; otherwise 0
  std::uint8_t kind = kTimingClock;
  bool operator==(const ClockEvent&) const = default;
};

// What the clock says at one moment.
struct Reading {
  double tempo = 0;  // beats per minute; 0 while unknown
  double beat = 0;
  bool running = false;
};

class Clock {
 public:
  // Applies one event from the source with that identity.
  void receive(const ClockEvent& event, std::int32_t source);
  // Forgets the followed source when it is no longer connected.
  void update_sources(std::span<const std::int32_t> connected);
  // Another source (0: any) is followed from now on; the same one changes nothing.
  void select(std::int32_t source);
  // Back to the state of a new clock, keeping `selected`.
  void reset();

  // Fresh while the last timing clock is less than a second old; only a
  // fresh, running clock moves the beat on from its anchor.
  bool fresh(double now) const { return now - last_tick < kSilence; }
  Reading read(double now) const;

  static constexpr double kSilence = 1.0;

  std::vector<double> intervals;  // oldest first, at most 48
  std::optional<std::int32_t> source;
  double tempo = 0;
  double beat = 0;
  double beat_time = -std::numeric_limits<double>::infinity();
  double last_tick = -std::numeric_limits<double>::infinity();
  std::int64_t ticks = 0;
  std::int32_t selected = 0;  // 0: whichever source sends clock
  bool running = false;
  bool stopped = false;

  bool operator==(const Clock&) const = default;
};

}  // namespace ov_midi::clock
