/*
 * Pins down how text and controls are fitted into a given width. The text tests pass in a fake
 * measure with a fixed width per grapheme, so each cut can be worked out by hand and no font is
 * involved. Tail cuts, middle cuts and the stricter name rule are checked at the widths where the
 * result changes, then on clusters that must stay whole; the last tests cover layout widths.
 */
#include <gtest/gtest.h>

#include <array>

#include "ov_views/shell/monitor/fitting.h"

namespace ov_views::shell::monitor::fitting {
namespace {

// Every grapheme `each` px wide, the ellipsis 6.
Measure per_grapheme(float each) {
  return [each](const std::string& text) {
    float width = 0;
    for (const auto& g : graphemes(text)) width += g == "\u2026" ? 6 : each;
    return width;
  };
}

TEST(TailText, CutsAtTheEndOrShowsNothing) {
  const auto measure = per_grapheme(10);
  struct Case {
    const char* text;
    float factor, width;
    const char* shown;
  } cases[] = {
      {"ABCD", 1, 40, "ABCD"},  // fits exactly: no ellipsis
      {"ABCD", 1, 39, "ABC\u2026"},
      {"ABCD", 1, 16, "A\u2026"},
      {"ABCD", 1, 6, "\u2026"},  // room for the ellipsis alone
      {"ABCD", 1, 5, ""},
      {"ABCD", 2, 40, "A\u2026"},  // the factor scales what is measured
  };
  // At width 39 the text needs 40, while three letters and the ellipsis need 36. At factor 2 the
  // text needs 80 against 40, and two letters with an ellipsis would already be too wide, so one
  // is left.
  for (const auto& c : cases) EXPECT_EQ(tail_text(c.text, c.factor, c.width, measure), c.shown) << c.width;
}

TEST(MiddleTruncated, DropsOneGraphemeAtATimeHeadKeepingTheOddOne) {
  const auto measure = per_grapheme(10);
  struct Case {
    const char* text;
    float width;
    const char* shown;
  } cases[] = {
      {"ABCDEFGHIJ", 100, "ABCDEFGHIJ"},
      {"ABCDEFGHIJ", 99, "ABCDE\u2026GHIJ"},
      {"ABCDEFGHIJ", 95, "ABCD\u2026GHIJ"},
      {"ABCDEFGHIJ", 85, "ABCD\u2026HIJ"},
      {"ABCDEFGHIJ", 26, "A\u2026J"},
      {"ABCDEFGHIJ", 25, ""},
      {"AB", 19, ""},  // two graphemes that do not fit show nothing
  };
  // Nine letters and the ellipsis take 96, so 99 keeps five and four, while 95 drops to eight,
  // four on each side. At 26 one letter remains at each end; a pixel less shows nothing.
  for (const auto& c : cases) EXPECT_EQ(middle_truncated(c.text, c.width, measure), c.shown) << c.width;
}

TEST(MiddleName, NothingUnderSixtyPixels) {
  const auto measure = per_grapheme(12);
  // Two letters take only 24 pixels and would fit, so the empty result comes from the 60 pixel
  // limit and not from the text.
  EXPECT_EQ(middle_name("AB", 59, measure), "");
  EXPECT_EQ(middle_name("ABCDEFG", 59, measure), "");
  // Seven letters keeping five: three before the cut, two after.
  EXPECT_EQ(middle_name("ABCDEFG", 70, measure), "ABC\u2026FG");
  // Seven letters take exactly 84, and an exact fit is not cut.
  EXPECT_EQ(middle_name("ABCDEFG", 84, measure), "ABCDEFG");
}

TEST(Fitting, NeverSplitsAGraphemeCluster) {
  // A family emoji joined by zero-width joiners, an accent written as a
  // combining mark and a flag, among plain letters.
  const std::string text = "A\U0001F469\u200D\U0001F469\u200D\U0001F467e\u0301B\U0001F1EB\U0001F1F7C";
  const auto whole = graphemes(text);
  // The six are A, the family, the accented e, B, the flag and C. They take 60 pixels together, so
  // the widths from 0 to 70 run from nothing shown to the whole text.
  ASSERT_EQ(whole.size(), 6u);
  const auto measure = per_grapheme(10);
  for (float width = 0; width <= 70; width += 1) {
    for (const std::string& shown :
         {tail_text(text, 1, width, measure), middle_truncated(text, width, measure), middle_name(text, width, measure)})
      for (const auto& g : graphemes(shown))
        EXPECT_TRUE(g == "\u2026" || std::find(whole.begin(), whole.end(), g) != whole.end()) << width << ": " << shown;
  }
}

TEST(MiddleTruncatedWidth, ShrinksToNothingUnderMinContent) {
  using ov_ui::deck::MaxContent;
  using ov_ui::deck::MinContent;
  // A known width wins over the measured 120. Without one, min-content gives 0 so that the text
  // can shrink, and an offer of 80 still reports the full 120.
  EXPECT_EQ(middle_truncated_width(42.0f, MinContent{}, 120), 42);
  EXPECT_EQ(middle_truncated_width(std::nullopt, MinContent{}, 120), 0);
  EXPECT_EQ(middle_truncated_width(std::nullopt, MaxContent{}, 120), 120);
  EXPECT_EQ(middle_truncated_width(std::nullopt, 80.0f, 120), 120);
}

TEST(HorizontalFit, FirstThatFitsElseTheLastCentred) {
  const std::array<float, 3> widths{300, 200, 120};
  struct Case {
    float width, last_min;
    std::size_t index;
    float laid_out, x;
  } cases[] = {
      {300, 120, 0, 300, 0},
      {250, 120, 1, 250, 0},
      {100, 120, 2, 120, -10},  // overflows both sides equally
      {100, 80, 2, 100, 0},
  };
  // A control that fits is laid out at the whole offered width: 250 picks the 200 wide one and
  // gives it 250. When none fits, the last gets the larger of the offer and its minimum, so 120 in
  // 100 starts at -10.
  for (const auto& c : cases) {
    const auto choice = horizontal_fit(widths, c.width, c.last_min);
    ASSERT_TRUE(choice) << c.width;
    EXPECT_EQ(choice->index, c.index) << c.width;
    EXPECT_EQ(choice->width, c.laid_out) << c.width;
    EXPECT_EQ(choice->x_offset, c.x) << c.width;
  }
  EXPECT_FALSE(horizontal_fit({}, 100, 0));
}

}  // namespace
}  // namespace ov_views::shell::monitor::fitting
