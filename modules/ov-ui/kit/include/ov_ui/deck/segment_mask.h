// The 14-segment character display's arithmetic: which segments a character
// lights, where they run, how wide the display is and how each segment
// flickers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "ov_ui/deck/paint_geometry.h"

namespace ov_ui::segment_display {

using ov_ui::deck::paint::Point;

// Bit n set: segment n lit. Digits, capitals and '-'; a lower-case ASCII
// letter shows its capital; anything else lights nothing.
std::uint16_t glyph(char32_t character);

struct Segment {
  Point from;
  Point to;
};
// a, b, c, d, e, f, g1, g2, h, i, j, k, l, m in a unit cell (y down).
extern const std::array<Segment, 14> SEGMENTS;

// Width of `count` characters `height` px high: the advance is 0.86 h and
// the last character leaves 0.2 h unused.
double display_width(double height, std::size_t count);

// Where the cell point `cell` of character `index` lies, relative to the
// display's top-left corner; points above the middle lean right.
Point segment_position(double height, std::size_t index, Point cell);

// The fixed flicker number (0..999) of segment `segment` of character
// `index`: the display shimmers unevenly but the same in every frame.
unsigned flicker(std::size_t index, unsigned segment);

// Alpha of a segment before the element's opacity.
double segment_alpha(bool lcd, bool lit, double ghost, unsigned flicker_number);

}  // namespace ov_ui::segment_display
