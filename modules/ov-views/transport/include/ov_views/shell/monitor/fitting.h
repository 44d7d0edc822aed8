// One-line labels that fit the width they are given without wrapping: cut at
// the end with an ellipsis, cut in the middle, or the first of several
// renderings that fits. Cuts fall only between grapheme clusters.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ov_ui/deck/text_fit.h"

namespace ov_views::shell::monitor::fitting {

// The width a text takes when drawn.
using Measure = std::function<float(const std::string&)>;

std::vector<std::string> graphemes(std::string_view text);

// The whole text when it fits, else its longest head followed by "…" that
// does, else nothing (an empty text). `factor` scales every measured width.
std::string tail_text(const std::string& text, float factor, float width, const Measure& measure);

// The whole text when it fits, else head, "…" and tail, one grapheme fewer
// each time, the head keeping the odd one; nothing once fewer than two
// graphemes would remain.
std::string middle_truncated(const std::string& text, float width, const Measure& measure);

// A source name in the deck's strip: as middle_truncated, but nothing at all
// below 60 px.
std::string middle_name(const std::string& name, float width, const Measure& measure);

// The width a middle-cut label asks for: the known one, nothing under
// min-content (so it can shrink away in a row), else its whole text's.
float middle_truncated_width(std::optional<float> known, ov_ui::deck::AvailableWidth available, float intrinsic);

// Of renderings `widths` wide, in order of preference: the first that fits
// `width`, else the last, centred over the box when even its min-content
// width `last_min` overflows.
struct FitChoice {
  std::size_t index = 0;
  float width = 0;     // the width it is laid out at
  float x_offset = 0;  // from the box's left edge
};
std::optional<FitChoice> horizontal_fit(std::span<const float> widths, float width, float last_min);

}  // namespace ov_views::shell::monitor::fitting
