#include "ov_ui/text_editor/editor_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace ov_ui::text_editor {
namespace {

// Glyphs 10 px wide, one byte each, except a 20 px wide glyph of 4 bytes at
// byte 2 ("ab" + wide + "c"): x 0, 10, 20, 40; width 50.
ShapedLine sample_line() { return {{{0, 0}, {10, 1}, {20, 2}, {40, 6}}, 50, 7}; }

TEST(EditorLayout, GlyphPositions) {
  const auto line = sample_line();
  EXPECT_EQ(line.x_for_index(0), 0);
  EXPECT_EQ(line.x_for_index(2), 20);
  EXPECT_EQ(line.x_for_index(3), 40);  // inside the wide glyph: the next one
  EXPECT_EQ(line.x_for_index(7), 50);  // the end: the width
}

TEST(EditorLayout, ClosestIndex) {
  const auto line = sample_line();
  struct Case {
    float x;
    std::size_t index;
  };
  for (const auto& [x, index] : std::vector<Case>{{-5, 0},
                                                  {4, 0},
                                                  {5, 0},  // halfway: the left one
                                                  {6, 1},
                                                  {29, 2},
                                                  {30, 2},  // halfway across the wide glyph
                                                  {31, 6},
                                                  {41, 7},  // past the last glyph's start: the length
                                                  {500, 7}}) {
    EXPECT_EQ(line.closest_index(x), index) << x;
  }
  const ShapedLine one{{{0, 0}}, 8, 1};
  EXPECT_EQ(one.closest_index(4), 0u);
  EXPECT_EQ(one.closest_index(4.5f), 1u);
  EXPECT_EQ(line.index_left_of(39), 2u);
  EXPECT_EQ(line.index_left_of(-1), 0u);
}

TEST(EditorLayout, TextThatFitsIsAligned) {
  struct Case {
    Align align;
    float line_width;
    float text_x;
  };
  for (const auto& [align, width, text_x] : std::vector<Case>{{Align::Left, 40, 0},
                                                              {Align::Right, 40, 100 - 40 - kCaretWidth},
                                                              {Align::Centre, 40, 30},
                                                              {Align::Right, 100 - kCaretWidth, 0}}) {
    const auto placement = place_line(width, width, 100, 0, align);
    EXPECT_EQ(placement.scroll_x, 0);
    EXPECT_EQ(placement.text_x, text_x);
  }
  // One pixel wider than fits: it scrolls, whatever the alignment.
  const auto wider = place_line(100 - kCaretWidth + 1, 100 - kCaretWidth + 1, 100, 0, Align::Right);
  EXPECT_EQ(wider.scroll_x, 1);
  EXPECT_EQ(wider.text_x, -1);
}

TEST(EditorLayout, ScrollFollowsTheCaret) {
  // A 300 px line in a 100 px box.
  auto at_end = place_line(300, 300, 100, 0, Align::Left);
  EXPECT_EQ(at_end.scroll_x, 300 + kCaretWidth - 100);  // the caret's right edge on the box's
  EXPECT_EQ(at_end.text_x, -at_end.scroll_x);

  const auto back_inside = place_line(300, 250, 100, at_end.scroll_x, Align::Left);
  EXPECT_EQ(back_inside.scroll_x, at_end.scroll_x);

  const auto left_of_view = place_line(300, 120, 100, at_end.scroll_x, Align::Left);
  EXPECT_EQ(left_of_view.scroll_x, 120);

  // The text got shorter than the scrolled area: its end stays on the edge.
  const auto shorter = place_line(150, 150, 100, at_end.scroll_x, Align::Left);
  EXPECT_EQ(shorter.scroll_x, 150 + kCaretWidth - 100);
  const auto fits_now = place_line(60, 60, 100, at_end.scroll_x, Align::Left);
  EXPECT_EQ(fits_now.scroll_x, 0);
  EXPECT_EQ(fits_now.text_x, 0);
}

}  // namespace
}  // namespace ov_ui::text_editor
