/*
 * Finds the top-left corner of a popover: beside its anchor if it has one, otherwise at the given
 * position, and then pushed inside the room less a margin.
 */
#include "ov_ui/popover/placement.h"

#include <algorithm>

namespace ov_ui::popover {

double fitted_height(double height, const Rect& room) {
  return std::max(0.0, std::min(height, room.height - 2 * kWindowMargin));
}

Point place_overlay(const std::optional<PopoverAnchor>& anchor, Point position, double width, double height,
                    const Rect& room) {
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
  const auto keep_inside = [](double start, double extent, double from, double span) {
    // The max comes last, so an overlay too big for the room keeps its left or top edge on the
    // margin and runs over at the far side.
    return std::max(from + kWindowMargin, std::min(start, from + span - kWindowMargin - extent));
  };
  return {keep_inside(at.x, width, room.x, room.width), keep_inside(at.y, height, room.y, room.height)};
}

}  // namespace ov_ui::popover
