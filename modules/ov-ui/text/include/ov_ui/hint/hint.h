// A control's hover help and the arithmetic of its card: where the card
// opens next to its control and how tall its sections make it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ov_platform/services.h"

namespace ov_ui::hint {

inline constexpr std::string_view kDefaultGesture = "Drag or scroll to turn \u00b7 Alt for fine \u00b7 double-click for no effect";

struct Hint {
  Hint(std::string title, std::string body) : title(std::move(title)), body(std::move(body)) {}

  std::string title;  // shown in capitals
  std::string body;
  std::optional<std::string> detail;
  std::optional<std::string> gesture = std::string(kDefaultGesture);

  Hint& with_detail(std::string text) {
    detail = std::move(text);
    return *this;
  }
  // The accessibility description: body, detail and gesture joined by a
  // blank; the title is the control's name already.
  std::string description() const;

  friend bool operator==(const Hint&, const Hint&) = default;
};

// Where the card opens relative to its anchor.
enum class HintSide : std::uint8_t { Below = 0, Above = 1, Left = 2, Right = 3 };
// Every value above 2 is Right.
HintSide hint_side(std::uint8_t value);

using ov_platform::Rect;

// The card's geometry, shared by the measuring and the drawing.
inline constexpr float kCardWidth = 250;
inline constexpr float kWrapWidth = 224;  // the card less its padding and border
inline constexpr float kCardGap = 8;
inline constexpr float kEdgeMargin = 6;

// What a tip `width` by `height` is kept within: the part of its window on
// the screen when the tip fits there, else the whole screen. A tip beside a
// key at the window's edge then lies over the window it explains, not over
// whatever is next to it.
Rect tip_bounds(Rect window, Rect screen, float width, float height);

// The card's frame on screen (y grows downwards): `side` of the anchor,
// flipped above when it would end near the bottom, kept 6 px inside the
// left, right and top edges of the window (`tip_bounds`) or the screen.
Rect card_frame(Rect anchor, HintSide side, Rect window, Rect screen, float width, float height);

// Visual lines of each section; the detail and the gesture only when shown.
struct CardLines {
  int title = 1;
  int body = 1;
  std::optional<int> detail;
  std::optional<int> gesture;
};
float card_height(const CardLines& lines);

}  // namespace ov_ui::hint
