/*
 * Works out the width a line of text asks for, the scale that fits it into its box and the
 * baseline that centres it.
 */
#include "ov_ui/deck/text_fit.h"

#include <algorithm>

namespace ov_ui::deck {

float measure_width(float natural, float min_scale, AvailableWidth available) {
  if (const float* definite = std::get_if<float>(&available))
    return std::min(natural, std::max(natural * min_scale, *definite));
  if (std::holds_alternative<MinContent>(available)) return natural * min_scale;
  return natural;
}

float fit_scale(float natural, float box_width, float min_scale) {
  if (natural <= 0 || box_width >= natural) return 1;
  // The floor wins over fitting: natural 100 in a box of 60 with a floor of 0.75 stays at 0.75.
  return std::min(std::max(box_width / natural, min_scale), 1.0f);
}

float centred_baseline(float top, float height, float ascent, float descent) {
  return top + (height - (ascent + descent)) * 0.5f + ascent;
}

}  // namespace ov_ui::deck
