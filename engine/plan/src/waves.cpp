/*
 * Computes time-driven control values and the source's transfer index without keeping any state,
 * so equal arguments give equal results.
 */
#include "orvelune/plan/waves.h"

#include <cmath>

namespace orvelune::gpu {

namespace {
constexpr double kTwoPi = 6.283185307179586;
double fractional(double x) { return x - std::floor(x); }
}  // namespace

// Dividing by 1.35, the sum of the two amplitudes, keeps the result within -1 to 1.
float lfoValue(float rate, double t) {
  const double w = static_cast<double>(rate) * kTwoPi;
  return static_cast<float>((std::sin(w * t) + 0.35 * std::sin(2.71 * w * t + 1.3)) / 1.35);
}

float trackingPosition(double t) {
  return static_cast<float>(fractional(0.08 * t + 0.15 * std::sin(0.9 * t)));
}

// Generation 0 gives the same position as trackingPosition.
float dubTrackingPosition(double t, std::int32_t generation) {
  const double g = generation;
  const double s = t * (1.0 + 0.17 * g);
  return static_cast<float>(fractional(0.08 * s + 0.618034 * g + 0.15 * std::sin(0.9 * s + 1.7 * g)));
}

std::uint8_t resolveTransfer(const CRTParameters& look, std::uint16_t encoding) {
  // Settings 1 to 4 become 0 to 3; others defer to the encoding's low byte.
  if (look.sourceGamma >= 1 && look.sourceGamma <= 4) {
    return static_cast<std::uint8_t>(look.sourceGamma - 1);
  }
  switch (encoding & 0xff) {
    case 1:
      return 3;
    case 2:
      return 0;
    default:
      return 1;
  }
}

}  // namespace orvelune::gpu
