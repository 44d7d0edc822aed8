// Helpers of the GPU tests of the media foundation.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace orvelune::media::test {

inline float halfToFloat(std::uint16_t half) {
  const int exponent = (half >> 10) & 0x1f;
  const int mantissa = half & 0x3ff;
  const float sign = (half & 0x8000) ? -1.0f : 1.0f;
  if (exponent == 0) return sign * std::ldexp(float(mantissa), -24);
  if (exponent == 31) return mantissa ? NAN : sign * INFINITY;
  return sign * std::ldexp(float(mantissa | 0x400), exponent - 25);
}

}  // namespace orvelune::media::test
