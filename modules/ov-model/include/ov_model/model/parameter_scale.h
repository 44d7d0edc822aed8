// The mapping between a parameter's value and a control position 0 … 1, as
// remote controls send it. Modulator rates use a logarithmic scale.
#pragma once

#include <string_view>

namespace ov_model::parameter_scale {

struct Range {
  std::string_view key;
  double minimum = 0;
  double maximum = 0;
};

// "mod…Rate" keys: logarithmic when the minimum is above 0.
bool is_modulator_rate(std::string_view key);

// Not clamped: a value outside the range gives a position outside 0 … 1.
double normalized(const Range& range, double value);
// The position is clamped to 0 … 1 first.
double denormalized(const Range& range, double position);

}  // namespace ov_model::parameter_scale
