/*
 * Pins down the arithmetic and the decisions behind the sequence canvas by calling free functions
 * with literal numbers, without a model, a widget or a clock. The tests share no state and can run
 * in any order; most walk a table of cases and print the failing input. The pixel cases assume
 * slots of 132 px, of which the card fills 127, after an inset of 8 px, so a change of spacing has
 * to be carried through the tables. The later tests cover which step comes next, what the labels
 * say and what the keys mean.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ov_views/perform/sequence_geometry.h"

namespace ov_views::shell::perform::sequence {
namespace {

using ov_model::perform_controller::SequenceOrder;

// The slot is the distance past the inset plus the scroll, divided by 132, rounded and kept
// between 0 and the number of steps. So 2000 gives about 15 and is cut to 3, while 8 scrolled by
// 264 gives exactly 2. A NaN has to end at slot 0 and not in a meaningless conversion to an
// integer.
TEST(SequenceGeometry, InsertionSlotRoundsToTheNearestSlotStartWithinTheSteps) {
  struct Case {
    float x, scroll;
    std::size_t steps, slot;
  };
  const Case cases[] = {
      {8 + 65.9f, 0, 3, 0},     // left half of the first card
      {8 + 66, 0, 3, 1},        // the half rounds away from zero
      {8 + 132 + 70, 0, 3, 2},  // right half of step 2 inserts after it
      {2000, 0, 3, 3},          // past the last step appends
      {0, 0, 0, 0},             // an empty sequence takes step 1
      {-50, 0, 3, 0},
      {8, 264, 5, 2},  // scrolled by two slots
      {std::numeric_limits<float>::quiet_NaN(), 0, 3, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(insertion_slot(c.x, c.scroll, c.steps), c.slot) << "x " << c.x << " scroll " << c.scroll;
}

// Here the slot is rounded down, unlike for an insertion, and what is left over must be under 127
// to hit the card.
TEST(SequenceGeometry, APressHitsACardButNotTheGapOrEmptySpace) {
  struct Case {
    float x, scroll;
    std::optional<std::size_t> index;
  };
  const Case cases[] = {
      {7, 0, std::nullopt},           // the inset before the first slot
      {8, 0, 0},                      // the first card's edge
      {8 + 126, 0, 0},                // its last pixel
      {8 + 127, 0, std::nullopt},     // the gap, 127 … 131 px in
      {8 + 131, 0, std::nullopt},
      {8 + 132, 0, 1},
      {8 + 3 * 132 + 10, 0, std::nullopt},  // past the last of three
      {8 + 10, 132, 1},                     // scrolled by one slot
  };
  for (const Case& c : cases) {
    const auto hit = hit_step(c.x, c.scroll, 3);
    // Stops before the index is read if one side has a hit and the other has none.
    ASSERT_EQ(hit.has_value(), c.index.has_value()) << "x " << c.x;
    if (hit) {
      EXPECT_EQ(hit->index, *c.index) << "x " << c.x;
    }
  }
  // The grab is how far into the card the press fell, which lets a drag keep the card at the same
  // place under the pointer.
  EXPECT_FLOAT_EQ(hit_step(8 + 132 + 40, 0, 3)->grab, 40);
}

// The width is the slots plus an inset at both ends: 412 px for three steps, 544 with the hovering
// look. Content narrower than the view gives a limit of 0, never a negative one.
TEST(SequenceGeometry, ContentAndScrollLimitsCountTheHoveringSlot) {
  EXPECT_FLOAT_EQ(content_width(3, false), 3 * 132 + 16);
  EXPECT_FLOAT_EQ(content_width(3, true), 4 * 132 + 16);
  EXPECT_FLOAT_EQ(max_scroll(3, false, 1000), 0);
  EXPECT_FLOAT_EQ(max_scroll(10, false, 1000), 10 * 132 + 16 - 1000);
}

// Both limits are measured from the top edge, so the canvas's height plays no part, and the band
// reaches much further down than up.
TEST(SequenceGeometry, AReleaseMovesOnlyInsideTheBandAroundTheCanvas) {
  const float top = 300;
  EXPECT_TRUE(release_in_band(top - 18, top));
  EXPECT_FALSE(release_in_band(top - 20, top));  // 20 px above
  EXPECT_TRUE(release_in_band(top + 118, top));
  EXPECT_FALSE(release_in_band(top + 119, top));
}

// The axis with the larger size wins and keeps its sign, so -3 beats 1 and gives -48. The last
// argument tells lines from pixels, and pixels pass unchanged.
TEST(SequenceGeometry, WheelTakesTheLargerAxisAndSixteenPixelsALine) {
  EXPECT_FLOAT_EQ(wheel_pixels(0, 1, true), 16);
  EXPECT_FLOAT_EQ(wheel_pixels(-3, 1, true), -48);
  EXPECT_FLOAT_EQ(wheel_pixels(5, 40, false), 40);
}

// The zones are 36 px deep. The speeds fit a quarter of the depth: 36 px in gives 9, 1 px in is
// raised to 2, and 136 px is cut to 12. Negative values scroll towards the start.
TEST(SequenceGeometry, EdgeScrollingIsClampedToTwoToTwelvePixels) {
  struct Case {
    float x, speed;
  };
  const Case cases[] = {
      {100, 0}, {35, -2}, {0, -9}, {-100, -12}, {1000 - 35, 2}, {1000 + 100, 12}, {1000 - 36, 0},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(edge_scroll(c.x, 1000), c.speed) << "x " << c.x;
}

TEST(SequenceGeometry, SlideEasesAQuarterAndSnapsNearTheTarget) {
  EXPECT_FLOAT_EQ(ease(0, 100, false), 24);
  // The distance is measured after the step: 99.4 moves to 99.544, which is less than half a pixel
  // short, and so lands on 100.
  EXPECT_FLOAT_EQ(ease(99.4f, 100, false), 100);  // within half a pixel
  EXPECT_FLOAT_EQ(ease(0, 100, true), 100);       // reduced motion
  // Easing alone would only creep closer, so reaching exactly 132 depends on the snap; it takes
  // about 21 ticks.
  float at = 0;
  int ticks = 0;
  while (at != 132 && ticks < 100) at = ease(at, 132, false), ++ticks;
  EXPECT_LT(ticks, 100);
}

// Scrolls no further than needed. Step index 5 ends at 792, so a 400 px view moves to 392, while a
// step already in view leaves the scroll as it is.
TEST(SequenceGeometry, ScrollingAStepIntoView) {
  EXPECT_FLOAT_EQ(scroll_into_view(1, 500, 400), 132);             // left of the view
  EXPECT_FLOAT_EQ(scroll_into_view(5, 0, 400), 6 * 132 - 400);     // right of it
  EXPECT_FLOAT_EQ(scroll_into_view(1, 0, 400), 0);                 // already visible
}

TEST(SequenceGeometry, ScrollThumbOnlyWhenScrollable) {
  EXPECT_FALSE(scroll_thumb(400, 0, 0));
  // The thumb takes the visible share of the track: 400 of 800 px gives 200. It stands a quarter
  // of the way along the free 200 px, at 50. Very long content would shrink it to a fraction of a
  // pixel, so it stops at 24.
  const auto thumb = scroll_thumb(400, 100, 400);
  ASSERT_TRUE(thumb);
  EXPECT_FLOAT_EQ(thumb->width, 200);
  EXPECT_FLOAT_EQ(thumb->left, 50);
  EXPECT_FLOAT_EQ(scroll_thumb(100, 0, 100000)->width, 24);
}

// Without a current step the order begins at the first, and a single step follows itself. Random
// and an empty sequence have no answer.
TEST(SequenceGeometry, NextStepFollowsTheOrder) {
  struct Case {
    std::size_t steps;
    std::optional<std::size_t> current;
    SequenceOrder order;
    std::int32_t direction;
    std::optional<std::size_t> next;
  };
  const Case cases[] = {
      {3, 2, SequenceOrder::PingPong, 1, 1},  // bounces back to the middle
      {3, 0, SequenceOrder::PingPong, -1, 1},
      {3, 1, SequenceOrder::PingPong, 1, 2},
      {3, 2, SequenceOrder::Forward, 1, 0},  // wraps
      {3, std::nullopt, SequenceOrder::Forward, 1, 0},
      {1, 0, SequenceOrder::PingPong, 1, 0},
      {3, 1, SequenceOrder::Random, 1, std::nullopt},
      {0, std::nullopt, SequenceOrder::Forward, 1, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(next_step(c.steps, c.current, c.order, c.direction), c.next)
        << c.steps << " steps, order " << int(c.order);
}

TEST(SequenceGeometry, StatusReadsInTheBadgeAndTheAccessibleLabel) {
  EXPECT_EQ(status_text(Status::OnAir), " · ON AIR");
  EXPECT_EQ(status_text(Status::None), "");
  // The index counts from 0 and the spoken step from 1.
  EXPECT_EQ(accessible_label(2, "Dub", Status::Queued), "Step 3, Dub, queued");
  EXPECT_EQ(accessible_label(0, "Dub", Status::None), "Step 1, Dub");
}

TEST(SequenceGeometry, KeysAndTheirModifiers) {
  using K = KeyPress::Key;
  struct Case {
    KeyPress press;
    KeyAction action;
  };
  // The fields are set by position: the third makes an arrow move the step, the fourth is Control
  // and the fifth Option. Return takes no modifier, and a press left unhandled triggers none of
  // the canvas's actions.
  const Case cases[] = {
      {{K::Return}, KeyAction::ShowNow},
      {{K::Return, true}, KeyAction::Unhandled},
      {{K::Return, false, true}, KeyAction::Unhandled},
      {{K::Escape, false, false, true, true}, KeyAction::CancelDrag},  // Escape ignores modifiers
      {{K::Left}, KeyAction::SelectPrevious},
      {{K::Right, false, true}, KeyAction::MoveLater},
      {{K::Left, false, true}, KeyAction::MoveEarlier},
      {{K::Right, false, false, true}, KeyAction::Unhandled},  // Control held
      {{K::Left, false, false, false, true}, KeyAction::Unhandled},  // Option held
      {{K::Backspace}, KeyAction::Remove},
      {{K::Delete}, KeyAction::Remove},
      {{K::Other}, KeyAction::Unhandled},
  };
  for (const Case& c : cases) EXPECT_EQ(key_action(c.press), c.action) << int(c.press.key);
}

TEST(SequenceGeometry, SelectionStepsStopAtTheEndsAndMovesTargetSlots) {
  EXPECT_EQ(neighbour(3, std::nullopt, false), 2u);  // Left with nothing selected: the last
  EXPECT_EQ(neighbour(3, std::nullopt, true), 0u);
  EXPECT_EQ(neighbour(3, 2, true), 2u);
  EXPECT_EQ(neighbour(3, 0, false), 0u);
  EXPECT_EQ(neighbour(0, std::nullopt, true), std::nullopt);
  // A move is given as an insertion slot counted with the step still in place. Slots i and i + 1
  // are both where it already stands, so moving later needs i + 2, and moving earlier needs i - 1,
  // but not below 0.
  EXPECT_EQ(move_slot(2, true), 4u);  // the last of three: n + 1
  EXPECT_EQ(move_slot(0, false), 0u);
  EXPECT_EQ(move_slot(2, false), 1u);
}

}  // namespace
}  // namespace ov_views::shell::perform::sequence
