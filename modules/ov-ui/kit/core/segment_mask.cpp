/*
 * Describes a fourteen-segment character display: which segments a character lights, where they
 * lie and how strongly each shows. A character becomes a bit mask through glyph, and bit n of that
 * mask stands for entry n of SEGMENTS. The end points there are in a unit cell with y running
 * down, and segment_position turns them into slanted display coordinates. The functions keep no
 * state, so the same input gives the same picture.
 */
#include "ov_ui/deck/segment_mask.h"

#include <initializer_list>

namespace ov_ui::segment_display {
namespace {

namespace segment_bits {
// The values are bit numbers and must keep the order of SEGMENTS. For example g1 is 6 and g2 is 7,
// so '-' has the mask 64 + 128 = 192.
enum Bit : unsigned { a, b, c, d, e, f, g1, g2, h, i, j, k, l, m };
}  // namespace segment_bits

constexpr std::uint16_t segment_mask(std::initializer_list<segment_bits::Bit> bits) {
  std::uint16_t value = 0;
  for (const segment_bits::Bit bit : bits) value |= std::uint16_t(1u << bit);
  return value;
}

struct SegmentGlyphRow {
  char shown;
  std::uint16_t bits;
};

// Some characters share a mask, such as '0' with 'O' and '5' with 'S', so a mask can't be turned
// back into its character.
const std::array<SegmentGlyphRow, 37>& glyph_table() {
  using namespace segment_bits;
  static constexpr std::array<SegmentGlyphRow, 37> table{{
      {'-', segment_mask({g1, g2})},
      {'0', segment_mask({a, b, c, d, e, f})},
      {'1', segment_mask({b, c})},
      {'2', segment_mask({a, b, d, e, g1, g2})},
      {'3', segment_mask({a, b, c, d, g2})},
      {'4', segment_mask({b, c, f, g1, g2})},
      {'5', segment_mask({a, c, d, f, g1, g2})},
      {'6', segment_mask({a, c, d, e, f, g1, g2})},
      {'7', segment_mask({a, b, c})},
      {'8', segment_mask({a, b, c, d, e, f, g1, g2})},
      {'9', segment_mask({a, b, c, d, f, g1, g2})},
      {'A', segment_mask({a, b, c, e, f, g1, g2})},
      {'B', segment_mask({a, b, c, d, g2, i, l})},
      {'C', segment_mask({a, d, e, f})},
      {'D', segment_mask({a, b, c, d, i, l})},
      {'E', segment_mask({a, d, e, f, g1, g2})},
      {'F', segment_mask({a, e, f, g1, g2})},
      {'G', segment_mask({a, c, d, e, f, g2})},
      {'H', segment_mask({b, c, e, f, g1, g2})},
      {'I', segment_mask({a, d, i, l})},
      {'J', segment_mask({b, c, d, e})},
      {'K', segment_mask({e, f, g1, j, m})},
      {'L', segment_mask({d, e, f})},
      {'M', segment_mask({b, c, e, f, h, j})},
      {'N', segment_mask({b, c, e, f, h, m})},
      {'O', segment_mask({a, b, c, d, e, f})},
      {'P', segment_mask({a, b, e, f, g1, g2})},
      {'Q', segment_mask({a, b, c, d, e, f, m})},
      {'R', segment_mask({a, b, e, f, g1, g2, m})},
      {'S', segment_mask({a, c, d, f, g1, g2})},
      {'T', segment_mask({a, i, l})},
      {'U', segment_mask({b, c, d, e, f})},
      {'V', segment_mask({e, f, j, k})},
      {'W', segment_mask({b, c, e, f, k, m})},
      {'X', segment_mask({h, j, k, m})},
      {'Y', segment_mask({h, j, l})},
      {'Z', segment_mask({a, d, j, k})},
  }};
  return table;
}

constexpr std::uint64_t kCharacterStep = 0x28B7BD766A05068BULL;
constexpr std::uint64_t kSegmentStep = 0x9E3779B97F4A7C15ULL;

}  // namespace

const std::array<Segment, 14> SEGMENTS{{
    {{0, 0}, {1, 0}},        // a
    {{1, 0}, {1, 0.5}},      // b
    {{1, 0.5}, {1, 1}},      // c
    {{0, 1}, {1, 1}},        // d
    {{0, 0.5}, {0, 1}},      // e
    {{0, 0}, {0, 0.5}},      // f
    {{0, 0.5}, {0.5, 0.5}},  // g1
    {{0.5, 0.5}, {1, 0.5}},  // g2
    {{0, 0}, {0.5, 0.5}},    // h
    {{0.5, 0}, {0.5, 0.5}},  // i
    {{1, 0}, {0.5, 0.5}},    // j
    {{0, 1}, {0.5, 0.5}},    // k
    {{0.5, 0.5}, {0.5, 1}},  // l
    {{1, 1}, {0.5, 0.5}},    // m
}};

std::uint16_t glyph(char32_t character) {
  // The table holds capitals only, so a to z are folded first. A character without a row, such as
  // a space, lights nothing.
  if (character >= U'a' && character <= U'z') character -= U'a' - U'A';
  for (const SegmentGlyphRow& row : glyph_table()) {
    if (char32_t(row.shown) == character) return row.bits;
  }
  return 0;
}

double display_width(double height, std::size_t count) {
  // Each character advances 0.86 of the height: 0.66 for the cell and 0.2 for the gap, which the
  // last one does not need. Three characters at height 100 take 258 - 20 = 238; none would give
  // -20, hence the floor at 0.
  const double width = 0.86 * height * double(count) - 0.2 * height;
  return width > 0 ? width : 0;
}

Point segment_position(double height, std::size_t index, Point cell) {
  // The last term of x slants the cell about its middle: at height 100 the top moves 4.5 right and
  // the bottom 4.5 left. The slant therefore reaches that far beyond display_width at both ends.
  return {0.86 * height * double(index) + 0.66 * height * cell.x + 0.09 * height * (0.5 - cell.y), height * cell.y};
}

unsigned flicker(std::size_t index, unsigned segment) {
  // A hash of the two indices, not a random draw, so a segment keeps its number from one paint to
  // the next. The unsigned products may wrap; the result lies in 0 to 999.
  const std::uint64_t value = std::uint64_t(index) * kCharacterStep + std::uint64_t(segment) * kSegmentStep;
  return unsigned((value ^ (value >> 29)) % 1000);
}

double segment_alpha(bool lcd, bool lit, double ghost, unsigned flicker_number) {
  if (lcd) return lit ? 0.88 : 0.06;
  // Dividing by 999 maps the flicker range onto 0 to 1. Lit segments then lie between 0.82 and 1;
  // an unlit one with ghost 0.5 and number 999 gets 0.07 + 0.15 = 0.22. The LCD look ignores both
  // inputs.
  const double r = double(flicker_number) / 999;
  return lit ? 0.82 + 0.18 * r : 0.07 + 0.3 * ghost * r;
}

}  // namespace ov_ui::segment_display
