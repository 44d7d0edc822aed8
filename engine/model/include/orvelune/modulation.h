// The eight modulators of a look (and the eight global ones a look may carry):
// destinations, wave shapes and the modulated look at a time t.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "orvelune/look.h"

namespace orvelune {

struct AudioTrack;

// The 24 settings of a modulator, in the order of a global-modulation row.
enum class ModulatorSetting : int {
  Target,
  Shape,
  Rate,
  Depth,
  Line,
  Scroll,
  Audio,
  Freq,
  Smooth,
  Gate,
  Enabled,
  AudioMode,
  Gain,
  Auto,
  Attack,
  Hold,
  Release,
  Bandwidth,
  Channel,
  Sensitivity,
  TempoSource,
  BPM,
  Division,
  Phase,
};

enum class ModulatorShape : int {
  Sine = 0,
  Triangle = 1,
  Saw = 2,
  Square = 3,
  SampleAndHold = 4,
  Drift = 5,
  Audio = 6,
};

// The parameter holding `setting` of modulator slot 0…7.
constexpr ParamId modulatorParam(int slot, ModulatorSetting setting) {
  const auto s = static_cast<std::uint32_t>(slot);
  const auto f = static_cast<std::uint32_t>(setting);
  if (f <= 5) return ParamId{244 + 6 * s + f};                                   // Target … Scroll
  if (f <= 9) return ParamId{292 + 4 * s + (f - 6)};                             // Audio … Gate
  if (f == 10) return ParamId{570 + s};                                          // Enabled
  return ParamId{404 + 13 * s + (f - 11)};                                       // AudioMode … Phase
}

// The hashed random sequence of slot i is the same for own and global
// modulators, so a look always draws the same values.
constexpr std::uint32_t modulatorSeed(int slot) { return 81u + 86u * static_cast<std::uint32_t>(slot); }

// Entry 0 is Off; entries 1…528 name the destinations in Target order.
std::span<const std::optional<ParamId>> modulationDestinations();

// The destination of Target `target`, or none for Off and out-of-range values.
std::optional<ParamId> modulationDestination(int target);

// One wave sample in −1..1 at phase rate·t.
float modulatorValue(int shape, double rate, double t, std::uint32_t seed);

// Some own modulator is active, or the look carries global modulation and
// some global modulator is.
bool isModulated(const CRTParameters& look);

// Some active own (or carried global) modulator drives `p`.
bool modulates(const CRTParameters& look, ParamId p);

// The look with every active modulator applied at time t (seconds), own
// modulators first in slot order, then the carried global ones. Allocates
// nothing except for modulators that follow sound.
CRTParameters applyModulation(const CRTParameters& look, double t, const AudioTrack* track);

// The shaped (or raw) sound reading 0..1 of own modulator `slot`; 0 for a slot
// outside 0…7 or a switched-off modulator. Without a track an empty one is read.
double modulatorAudio(const CRTParameters& look, int slot, double t, const AudioTrack* track);
double modulatorAudioRaw(const CRTParameters& look, int slot, double t, const AudioTrack* track);

// Attaches the modulators of `source` as the global modulators of `look`.
// Global modulators never drive modulator settings.
void setGlobalModulation(CRTParameters& look, const CRTParameters& source);

// Widens copies of `low` and `high` to the lowest and highest values each
// modulated parameter can reach.
std::pair<CRTParameters, CRTParameters> modulationBounds(const CRTParameters& low,
                                                         const CRTParameters& high);

// A copy whose eight modulator slots hold the carried global rows (flag clear).
CRTParameters globalParameters(const CRTParameters& look);

// Copies all 24 settings of all eight slots.
void copySettings(CRTParameters& destination, const CRTParameters& source);

}  // namespace orvelune
