// What the audio state tells of one analysis frame: the five levels, the
// analysis status and the detected tempo; and the MIDI clock laid over an
// analysis track. Pure functions.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "orvelune/audio_track.h"

namespace orvelune::preview {

// Level, bass, mids and highs mapped from decibels to 0…1 (level over 60 dB,
// the bands over 50), then the beat pulse.
std::array<double, 5> audioLevelsOf(const AudioFrame& frame);
// The two channels' peaks, the tempo estimate, its confidence and 1.
std::array<double, 5> analysisStatusOf(const AudioFrame& frame);

// Beats a minute, the beat position at `seconds` and the confidence; none
// without a frame or while the tempo estimate is not above 0.
std::optional<std::array<double, 3>> detectedTempoOf(const AudioTrack* track, double seconds);

// The overall level of every frame of the track, in order; empty without one.
std::vector<float> overallLevelsOf(const AudioTrack* track);

struct MidiClock {
  double bpm = 0;
  double beat = 0;
  double setAt = 0;  // media time of the last update
  bool running = false;
};

// A track without frames of its own that reads those of `analysis` and
// carries the MIDI clock as it stands at media time `now`; it is live while
// the last update is less than a second old.
std::shared_ptr<const AudioTrack> midiClockOverlay(const std::shared_ptr<const AudioTrack>& analysis,
                                                   const MidiClock& clock, double now, double clockSeconds);

}  // namespace orvelune::preview
