#include <gtest/gtest.h>

#include "look_fixture.h"
#include "ov_views/shell/library/navigation.h"

namespace ov_views::shell::library {
namespace {

// Two sections: a row of three and a row of one, then a row of two.
//   row 0: 0 1 2     row 1: 3     row 2: 4 5
const std::vector<TileSlot> kSlots = {
    {"A/1", 1, 0, 0}, {"A/2", 2, 0, 1}, {"A/5", 5, 0, 2}, {"A/7", 7, 1, 0}, {"B/8", 8, 2, 0}, {"B/2", 2, 2, 1},
};

TEST(MoveTarget, FollowsTheGrid) {
  using D = MoveDirection;
  struct Case {
    std::size_t from;
    D direction;
    std::optional<std::size_t> to;
  };
  const Case cases[] = {
      {0, D::Previous, std::nullopt},  // the first tile
      {3, D::Previous, 2},
      {5, D::Next, std::nullopt},  // the last tile
      {2, D::Next, 3},
      {1, D::Up, std::nullopt},  // the first row
      {2, D::Down, 3},           // a long row onto a shorter one: the nearest column
      {3, D::Down, 4},
      {5, D::Up, 3},
      {3, D::Up, 0},
      {4, D::Down, std::nullopt},  // the last row
      {9, D::Up, std::nullopt},    // past the slots
  };
  for (const Case& c : cases)
    EXPECT_EQ(move_target(kSlots, c.from, c.direction), c.to) << c.from << " " << int(c.direction);
}

TEST(MoveTarget, TiesGoToTheLeftmost) {
  const std::vector<TileSlot> slots = {{"a", 0, 0, 1}, {"b", 1, 1, 0}, {"c", 2, 1, 1}, {"d", 3, 1, 2}};
  const std::vector<TileSlot> wide = {{"a", 0, 0, 0}, {"b", 1, 0, 2}, {"c", 2, 1, 1}};
  EXPECT_EQ(move_target(slots, 0, MoveDirection::Down), 2u);
  EXPECT_EQ(move_target(wide, 2, MoveDirection::Up), 0u);
}

TEST(StepTarget, WrapsOverTheVisibleLooksEachCountedOnce) {
  const auto looks = testing::fixture_looks();
  struct Case {
    std::size_t current;
    std::int32_t step;
    std::size_t to;
  };
  // Visible order: 1 2 5 7 8 (2 shows twice and counts at its first place).
  const Case cases[] = {
      {8, 1, 1},   // the last wraps to the first
      {1, -1, 8},  // the first wraps to the last
      {2, 1, 5},   {5, -2, 1},  {7, 7, 1},
      {3, 1, 1},   // not visible: forward starts at the first
      {3, -1, 8},  // and backward at the last
      {3, 0, 8},
  };
  for (const Case& c : cases) EXPECT_EQ(step_target(kSlots, looks, c.current, c.step), c.to) << c.current << c.step;
  EXPECT_EQ(step_target({}, looks, 1, 1), std::nullopt);
}

TEST(ScrollIntoView, LeavesTwelvePixelsToSpare) {
  // Viewport from 100 to 400 at scroll offset 50.
  EXPECT_EQ(scroll_into_view(50, 70, 40, 100, 300), 50 - 30 - 12);
  EXPECT_EQ(scroll_into_view(50, 380, 40, 100, 300), 50 + 20 + 12);
  EXPECT_EQ(scroll_into_view(50, 100, 300, 100, 300), 50);
}

}  // namespace
}  // namespace ov_views::shell::library
