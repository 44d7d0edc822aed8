// The waves a modulator slot follows, as the engine runs them, for previews
// and sweep read-outs.
#pragma once

#include <cstdint>

namespace ov_model {

// The wave of `shape` (0 sine, 1 triangle, 2 saw, 3 square, 4 sample and
// hold, any other a smooth drift) at `rate` cycles per second and time t, in
// −1 … 1, rounded to single precision. The random shapes draw one value per
// cycle from `seed`.
double modulator_wave(std::uint32_t shape, std::uint32_t seed, double rate, double t);

}  // namespace ov_model
