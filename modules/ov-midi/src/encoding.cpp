/*
 * Turns a controller's raw value into a signed step, and guesses from six successive values which
 * encoding a control sends.
 */
#include "ov_midi/encoding.h"

#include <algorithm>

namespace ov_midi::encoding {

std::int32_t step(Encoding encoding, std::uint8_t value) {
  switch (encoding) {
    case Encoding::Absolute: return 0;
    // 1 is +1 and 127 is -1.
    case Encoding::RelativeSigned: return value < 64 ? value : value - 128;
    case Encoding::RelativeOffset: return value - 64;
  }
  return 0;
}

Encoding classify(std::span<const std::uint8_t, 6> values) {
  int repeats = 0;
  for (std::size_t i = 1; i < values.size(); ++i) repeats += values[i] == values[i - 1] ? 1 : 0;
  // Of five neighbouring pairs at least three must repeat: 1,1,1,1,2,2 has four and goes on.
  if (2 * repeats < 5) return Encoding::Absolute;
  const auto all = [&](auto in_range) { return std::all_of(values.begin(), values.end(), in_range); };
  if (all([](std::uint8_t v) { return (v >= 1 && v <= 15) || v >= 113; })) return Encoding::RelativeSigned;
  if (all([](std::uint8_t v) { return v >= 49 && v <= 79 && v != 64; })) return Encoding::RelativeOffset;
  return Encoding::Absolute;
}

}  // namespace ov_midi::encoding
