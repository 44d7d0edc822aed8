// Where an overlay (a popover, a context menu) goes: beside its anchor
// rectangle, 8 px away on the anchor's side, centred on that side, then
// kept 6 px inside the window. No toolkit types: tested as arithmetic.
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

// The top-left corner of an overlay `width` × `height` in a window
// `window_width` × `window_height`: at `anchor` when given, else with its
// top-left corner at `position`. An overlay larger than the window keeps
// the top-left margin.
Point place_overlay(const std::optional<PopoverAnchor>& anchor, Point position, double width, double height,
                    double window_width, double window_height);

}  // namespace ov_ui::popover
