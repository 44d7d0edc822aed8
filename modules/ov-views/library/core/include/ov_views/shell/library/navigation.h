// Moving through the library's tiles with the arrow keys, stepping to the
// previous or next look in the library's visible order, and the scroll that
// brings a tile into view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "ov_views/shell/library/sections.h"

namespace ov_views::shell::library {

enum class MoveDirection : std::uint8_t { Previous, Next, Up, Down };

// The slot an arrow key moves to from `position`; none where it stops.
std::optional<std::size_t> move_target(const std::vector<TileSlot>& slots, std::size_t position, MoveDirection direction);

// Where stepping lands among the tiles' looks (each counted once, at its
// first slot): a look index; none when no tile shows, and the model steps
// through its whole list instead.
std::optional<std::size_t> step_target(const std::vector<TileSlot>& slots, const std::vector<Look>& looks,
                                       std::size_t look_index, std::int32_t step);

// The new vertical scroll offset that shows a tile at `top`, `height` in a
// viewport whose top is `viewport_top`, `viewport_height` high, with 12 px to
// spare.
double scroll_into_view(double offset, float top, float height, float viewport_top, float viewport_height);

}  // namespace ov_views::shell::library
