// Random looks that replay exactly: a surprise look from a seed, and a
// mutation of a given look by a seed and an amount.
#pragma once

#include <cstdint>

#include "orvelune/look.h"

namespace orvelune {

// SplitMix64. Every draw advances the state once; the order of draws is part
// of what a seed means, so keep it when changing the look makers.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next();
  double uniform();                    // [0, 1)
  double range(double lo, double hi);  // uniform·(hi − lo) + lo, fused
  std::uint64_t pick(std::uint64_t n);  // next modulo n; n must not be 0

 private:
  std::uint64_t state_;
};

// A look from a built-in preset of the wilder categories, spiced and mutated.
CRTParameters surpriseLook(std::uint64_t seed);

// A variation of `base`: parameters that differ from the neutral look move
// by a step that grows with `amount` (0…1), and with some chance a spice
// recipe is added.
CRTParameters mutateLook(const CRTParameters& base, std::uint64_t seed, float amount);

}  // namespace orvelune
