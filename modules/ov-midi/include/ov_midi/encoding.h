// How the values of a controller are read: the position of a fader or knob,
// or the steps of an endless encoder.
#pragma once

#include <cstdint>
#include <span>

namespace ov_midi::encoding {

enum class Encoding : std::uint8_t {
  Absolute,        // v is the position v / 127
  RelativeSigned,  // a step of v below 64, of v - 128 from 64 up
  RelativeOffset,  // a step of v - 64
};

// The step a value stands for; 0 for an absolute encoding.
std::int32_t step(Encoding encoding, std::uint8_t value);

// Recognises the encoding of a freshly learned control from its first six
// values: encoders repeat one step value while they turn, and a fader
// rarely sends the same value twice in a row.
Encoding classify(std::span<const std::uint8_t, 6> values);

}  // namespace ov_midi::encoding
