/*
 * Maps parameter values to positions from 0 to 1 and back. Modulator rates with a positive minimum
 * use a logarithmic scale, the rest a linear one, and both directions ask the same test.
 */
#include "ov_model/model/parameter_scale.h"

#include <algorithm>
#include <cmath>

namespace ov_model::parameter_scale {
namespace {

// A logarithm needs a positive minimum, so other rate ranges stay linear.
bool logarithmic(const Range& range) { return is_modulator_rate(range.key) && range.minimum > 0; }

}  // namespace

bool is_modulator_rate(std::string_view key) {
  return key.size() > 3 && key.starts_with("mod") && key.ends_with("Rate");
}

double normalized(const Range& range, double value) {
  // An empty or reversed range would divide by zero or flip the scale.
  if (range.maximum <= range.minimum) return 0;
  if (logarithmic(range)) {
    // Keeps the logarithm defined. From 0.01 to 100, a value of 1 sits at 0.5.
    const double v = std::max(value, range.minimum);
    return (std::log10(v) - std::log10(range.minimum)) / (std::log10(range.maximum) - std::log10(range.minimum));
  }
  return (value - range.minimum) / (range.maximum - range.minimum);
}

double denormalized(const Range& range, double position) {
  if (position <= 0) position = 0;
  if (position > 1) position = 1;
  if (logarithmic(range)) {
    const double low = std::log10(range.minimum);
    return std::pow(10.0, low + position * (std::log10(range.maximum) - low));
  }
  return range.minimum + position * (range.maximum - range.minimum);
}

}  // namespace ov_model::parameter_scale
