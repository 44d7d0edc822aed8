// The arithmetic of the painting primitives, apart from any painter: where
// tiles go, which bands of a faceplate surround a hole, where a border's path
// runs.
#pragma once

#include <optional>
#include <vector>

namespace ov_ui::deck::paint {

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  double right() const { return x + width; }
  double bottom() const { return y + height; }
  bool operator==(const Rect&) const = default;
};

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

// A rounded rectangle's corner radius: within 0 and half the shorter side.
double corner_radius(const Rect& bounds, double radius);

// The path a border of `width` strokes so that it lies wholly inside
// `bounds` with its outer edge on a rounded rectangle of `radius`; nothing
// unless `width` is smaller than both sides.
struct BorderPath {
  Rect rect;
  double radius;
};
std::optional<BorderPath> border_path(const Rect& bounds, double radius, double width);

// The top-left corners of the tiles that cover `bounds` from its top-left
// corner, row by row.
std::vector<Point> tile_origins(const Rect& bounds, double tile_width, double tile_height);

// Where a faceplate paints around `hole`: the whole bounds when there is no
// hole or it misses them; else the non-empty bands above, below, left and
// right of the hole (none when the hole covers everything).
std::vector<Rect> faceplate_bands(const Rect& bounds, const std::optional<Rect>& hole);

}  // namespace ov_ui::deck::paint
