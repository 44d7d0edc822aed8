// The small line pictures the drawer prints on its keys and rows, as strokes
// in fractions of their square; the kit's glyphs are named by their id.
#pragma once

#include <cstdint>
#include <vector>

#include "ov_views/shell/modulation/graphics.h"

namespace ov_views::shell::modulation::style {

struct DrawerSymbol {
  enum class Kind : std::uint8_t { Glyph = 0, Plus = 1, Levels = 2, Wave = 3, Help = 4 };
  Kind kind = Kind::Plus;
  // The glyph id, or the wave index (0 sine … 4 S&H, any other drift).
  std::uint64_t value = 0;

  static DrawerSymbol glyph(std::uint8_t id) { return {Kind::Glyph, id}; }
  static DrawerSymbol plus() { return {Kind::Plus, 0}; }
  static DrawerSymbol levels() { return {Kind::Levels, 0}; }
  static DrawerSymbol wave(std::uint64_t index) { return {Kind::Wave, index}; }
  static DrawerSymbol help() { return {Kind::Help, 0}; }
  friend bool operator==(const DrawerSymbol&, const DrawerSymbol&) = default;
};

// Strokes keep this width at every size.
inline constexpr double kSymbolStroke = 1.2;

using Stroke = std::vector<graphics::Point>;
// The strokes of a drawn symbol, x and y in 0..1 from the top-left, y down;
// none for a glyph.
std::vector<Stroke> symbol_strokes(const DrawerSymbol& symbol);

}  // namespace ov_views::shell::modulation::style
