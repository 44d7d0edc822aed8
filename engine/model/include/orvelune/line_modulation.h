// Modulators that move a signal parameter differently on every scan line, so
// that a wave or the recent sound is drawn down the picture.
#pragma once

#include <cstdint>
#include <vector>

#include "orvelune/look.h"

namespace orvelune {

struct AudioTrack;

inline constexpr int kLineChannelCount = 9;

// The line channel 0…8 of a line-capable parameter (hHold, drive, echoDelay,
// burstPhase, crossColor, chromaDrive, brightness, saturation, hue), else −1.
int lineChannel(ParamId p);

struct LineModulation {
  // Empty, or count × 9 offsets: line j's offset for channel c at 9·j + c,
  // line 0 at the top. Not clamped: stages add them to the frame's value.
  std::vector<float> offsets;
  std::uint32_t channelMask = 0;  // bit c: some modulator wrote channel c
};

// The per-line offsets of one frame at time t (seconds) over `count` lines.
LineModulation lineModulation(const CRTParameters& look, double t, int count,
                              const AudioTrack* track);

}  // namespace orvelune
