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
    EXPECT_EQ(card_frame(c.anchor, c.side, screen, kCardWidth, c.height), c.expected);
  }
  // Wider than the screen: the right margin wins.
  EXPECT_EQ(card_frame({10, 10, 10, 10}, HintSide::Below, {0, 0, 200, 800}, 250, 50), (Rect{-56, 28, 250, 50}));
  // A screen that does not start at the origin.
  EXPECT_EQ(card_frame({1000, 50, 20, 20}, HintSide::Left, {1000, 0, 800, 600}, 250, 40), (Rect{1006, 40, 250, 40}));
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
  hint.gesture.reset();
  EXPECT_EQ(hint.description(), "How loud the signal is. 0.00 to 2.00");
}

TEST(Hint, SidesAboveTwoAreRight) {
  EXPECT_EQ(hint_side(0), HintSide::Below);
  EXPECT_EQ(hint_side(2), HintSide::Left);
  EXPECT_EQ(hint_side(3), HintSide::Right);
  EXPECT_EQ(hint_side(200), HintSide::Right);
}

}  // namespace
}  // namespace ov_ui::hint
