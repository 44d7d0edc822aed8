/*
 * Converts between text offsets and x positions in a shaped line, and places that line in its box.
 * The searches take the first glyph that reaches the target, so glyphs must be in ascending order.
 */
#include "ov_ui/text_editor/editor_layout.h"

#include <algorithm>
#include <cmath>

namespace ov_ui::text_editor {

float ShapedLine::x_for_index(std::size_t offset) const {
  for (const auto& glyph : glyphs)
    if (glyph.index >= offset) return glyph.x;
  return width;
}

std::size_t ShapedLine::closest_index(float x) const {
  Glyph previous{0, 0};
  for (const auto& glyph : glyphs) {
    // On a tie the earlier glyph wins: with glyphs at 0 and 10, x = 5 gives the first.
    if (glyph.x >= x) return std::abs(glyph.x - x) < std::abs(x - previous.x) ? glyph.index : previous.index;
    previous = glyph;
  }
  if (length == 1) return x > width / 2 ? 1 : 0;
  return length;
}

std::size_t ShapedLine::index_left_of(float x) const {
  std::size_t index = 0;
  for (const auto& glyph : glyphs)
    if (glyph.x <= x) index = glyph.index;
  return index;
}

LinePlacement place_line(float line_width, float caret_x, float box_width, float previous_scroll, Align align) {
  const float content = line_width + kCaretWidth;
  const float maximum = std::max(content - box_width, 0.0f);
  // The old scroll is kept while the caret stays in view, and shrinks when the text gets shorter.
  float scroll = std::clamp(previous_scroll, 0.0f, maximum);
  if (caret_x < scroll) scroll = caret_x;
  else if (caret_x + kCaretWidth > scroll + box_width) scroll = caret_x + kCaretWidth - box_width;
  scroll = std::clamp(scroll, 0.0f, maximum);

  LinePlacement placement{scroll, 0};
  if (content > box_width) placement.text_x = -scroll;
  else if (align == Align::Right) placement.text_x = box_width - line_width - kCaretWidth;
  else if (align == Align::Centre) placement.text_x = (box_width - line_width) * 0.5f;
  return placement;
}

}  // namespace ov_ui::text_editor
