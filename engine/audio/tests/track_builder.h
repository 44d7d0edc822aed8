// Small hand-made tracks for listener and hit tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "orvelune/audio_track.h"

namespace orvelune::test {

// Frame k stands for start + k / 100 seconds. fill runs once per frame in ascending order, so a
// stateful one gives repeatable tracks.
inline AudioTrack makeTrack(std::size_t count,
                            const std::function<void(std::size_t, AudioFrame&)>& fill,
                            double start = 0.0, std::int64_t frameOffset = 0) {
  AudioTrack track;
  track.start = start;
  track.frameOffset = frameOffset;
  track.frames.resize(count);
  for (std::size_t k = 0; k < count; ++k) fill(k, track.frames[k]);
  return track;
}

// Deterministic values in [0, 1).
inline float noise(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  // 24 bits fit a float exactly, so the largest value cannot round up to 1.
  return static_cast<float>(state >> 8) / 16777216.0f;
}

}  // namespace orvelune::test
