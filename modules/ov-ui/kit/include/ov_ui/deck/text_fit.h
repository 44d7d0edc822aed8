// How deck text fits its box: the width it asks for under each kind of
// available width, the font scale it then draws at, and its baseline.
#pragma once

#include <variant>

namespace ov_ui::deck {

struct MinContent {};
struct MaxContent {};
// A definite width, min-content or max-content, as a layout offers it.
using AvailableWidth = std::variant<float, MinContent, MaxContent>;

// The box width for natural width `natural` (W): a definite width a gives
// min(W, max(W × min_scale, a)), min-content W × min_scale, max-content W.
float measure_width(float natural, float min_scale, AvailableWidth available);

// The font scale for a box `box_width` wide: 1 when the text fits (or is
// empty), else box ÷ W, never below `min_scale` nor above 1.
float fit_scale(float natural, float box_width, float min_scale);

// The baseline that centres a line of ascent `ascent` and descent `descent`
// in a box starting at `top`, `height` high.
float centred_baseline(float top, float height, float ascent, float descent);

}  // namespace ov_ui::deck
