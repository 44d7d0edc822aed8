// Where an overlay (a popover, a context menu) goes: beside its anchor
// rectangle, 8 px away on the anchor's side, centred on that side, then
// kept 6 px inside the room its window gives overlays (below the window's
// menu bar), no taller than that room. No toolkit types: tested as
// arithmetic.
#pragma once

#include <cstdint>
#include <optional>

#include "ov_ui/deck/paint_geometry.h"

namespace ov_ui::popover {

using deck::paint::Point;
using deck::paint::Rect;

enum class PopoverSide : std::uint8_t { Below = 0, Above = 1, Left = 2, Right = 3 };

struct PopoverAnchor {
  Rect bounds;  // window pixels
  PopoverSide side = PopoverSide::Below;
  bool operator==(const PopoverAnchor&) const = default;
};

inline constexpr double kAnchorGap = 8;
inline constexpr double kWindowMargin = 6;

// The height an overlay `height` tall takes in `room`: all of it, or what
// the room leaves inside its margins, and the overlay scrolls the rest.
double fitted_height(double height, const Rect& room);

// The top-left corner of an overlay `width` × `height` in `room` (window
// pixels): at `anchor` when given, else with its top-left corner at
// `position`. An overlay larger than the room keeps the top-left margin.
Point place_overlay(const std::optional<PopoverAnchor>& anchor, Point position, double width, double height,
                    const Rect& room);

}  // namespace ov_ui::popover
