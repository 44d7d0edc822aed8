/*
 * Turns arrow keys, look steps and tile positions into targets, working on the slot list that the
 * section code lays out. Arrow keys move between slots, so a look shown in two sections is visited
 * twice; stepping moves between distinct looks instead. Nothing is stored: the caller applies the
 * returned slot, look index or offset.
 */
#include "ov_views/shell/library/navigation.h"

#include <algorithm>
#include <cstdlib>

namespace ov_views::shell::library {

namespace {

// Picks the slot in the neighbouring row whose column is nearest. From column 3 to a row holding
// only columns 0 and 1, it lands on 1. Rows count through all sections, so this also crosses from
// one section to the next.
std::optional<std::size_t> across_rows(const std::vector<TileSlot>& slots, std::size_t position, bool up) {
  if (position >= slots.size()) return std::nullopt;
  const TileSlot& from = slots[position];
  if (up && from.row == 0) return std::nullopt;
  const std::size_t row = up ? from.row - 1 : from.row + 1;
  std::optional<std::size_t> best;
  std::size_t best_distance = 0;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].row != row) continue;
    const std::size_t distance =
        slots[i].column > from.column ? slots[i].column - from.column : from.column - slots[i].column;
    if (!best || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace

std::optional<std::size_t> move_target(const std::vector<TileSlot>& slots, std::size_t position, MoveDirection direction) {
  std::optional<std::size_t> target;
  switch (direction) {
    case MoveDirection::Previous:
      if (position > 0) target = position - 1;
      break;
    case MoveDirection::Next:
      target = position + 1;
      break;
    case MoveDirection::Up:
      target = across_rows(slots, position, true);
      break;
    case MoveDirection::Down:
      target = across_rows(slots, position, false);
      break;
  }
  // Catches Next from the last slot, and a position beyond the list.
  if (target && *target >= slots.size()) return std::nullopt;
  return target;
}

std::optional<std::size_t> step_target(const std::vector<TileSlot>& slots, const std::vector<Look>& looks,
                                       std::size_t look_index, std::int32_t step) {
  std::vector<std::size_t> candidates;
  for (const auto& slot : slots)
    if (std::find(candidates.begin(), candidates.end(), slot.look_index) == candidates.end())
      candidates.push_back(slot.look_index);
  if (candidates.empty()) return std::nullopt;
  const auto n = std::int64_t(candidates.size());
  // Used when the current look has no tile: a forward step enters at the first candidate,
  // otherwise at the last.
  std::int64_t next = step > 0 ? 0 : n - 1;
  if (look_index < looks.size()) {
    const std::size_t current = current_position(looks, look_index);
    const auto found = std::find(candidates.begin(), candidates.end(), current);
    // The remainder of a negative number is negative in C++, hence the second round. With 5
    // candidates, stepping -1 from 0 gives -1, then 4.
    if (found != candidates.end()) next = ((std::int64_t(step) + (found - candidates.begin())) % n + n) % n;
  }
  return candidates[std::size_t(next)];
}

double scroll_into_view(double offset, float top, float height, float viewport_top, float viewport_height) {
  // With offset 50, a tile at 90 and the viewport at 100, the result is 50 - 10 - 12 = 28.
  if (top < viewport_top) return offset - double(viewport_top - top) - 12;
  if (top + height > viewport_top + viewport_height) return offset + double(top + height - (viewport_top + viewport_height)) + 12;
  return offset;
}

}  // namespace ov_views::shell::library
