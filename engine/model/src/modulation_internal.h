// Helpers shared by the modulation, per-line modulation and random-look code.
#pragma once

#include "orvelune/audio_listener.h"
#include "orvelune/look.h"

namespace orvelune::detail {

// `value` as setValue would store it for `id`, read back as getValue would.
double storedValue(ParamId id, double value);

// The audio listener built from the settings of modulator `slot`.
AudioListener listenerFor(const CRTParameters& look, int slot);

// Read in place of a missing track: no frames, lives until exit.
const AudioTrack& emptyAudioTrack();

}  // namespace orvelune::detail
