// The drawer's live pictures as lists of primitives: painted by a thin
// QPainter backend, compared exactly in tests.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ov_views/shell/modulation/drawer_state.h"

namespace ov_views::shell::modulation::graphics {

struct Hsla {
  double h = 0;
  double s = 0;
  double l = 0;
  double a = 1;
  friend bool operator==(const Hsla&, const Hsla&) = default;
};
inline constexpr Hsla kSignal{0.487654, 0.870968, 0.69, 1};
inline constexpr Hsla kAmber{0.094697, 1.0, 0.56, 1};
constexpr Hsla with_alpha(Hsla c, double a) { return {c.h, c.s, c.l, a}; }

struct Point {
  double x = 0;
  double y = 0;
};
struct Bounds {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
};

struct Primitive {
  enum class Kind : std::uint8_t { Quad, Polyline, Area };
  Kind kind = Kind::Quad;
  Hsla color;
  Bounds quad;          // Quad
  double radius = 0;    // Quad
  double stroke = 0;    // Polyline
  std::vector<Point> points;  // Polyline; Area: the trace, closed to the bottom edge
  double bottom = 0;    // Area
};
using Picture = std::vector<Primitive>;

// A route's wave over the last moments, or down the picture per scan line.
Picture scope(Bounds b, double t, double frame_rate, std::uint32_t slot, const WaveDescription& wave);
void paint_history(Picture& out, Bounds b, std::span<const double> values, std::optional<Hsla> fill, Hsla line);
void paint_baseline(Picture& out, Bounds b, bool emphasised);
// The small response scope of a route row.
Picture response_scope(Bounds b, std::span<const double> values, std::optional<std::string_view> status,
                       bool emphasised);
// The analysis tray's larger scope: the shaped reading filled, the raw
// reading over it in white.
Picture audio_scope(Bounds b, std::span<const double> shaped, std::span<const double> raw,
                    std::optional<std::string_view> status, bool emphasised);
// The route detail's bar: the destination's range, the part the route
// sweeps and where the control is set.
struct Sweep {
  double minimum = 0;
  double maximum = 1;
  double span = 0;   // A
  double base = 0;   // v
  double depth = 0;  // 0 while the route is off
  bool sound = false;
};
Picture sweep_bar(Bounds b, const Sweep& sweep);
// The empty drawer's animated recipe card `recipe` (0..2) at `t` seconds.
Picture recipe_preview(Bounds b, std::size_t recipe, double t);
// The amount slider's groove, fill, centre tick and thumb; `dark` for the
// black finish.
Picture amount_slider(Bounds b, double fraction, bool dark);

}  // namespace ov_views::shell::modulation::graphics
