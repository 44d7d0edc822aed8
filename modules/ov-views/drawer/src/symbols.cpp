/*
 * Supplies the symbols' line drawings as lists of points in a unit square, with y growing
 * downwards. Each inner list is one unbroken stroke, and the painter scales the points to the size
 * it needs.
 */
#include "ov_views/shell/modulation/symbols.h"

#include <cmath>
#include <numbers>

namespace ov_views::shell::modulation::style {

namespace {

std::vector<Stroke> wave_strokes(std::uint64_t index) {
  switch (index) {
    case 0: {
      // 25 points make one period: at i = 6 the sine is -1 and y is 0.1, near the top, and at i =
      // 18 y is 0.9.
      Stroke sine;
      // Negative phase: the line rises first, as a sine does on paper.
      for (int i = 0; i <= 24; ++i)
        sine.push_back({i / 24.0, 0.5 + 0.4 * std::sin(-2 * std::numbers::pi * i / 24.0)});
      return {sine};
    }
    case 1: return {{{0, 0.9}, {0.25, 0.1}, {0.75, 0.9}, {1, 0.1}}};
    case 2: return {{{0, 0.1}, {1, 0.9}}, {{1, 0.9}, {1, 0.1}}};
    case 3: return {{{0, 0.9}, {0, 0.1}, {0.5, 0.1}, {0.5, 0.9}, {1, 0.9}, {1, 0.1}}};
    case 4: return {{{0, 0.34}, {0.35, 0.34}, {0.35, 0.74}, {0.7, 0.74}, {0.7, 0.42}, {1, 0.42}}};
    // An index above 4 also gets a drawing, so a wave symbol is never blank.
    default: return {{{0, 0.7}, {0.3, 0.46}, {0.6, 0.62}, {1, 0.3}}};
  }
}

}  // namespace

std::vector<Stroke> symbol_strokes(const DrawerSymbol& symbol) {
  using Kind = DrawerSymbol::Kind;
  switch (symbol.kind) {
    // Glyphs have no strokes, since SymbolView paints them with paint_glyph.
    case Kind::Glyph: return {};
    case Kind::Plus: return {{{0.1, 0.5}, {0.9, 0.5}}, {{0.5, 0.1}, {0.5, 0.9}}};
    case Kind::Levels:
      return {{{0.1, 0.35}, {0.1, 0.65}},
              {{0.3, 0.15}, {0.3, 0.85}},
              {{0.5, 0}, {0.5, 1}},
              {{0.7, 0.25}, {0.7, 0.75}},
              {{0.9, 0.4}, {0.9, 0.6}}};
    case Kind::Wave: return wave_strokes(symbol.value);
    case Kind::Help:
      return {{{0.25, 0.25}, {0.3, 0.1}, {0.65, 0.1}, {0.75, 0.25}, {0.7, 0.4}, {0.5, 0.55}, {0.5, 0.7}},
              {{0.5, 0.85}, {0.5, 0.95}}};
  }
  return {};
}

}  // namespace ov_views::shell::modulation::style
