/*
 * Checks the arithmetic behind hints without opening a window: where card_frame puts a card, which
 * area tip_bounds allows a tip, and how card_height adds up lines. It also covers the text and
 * defaults of Hint and the mapping from numbers to sides. Rectangles are x, y, width and height,
 * with y growing downwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ov_ui/hint/hint.h"

namespace ov_ui::hint {
namespace {

TEST(HintCard, Frame) {
  const Rect screen{0, 0, 1000, 800};
  struct Case {
    const char* name;
    Rect anchor;
    HintSide side;
    float height;
    Rect expected;
  };
  // The first card is centred on the anchor, 425 - 125 = 300, and starts 8 px under it, at 128.
  // Beside the anchor it is centred on its middle instead, 310 - 50 = 260. A card that would end
  // below 794 goes above the anchor, whatever its side, and is then kept 6 px inside the edges;
  // the tall one to the right keeps its x of 458.
  const std::vector<Case> cases = {
      {"below, centred", {400, 100, 50, 20}, HintSide::Below, 100, {300, 128, 250, 100}},
      {"above", {400, 300, 50, 20}, HintSide::Above, 100, {300, 192, 250, 100}},
      {"left", {400, 300, 50, 20}, HintSide::Left, 100, {142, 260, 250, 100}},
      {"right", {400, 300, 50, 20}, HintSide::Right, 100, {458, 260, 250, 100}},
      {"below near the bottom flips above", {400, 700, 50, 20}, HintSide::Below, 100, {300, 592, 250, 100}},
      {"right near the bottom, tall: above", {400, 650, 50, 20}, HintSide::Right, 300, {458, 342, 250, 300}},
      {"ending exactly 6 px above the bottom stays", {400, 666, 50, 20}, HintSide::Below, 100, {300, 694, 250, 100}},
      {"left near the left edge: 6 px in", {20, 300, 50, 20}, HintSide::Left, 100, {6, 260, 250, 100}},
      {"right near the right edge: 6 px in", {900, 300, 50, 20}, HintSide::Right, 100, {744, 260, 250, 100}},
      {"moved above near the top: 6 px below it", {400, 40, 50, 20}, HintSide::Below, 760, {300, 6, 250, 760}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(card_frame(c.anchor, c.side, screen, screen, kCardWidth, c.height), c.expected);
  }
  // Wider than the screen: the right margin wins.
  const Rect narrow{0, 0, 200, 800};
  // The left margin is applied first and gives 6, then the right one gives 200 - 6 - 250 = -56; in
  // the other order x would be 6.
  EXPECT_EQ(card_frame({10, 10, 10, 10}, HintSide::Below, narrow, narrow, 250, 50), (Rect{-56, 28, 250, 50}));
  // A screen that does not start at the origin.
  const Rect second{1000, 0, 800, 600};
  // Margins count from the screen's own left edge: 1000 - 8 - 250 = 742 is moved to 1006.
  EXPECT_EQ(card_frame({1000, 50, 20, 20}, HintSide::Left, second, second, 250, 40), (Rect{1006, 40, 250, 40}));
}

// A card stays over the window it explains where that window has room for
// it (and its margins), else it may leave it for the rest of the screen.
TEST(HintCard, FrameInsideItsWindow) {
  const Rect screen{0, 0, 2000, 1300};
  const Rect window{100, 100, 1100, 700};  // right edge 1200, bottom 800
  struct Case {
    const char* name;
    Rect anchor;
    HintSide side;
    Rect window;
    Rect expected;
  };
  // A window has room from 250 + 2 * 6 = 262 px of width. The one of 261 px is therefore ignored
  // and the card keeps its centred x, 1170 - 125 = 1045, where the full window moves it to 1200 -
  // 6 - 250 = 944.
  const std::vector<Case> cases = {
      {"room all round", {500, 300, 50, 20}, HintSide::Below, window, {400, 328, 250, 100}},
      {"at the window's right edge: 6 px in", {1150, 300, 40, 20}, HintSide::Below, window, {944, 328, 250, 100}},
      {"at the window's bottom: above", {500, 760, 50, 20}, HintSide::Below, window, {400, 652, 250, 100}},
      {"right of a key at the right edge: on its left end", {1150, 300, 40, 20}, HintSide::Right, window,
       {944, 260, 250, 100}},
      {"a window narrower than the card with its margins", {1150, 300, 40, 20}, HintSide::Below,
       {950, 100, 261, 700}, {1045, 328, 250, 100}},
      {"a window past the screen's right edge: the part on it", {1510, 300, 40, 20}, HintSide::Left,
       {1500, 100, 1100, 700}, {1506, 260, 250, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(card_frame(c.anchor, c.side, c.window, screen, kCardWidth, 100), c.expected);
  }
}

TEST(TipBounds, TheWindowOnTheScreenWhenTheTipFitsElseTheScreen) {
  const Rect screen{0, 0, 2000, 1300};
  struct Case {
    const char* name;
    Rect window;
    Rect expected;
  };
  // The window is cut to the screen before its size is compared: starting at 1600 it keeps 400 px,
  // enough for 300, but at 1800 only 200. No margin is asked for, so an exact fit passes.
  const std::vector<Case> cases = {
      {"fits", {100, 100, 1100, 700}, {100, 100, 1100, 700}},
      {"exactly as wide and tall", {100, 100, 300, 40}, {100, 100, 300, 40}},
      {"one pixel too narrow", {100, 100, 299, 700}, screen},
      {"one pixel too short", {100, 100, 1100, 39}, screen},
      {"partly off the screen: the part on it", {1600, 100, 1100, 700}, {1600, 100, 400, 700}},
      {"too little of it on the screen", {1800, 100, 1100, 700}, screen},
      {"off the screen", {3000, 100, 1100, 700}, screen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tip_bounds(c.window, screen, 300, 40), c.expected);
  }
}

TEST(HintCard, Height) {
  EXPECT_EQ(card_height({1, 1, 1, 1}), 101);
  EXPECT_EQ(card_height({1, 1, std::nullopt, std::nullopt}), 12 + 16 + 33);
  EXPECT_EQ(card_height({2, 3, std::nullopt, std::nullopt}), 2 * 12 + 3 * 16 + 33);
  EXPECT_EQ(card_height({1, 2, 2, std::nullopt}), 12 + 26 + 32 + 7 + 26 + 7);
}

TEST(Hint, DescriptionAndDefaults) {
  Hint hint("Gain", "How loud the signal is.");
  EXPECT_EQ(hint.gesture, std::string(kDefaultGesture));
  EXPECT_FALSE(hint.detail);
  EXPECT_EQ(hint.description(), "How loud the signal is. " + std::string(kDefaultGesture));
  hint.with_detail("0.00 to 2.00");
  // A part that is not set leaves no stray space behind in the description.
  hint.gesture.reset();
  EXPECT_EQ(hint.description(), "How loud the signal is. 0.00 to 2.00");
}

TEST(Hint, SidesAboveTwoAreRight) {
  EXPECT_EQ(hint_side(0), HintSide::Below);
  EXPECT_EQ(hint_side(2), HintSide::Left);
  EXPECT_EQ(hint_side(3), HintSide::Right);
  // Numbers beyond the known sides fall back to Right instead of failing.
  EXPECT_EQ(hint_side(200), HintSide::Right);
}

}  // namespace
}  // namespace ov_ui::hint
