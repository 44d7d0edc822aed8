#include "ov_ui/popover/placement.h"

#include <algorithm>

namespace ov_ui::popover {

Point place_overlay(const std::optional<PopoverAnchor>& anchor, Point position, double width, double height,
                    double window_width, double window_height) {
  Point at = position;
  if (anchor) {
    const Rect& b = anchor->bounds;
    switch (anchor->side) {
      case PopoverSide::Below: at = {b.x + b.width / 2 - width / 2, b.y + b.height + kAnchorGap}; break;
      case PopoverSide::Above: at = {b.x + b.width / 2 - width / 2, b.y - kAnchorGap - height}; break;
      case PopoverSide::Left: at = {b.x - kAnchorGap - width, b.y + b.height / 2 - height / 2}; break;
      case PopoverSide::Right: at = {b.x + b.width + kAnchorGap, b.y + b.height / 2 - height / 2}; break;
    }
  }
  const auto keep_inside = [](double start, double extent, double room) {
    return std::max(kWindowMargin, std::min(start, room - kWindowMargin - extent));
  };
  return {keep_inside(at.x, width, window_width), keep_inside(at.y, height, window_height)};
}

}  // namespace ov_ui::popover
