/*
 * Checks where an overlay goes and how tall it may be, as plain arithmetic on rectangles. The two
 * functions share the 6 px margin: a height cut by fitted_height is one that place_overlay can fit
 * inside the same room.
 */
#include "ov_ui/popover/placement.h"

#include <gtest/gtest.h>

namespace ov_ui::popover {
namespace {

TEST(Placement, BesideTheAnchorEightPixelsAwayAndSixInsideTheRoom) {
  struct Case {
    const char* what;
    std::optional<PopoverAnchor> anchor;
    Point position;
    double width, height;
    Point placed;
    // The default lets a case name its room only when something, such as a menu bar, takes part of
    // the window.
    Rect room = {0, 0, 400, 400};
  };
  // The button's centre is (120, 110). A 60 × 30 overlay below it starts at x = 120 - 30 = 90 and
  // y = 120 + 8 = 128.
  const Rect button{100, 100, 40, 20};
  const Case cases[] = {
      {"below, centred", PopoverAnchor{button, PopoverSide::Below}, {}, 60, 30, {90, 128}},
      {"above", PopoverAnchor{button, PopoverSide::Above}, {}, 60, 30, {90, 62}},
      {"left", PopoverAnchor{button, PopoverSide::Left}, {}, 60, 30, {32, 95}},
      {"right", PopoverAnchor{button, PopoverSide::Right}, {}, 60, 30, {148, 95}},
      {"shifted off the left edge", PopoverAnchor{{0, 10, 20, 20}, PopoverSide::Below}, {}, 100, 30, {6, 38}},
      {"shifted off the bottom", PopoverAnchor{{200, 380, 20, 10}, PopoverSide::Below}, {}, 100, 30, {160, 364}},
      {"at a point", std::nullopt, {395, 20}, 100, 30, {294, 20}},
      {"larger than the window", std::nullopt, {50, 50}, 500, 500, {6, 6}},
      // A window's menu bar is no room for its overlays.
      {"kept below a menu bar", PopoverAnchor{{100, 30, 1, 1}, PopoverSide::Above}, {}, 60, 30, {70.5, 30},
       {0, 24, 400, 376}},
      {"as tall as the room below a menu bar", std::nullopt, {50, 50}, 100, 364, {50, 30}, {0, 24, 400, 376}},
  };
  // When an overlay is too big for both margins, the left and top ones win: 500 px in a 400 px
  // room starts at 6, not at 400 - 6 - 500.
  for (const auto& c : cases) {
    const Point at = place_overlay(c.anchor, c.position, c.width, c.height, c.room);
    EXPECT_DOUBLE_EQ(at.x, c.placed.x) << c.what;
    EXPECT_DOUBLE_EQ(at.y, c.placed.y) << c.what;
  }
}

TEST(Placement, AnOverlayTallerThanItsRoomTakesTheRoomInsideItsMargins) {
  const Rect below_bar{0, 24, 400, 376};
  EXPECT_DOUBLE_EQ(fitted_height(200, below_bar), 200);
  EXPECT_DOUBLE_EQ(fitted_height(364, below_bar), 364);
  EXPECT_DOUBLE_EQ(fitted_height(900, below_bar), 364);
  // 8 - 2 × 6 is negative, and a height must not be.
  EXPECT_DOUBLE_EQ(fitted_height(900, Rect{0, 0, 400, 8}), 0) << "no room at all";
}

}  // namespace
}  // namespace ov_ui::popover
