/*
 * Joins a hint's texts into one description, and works out the size and place of its card. The
 * card is first set beside its anchor, then pushed back inside the usable area.
 */
#include <algorithm>

#include "ov_ui/hint/hint.h"

namespace ov_ui::hint {

std::string Hint::description() const {
  std::string out = body;
  for (const auto* part : {&detail, &gesture})
    if (*part) out += " " + **part;
  return out;
}

HintSide hint_side(std::uint8_t value) { return value > 2 ? HintSide::Right : static_cast<HintSide>(value); }

Rect tip_bounds(Rect window, Rect screen, float width, float height) {
  const float left = std::max(window.x, screen.x);
  const float top = std::max(window.y, screen.y);
  const float right = std::min(window.x + window.width, screen.x + screen.width);
  const float bottom = std::min(window.y + window.height, screen.y + screen.height);
  // The visible part of the window is used if the card and its margins fit there, otherwise the
  // whole screen.
  if (right - left >= width && bottom - top >= height) return {left, top, right - left, bottom - top};
  return screen;
}

Rect card_frame(Rect anchor, HintSide side, Rect window, Rect screen, float width, float height) {
  const Rect within = tip_bounds(window, screen, width + 2 * kEdgeMargin, height + 2 * kEdgeMargin);
  const float centred_x = anchor.x + (anchor.width - width) / 2;
  const float centred_y = anchor.y + (anchor.height - height) / 2;
  const float above = anchor.y - height - kCardGap;
  float x = 0;
  float y = 0;
  switch (side) {
    case HintSide::Below: x = centred_x, y = anchor.y + anchor.height + kCardGap; break;
    case HintSide::Above: x = centred_x, y = above; break;
    case HintSide::Left: x = anchor.x - width - kCardGap, y = centred_y; break;
    case HintSide::Right: x = anchor.x + anchor.width + kCardGap, y = centred_y; break;
  }
  x = std::max(x, within.x + kEdgeMargin);
  // Applies to every side: a card running past the bottom goes above the anchor.
  if (y + height > within.y + within.height - kEdgeMargin) y = above;
  // After the left margin, so that a card wider than the screen keeps its
  // right margin.
  x = std::min(x, within.x + within.width - width - kEdgeMargin);
  // Comes last, so a card too tall for the area keeps its top margin.
  y = std::max(y, within.y + kEdgeMargin);
  return {x, y, width, height};
}

// One title line and two body lines give 12 + 26 + 32 + 7 = 77; one detail line adds 20.
float card_height(const CardLines& lines) {
  // 26: 12 px padding above and below and the 1 px border twice; 7: the gap
  // before each section; 12, 16, 13: the sections' line heights.
  float height = float(lines.title) * 12 + 26 + float(lines.body) * 16 + 7;
  if (lines.detail) height += float(*lines.detail) * 13 + 7;
  if (lines.gesture) height += float(*lines.gesture) * 13 + 7;
  return height;
}

}  // namespace ov_ui::hint
