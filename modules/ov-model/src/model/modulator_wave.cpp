#include "ov_model/model/modulator_wave.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ov_model {
namespace {

constexpr std::uint64_t kGolden = 0x9e3779b97f4a7c15ull;

// The MurmurHash3 64-bit finaliser.
std::uint64_t fmix64(std::uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdull;
  k ^= k >> 33;
  k *= 0xc4ceb9fe1a85ec53ull;
  k ^= k >> 33;
  return k;
}

// Uniform in [0, 1) from the top 53 bits.
double unit(std::uint64_t x) { return static_cast<double>(fmix64(x) >> 11) * 0x1.0p-53; }

}  // namespace

double modulator_wave(std::uint32_t shape, std::uint32_t seed, double rate, double t) {
  const double p = rate * t;
  if (!std::isfinite(p)) return 0;  // a wave that cannot be told rests
  const double cycle = std::floor(p);
  const double f = p - cycle;
  // Far cycles share the last that a 64-bit count holds.
  constexpr double kLastCycle = 9.2e18;
  const auto c = static_cast<std::int64_t>(std::clamp(cycle, -kLastCycle, kLastCycle));
  const std::uint64_t k = static_cast<std::uint64_t>(c) * kGolden + seed;
  double wave = 0;
  switch (shape) {
    case 0: wave = std::sin(2 * std::numbers::pi * p); break;
    case 1: wave = f < 0.5 ? 4 * f - 1 : 3 - 4 * f; break;
    case 2: wave = 2 * f - 1; break;
    case 3: wave = f < 0.5 ? 1 : -1; break;
    case 4: wave = 2 * unit(k) - 1; break;
    default: {
      const double a = 2 * unit(k) - 1;
      const double b = 2 * unit(k + kGolden) - 1;
      wave = a + f * f * (3 - 2 * f) * (b - a);
    }
  }
  return static_cast<float>(wave);
}

}  // namespace ov_model
