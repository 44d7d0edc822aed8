// The deck's icons as line art in a unit square: each kind is a fixed recipe
// of strokes, filled polygons and boxes, drawn in the legend ink.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "ov_ui/deck/paint_geometry.h"

namespace ov_ui::deck::glyph {

using paint::Point;

enum class GlyphKind : std::uint8_t {
  ChevronLeft,
  ChevronRight,
  ChevronUp,
  ChevronDown,
  Play,
  Pause,
  ToStart,
  ToEnd,
  StepBack,
  StepForward,
  Loop,
  Sidebar,
  Collapse,
  More,
  Check,
  Cut,
  Sliders,
  ZoomIn,
  ZoomOut,
  Eject,
  Duplicate,
  Live,
  Monitor,
  Stop,
  Close,
  PopOut,
  Gear,
  Trash,
  Folder,
  Camera,
  Swap,
  WindowFrame,
  Plus,
};
inline constexpr std::size_t kGlyphKindCount = 33;

// "ChevronLeft" …, for galleries and test names.
std::string_view glyph_kind_name(GlyphKind kind);

// A polyline stroked at the line width, with a dot of that diameter on every
// vertex for round ends and joins.
struct GlyphStroke {
  std::vector<Point> points;
};
// A filled triangle or quadrilateral.
struct GlyphFill {
  std::vector<Point> points;
};
// A rectangle between two corners, filled, or a ring (border only, `border`
// times the line width). `radius` is a fraction of the square's edge.
struct GlyphBox {
  Point from;
  Point to;
  double radius = 0.03;
  bool ring = false;
  double border = 1;
};
using GlyphElement = std::variant<GlyphStroke, GlyphFill, GlyphBox>;

const std::vector<GlyphElement>& glyph_recipe(GlyphKind kind);

// The line width for a square of edge `edge` at font weight `weight`.
double glyph_line_width(double edge, float weight);

}  // namespace ov_ui::deck::glyph
