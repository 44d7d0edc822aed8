/*
 * Checks the segment display's arithmetic: which segments a character lights, where they lie, and
 * how strongly each one shows. A glyph is a 14-bit mask, with bits in the order of the name table
 * in lit(), so cases can be written as segment names. Flicker values come from the character and
 * segment positions alone, and segment_alpha takes such a value to vary the brightness.
 */
#include "ov_ui/deck/segment_mask.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cstdint>
#include <set>
#include <string_view>

namespace ov_ui::segment_display {
namespace {

// Segment names in bit order.
std::uint16_t lit(std::string_view names) {
  constexpr std::string_view kNames[] = {"a", "b", "c", "d", "e", "f", "g1", "g2", "h", "i", "j", "k", "l", "m"};
  std::uint16_t mask = 0;
  std::size_t start = 0;
  while (start < names.size()) {
    // The last name has no space after it, so find returns npos and min turns that into the end of
    // the string. The step to end + 1 then ends the loop.
    const std::size_t end = std::min(names.find(' ', start), names.size());
    const std::string_view name = names.substr(start, end - start);
    for (std::size_t bit = 0; bit < 14; ++bit) {
      if (kNames[bit] == name) mask |= std::uint16_t(1u << bit);
    }
    start = end + 1;
  }
  return mask;
}

TEST(SegmentGlyph, Masks) {
  struct Case {
    char32_t character;
    std::string_view segments;
  };
  const Case cases[] = {
      {U'-', "g1 g2"},
      {U'0', "a b c d e f"},
      {U'1', "b c"},
      {U'7', "a b c"},
      {U'8', "a b c d e f g1 g2"},
      {U'A', "a b c e f g1 g2"},
      {U'B', "a b c d g2 i l"},
      {U'K', "e f g1 j m"},
      {U'M', "b c e f h j"},
      {U'N', "b c e f h m"},
      {U'Q', "a b c d e f m"},
      {U'R', "a b e f g1 g2 m"},
      {U'V', "e f j k"},
      {U'W', "b c e f k m"},
      {U'X', "h j k m"},
      {U'Y', "h j l"},
      {U'Z', "a d j k"},
      {U' ', ""},
      {U'.', ""},
      {U'é', ""},
  };
  for (const auto& c : cases) EXPECT_EQ(glyph(c.character), lit(c.segments)) << char(c.character);
}

TEST(SegmentGlyph, EveryDigitAndLetterLightsSomethingAndCaseDoesNotMatter) {
  for (char32_t c = U'0'; c <= U'9'; ++c) EXPECT_NE(glyph(c), 0) << char(c);
  for (char32_t c = U'A'; c <= U'Z'; ++c) {
    EXPECT_NE(glyph(c), 0) << char(c);
    EXPECT_EQ(glyph(c + (U'a' - U'A')), glyph(c)) << char(c);
    // Bits 14 and 15 have no segment and must stay clear.
    EXPECT_LT(glyph(c), 1u << 14);
  }
  EXPECT_EQ(glyph(U'0'), glyph(U'O'));
}

TEST(SegmentDisplayGeometry, WidthAndSlant) {
  EXPECT_DOUBLE_EQ(display_width(20, 0), 0);
  // At height 20 one character is 17.2 - 4 = 13.2 wide, the same as the 0.66 × 20 its own box
  // takes. The gap after the last character is left out, and no characters give 0, not -4.
  EXPECT_DOUBLE_EQ(display_width(20, 1), 0.86 * 20 - 4);
  EXPECT_DOUBLE_EQ(display_width(20, 4), 0.86 * 20 * 4 - 4);
  // The top leans right of the bottom by 0.09 h; characters advance 0.86 h.
  const Point top = segment_position(20, 2, {0, 0});
  const Point bottom = segment_position(20, 2, {0, 1});
  EXPECT_NEAR(top.x - bottom.x, 0.09 * 20, 1e-12);
  // The slant pivots on the middle of the height, so at y = 0.5 it adds nothing to x.
  EXPECT_DOUBLE_EQ(segment_position(20, 2, {0, 0.5}).x, 0.86 * 20 * 2);
  EXPECT_DOUBLE_EQ(segment_position(20, 0, {1, 0.5}).x, 0.66 * 20);
  EXPECT_DOUBLE_EQ(bottom.y, 20);
}

TEST(SegmentDisplayFlicker, FixedPerPositionAndSpread) {
  EXPECT_EQ(flicker(0, 0), 0u);
  // b = 0x9E3779B97F4A7C15 for segment 1 of the first character.
  const std::uint64_t b = 0x9E3779B97F4A7C15ULL;
  EXPECT_EQ(flicker(0, 1), unsigned((b ^ (b >> 29)) % 1000));
  // Products and sums wrap modulo 2^64. The shift folds high bits into the low ones before the
  // remainder is taken.
  const std::uint64_t c = 0x28B7BD766A05068BULL * 3 + 5 * 0x9E3779B97F4A7C15ULL;
  EXPECT_EQ(flicker(3, 5), unsigned((c ^ (c >> 29)) % 1000));
  std::set<unsigned> seen;
  for (std::size_t k = 0; k < 8; ++k) {
    for (unsigned s = 0; s < 14; ++s) {
      EXPECT_LT(flicker(k, s), 1000u);
      seen.insert(flicker(k, s));
    }
  }
  // The loops give 8 × 14 = 112 values, so a few collisions are allowed.
  EXPECT_GT(seen.size(), 90u) << "uneven, not a repeating pattern";
}

TEST(SegmentDisplayFlicker, Alphas) {
  EXPECT_DOUBLE_EQ(segment_alpha(true, true, 1, 500), 0.88);
  EXPECT_DOUBLE_EQ(segment_alpha(true, false, 1, 500), 0.06);
  EXPECT_DOUBLE_EQ(segment_alpha(false, true, 0, 0), 0.82);
  // Flicker moves a lit segment from 0.82 at 0 up to 1.0 at 999, the highest value it can take.
  EXPECT_DOUBLE_EQ(segment_alpha(false, true, 0, 999), 1.0);
  EXPECT_DOUBLE_EQ(segment_alpha(false, false, 0, 999), 0.07);
  EXPECT_DOUBLE_EQ(segment_alpha(false, false, 0.5, 999), 0.07 + 0.15);
}

}  // namespace
}  // namespace ov_ui::segment_display
