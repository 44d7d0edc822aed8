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

Rect card_frame(Rect anchor, HintSide side, Rect screen, float width, float height) {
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
  x = std::max(x, screen.x + kScreenMargin);
  if (y + height > screen.y + screen.height - kScreenMargin) y = above;
  // After the left margin, so that a card wider than the screen keeps its
  // right margin.
  x = std::min(x, screen.x + screen.width - width - kScreenMargin);
  y = std::max(y, screen.y + kScreenMargin);
  return {x, y, width, height};
}

float card_height(const CardLines& lines) {
  // 26: 12 px padding above and below and the 1 px border twice; 7: the gap
  // before each section; 12, 16, 13: the sections' line heights.
  float height = float(lines.title) * 12 + 26 + float(lines.body) * 16 + 7;
  if (lines.detail) height += float(*lines.detail) * 13 + 7;
  if (lines.gesture) height += float(*lines.gesture) * 13 + 7;
  return height;
}

}  // namespace ov_ui::hint
