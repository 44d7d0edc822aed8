// One analysis frame: 150 floats describing 10 ms of sound.
#pragma once

#include <cstddef>

namespace orvelune {

struct AudioFrame {
  static constexpr std::size_t kSize = 150;
  float values[kSize] = {};

  float& operator[](std::size_t i) { return values[i]; }
  const float& operator[](std::size_t i) const { return values[i]; }
};

// Indices of a frame. Levels are 0..1 (dB mapped); the channel blocks hold
// linear powers.
namespace audio_index {
inline constexpr std::size_t kLevel = 0;
inline constexpr std::size_t kBass = 1;
inline constexpr std::size_t kMid = 2;
inline constexpr std::size_t kHigh = 3;
inline constexpr std::size_t kBeat = 4;
inline constexpr std::size_t kBands = 5;  // 24 band levels
inline constexpr std::size_t kBandCount = 24;
inline constexpr std::size_t kBlockA = 29;  // left, or the mix for mono input
inline constexpr std::size_t kBlockB = 88;  // right, or a copy of A
inline constexpr std::size_t kTempo = 147;
inline constexpr std::size_t kBeatPosition = 148;
inline constexpr std::size_t kConfidence = 149;
}  // namespace audio_index

// Offsets inside a channel block.
namespace audio_block {
inline constexpr std::size_t kPower = 0;  // mean square of the 10 ms
inline constexpr std::size_t kBass = 1;
inline constexpr std::size_t kMid = 2;
inline constexpr std::size_t kHigh = 3;
inline constexpr std::size_t kBands = 4;        // 24 band powers
inline constexpr std::size_t kValueCount = 28;  // offsets 0 … 27 have peaks
inline constexpr std::size_t kPeaks = 28;       // decaying peaks of offsets 0 … 27
inline constexpr std::size_t kFlux = 56;
inline constexpr std::size_t kThreshold = 57;
inline constexpr std::size_t kSamplePeak = 58;
inline constexpr std::size_t kSize = 59;
}  // namespace audio_block

}  // namespace orvelune
