/*
 * Plain geometry for painting: limits corner radii, insets borders, lays out tiles and cuts a
 * faceplate into bands around a hole.
 */
#include "ov_ui/deck/paint_geometry.h"

#include <algorithm>

namespace ov_ui::deck::paint {

double corner_radius(const Rect& bounds, double radius) {
  // A radius of 10 in a 30 by 12 box becomes 6; a negative one becomes 0.
  return std::max(0.0, std::min({radius, bounds.width / 2, bounds.height / 2}));
}

std::optional<BorderPath> border_path(const Rect& bounds, double radius, double width) {
  if (!(width < bounds.width && width < bounds.height)) return std::nullopt;
  const double half = width / 2;
  // Insetting by half the width keeps a stroke centred on the path within the bounds: 100 by 40
  // with width 2 gives 98 by 38, and radius 8 becomes 7.
  return BorderPath{{bounds.x + half, bounds.y + half, bounds.width - width, bounds.height - width},
                    std::max(0.0, radius - half)};
}

std::vector<Point> tile_origins(const Rect& bounds, double tile_width, double tile_height) {
  std::vector<Point> origins;
  // A step of zero would never reach the far edge.
  if (tile_width <= 0 || tile_height <= 0) return origins;
  for (double y = bounds.y; y < bounds.bottom(); y += tile_height) {
    for (double x = bounds.x; x < bounds.right(); x += tile_width) origins.push_back({x, y});
  }
  return origins;
}

std::vector<Rect> faceplate_bands(const Rect& bounds, const std::optional<Rect>& hole) {
  if (!hole) return {bounds};
  const double left = std::max(bounds.x, hole->x);
  const double top = std::max(bounds.y, hole->y);
  const double right = std::min(bounds.right(), hole->right());
  const double bottom = std::min(bounds.bottom(), hole->bottom());
  if (right <= left || bottom <= top) return {bounds};
  // Top and bottom bands take the full width and the side bands only the hole's height, so none
  // overlap.
  const Rect candidates[] = {
      {bounds.x, bounds.y, bounds.width, top - bounds.y},
      {bounds.x, bottom, bounds.width, bounds.bottom() - bottom},
      {bounds.x, top, left - bounds.x, bottom - top},
      {right, top, bounds.right() - right, bottom - top},
  };
  std::vector<Rect> bands;
  for (const Rect& band : candidates) {
    if (band.width > 0 && band.height > 0) bands.push_back(band);
  }
  return bands;
}

}  // namespace ov_ui::deck::paint
