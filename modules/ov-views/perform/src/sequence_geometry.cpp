/*
 * Holds the stateless arithmetic and lookups behind the sequence row: scrolling, hit testing,
 * easing, step succession, labels and key mapping. Positions along the row share one model, in
 * which equal slots of kSlot start after kInset and a card fills the first kCard of its slot. A
 * canvas x becomes a row position by adding the scroll and taking off the inset.
 */
#include "ov_views/perform/sequence_geometry.h"

#include <algorithm>
#include <cmath>

namespace ov_views::shell::perform::sequence {

float content_width(std::size_t steps, bool hovering) {
  // A hovering look needs one more slot, for the gap it opens.
  return float(steps + (hovering ? 1 : 0)) * kSlot + 2 * kInset;
}

float max_scroll(std::size_t steps, bool hovering, float width) {
  return std::max(0.0f, content_width(steps, hovering) - width);
}

std::size_t insertion_slot(float x, float scroll, std::size_t steps) {
  // Rounding picks the nearest boundary between slots: 1.4 slots in gives 1, and 1.6 gives 2.
  const float slot = std::round((x + scroll - kInset) / kSlot);
  if (!(slot > 0)) return 0;  // also NaN
  return std::min(steps, std::size_t(slot));
}

std::optional<Hit> hit_step(float x, float scroll, std::size_t steps) {
  const float inside = x + scroll - kInset;
  if (!(inside >= 0)) return std::nullopt;
  const auto index = std::size_t(std::floor(inside / kSlot));
  const float grab = inside - float(index) * kSlot;
  // The space between two cards counts as a miss, as does anything past the last step.
  if (index >= steps || grab > kCard) return std::nullopt;
  return Hit{index, grab};
}

bool release_in_band(float y, float top) { return y >= top - kReleaseAbove && y <= top + kReleaseBelow; }

float wheel_pixels(float dx, float dy, bool in_lines) {
  // The stronger axis wins, so a plain vertical wheel also moves the row; a tie takes dy.
  const float delta = std::abs(dx) > std::abs(dy) ? dx : dy;
  return in_lines ? delta * kWheelLine : delta;
}

float edge_scroll(float x, float width) {
  // Speed is a quarter of the depth into the margin: 20 deep gives 5, under 8 stays at 2, and from
  // 48 on it stays at 12. The sign is negative towards the start.
  if (x < kEdge) return -std::clamp((kEdge - x) * 0.25f, 2.0f, 12.0f);
  if (x > width - kEdge) return std::clamp((x - width + kEdge) * 0.25f, 2.0f, 12.0f);
  return 0;
}

float ease(float at, float target, bool reduced_motion) {
  if (reduced_motion) return target;
  const float next = at + (target - at) * kEase;
  // Each call covers only a share of the distance left, so without the snap the value would creep
  // and callers would keep redrawing.
  return std::abs(target - next) < kSnap ? target : next;
}

// Scrolls by the least that shows the whole slot, and not at all if it is already in view.
float scroll_into_view(std::size_t index, float scroll, float width) {
  const float start = kSlot * float(index);
  if (scroll > start) return start;
  if (start + kSlot > width + scroll) return std::max(start + kSlot - width, 0.0f);
  return scroll;
}

std::optional<Thumb> scroll_thumb(float width, float scroll, float largest) {
  if (!(largest > 0)) return std::nullopt;
  // The thumb takes the visible share of the track: width 400 with 400 more to scroll gives 200,
  // and at full scroll its left edge is 200, so it ends flush. The minimum of 24 keeps it visible
  // on long rows.
  const float thumb = std::max(width * width / (width + largest), 24.0f);
  return Thumb{(width - thumb) * scroll / largest, thumb};
}

std::optional<std::size_t> next_step(std::size_t steps, std::optional<std::size_t> current,
                                     ov_model::perform_controller::SequenceOrder order, std::int32_t direction) {
  using ov_model::perform_controller::SequenceOrder;
  if (steps == 0 || order == SequenceOrder::Random) return std::nullopt;
  if (!current || *current >= steps) return 0;
  if (steps == 1) return 0;
  if (order == SequenceOrder::Forward) return (*current + 1) % steps;
  const std::int64_t n = std::int64_t(steps);
  const std::int64_t at = std::int64_t(*current);
  const std::int32_t d = direction < 0 ? -1 : 1;
  std::int64_t next = at + d;
  // Running off either end turns back: with 4 steps at index 3 going forward, 4 is out of range
  // and the result is 2. At least two steps are certain here, so the turned index is valid.
  if (next < 0 || next >= n) next = at - d;
  return std::size_t(next);
}

std::string_view status_text(Status status) {
  switch (status) {
    case Status::OnAir: return " · ON AIR";
    case Status::Queued: return " · QUEUED";
    case Status::Next: return " · NEXT";
    case Status::None: break;
  }
  return "";
}

std::string accessible_label(std::size_t index, std::string_view name, Status status) {
  std::string label = "Step " + std::to_string(index + 1) + ", ";
  label += name;
  switch (status) {
    case Status::OnAir: label += ", on air"; break;
    case Status::Queued: label += ", queued"; break;
    case Status::Next: label += ", next"; break;
    case Status::None: break;
  }
  return label;
}

KeyAction key_action(const KeyPress& press) {
  using Key = KeyPress::Key;
  // Tested before the modifiers, so Escape cancels a drag whatever else is held.
  if (press.key == Key::Escape) return KeyAction::CancelDrag;
  if (press.control || press.option) return KeyAction::Unhandled;
  switch (press.key) {
    case Key::Return:
      return press.shift || press.command ? KeyAction::Unhandled : KeyAction::ShowNow;
    case Key::Left: return press.command ? KeyAction::MoveEarlier : KeyAction::SelectPrevious;
    case Key::Right: return press.command ? KeyAction::MoveLater : KeyAction::SelectNext;
    case Key::Delete:
    case Key::Backspace: return KeyAction::Remove;
    default: return KeyAction::Unhandled;
  }
}

std::optional<std::size_t> neighbour(std::size_t steps, std::optional<std::size_t> selected, bool forward) {
  if (steps == 0) return std::nullopt;
  // Without a valid selection, going forward enters at the first step and going back at the last.
  if (!selected || *selected >= steps) return forward ? 0 : steps - 1;
  if (forward) return std::min(*selected + 1, steps - 1);
  return *selected == 0 ? 0 : *selected - 1;
}

std::size_t move_slot(std::size_t index, bool later) {
  // The slots at index and index + 1 both border the step and would leave it in place, so moving
  // step 1 later needs slot 3.
  if (later) return index + 2;
  return index == 0 ? 0 : index - 1;
}

}  // namespace ov_views::shell::perform::sequence
