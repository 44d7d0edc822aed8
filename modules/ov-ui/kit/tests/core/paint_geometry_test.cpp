/*
 * Checks the pure rectangle arithmetic behind deck painting, with no widget or painter involved.
 * Expected rectangles and points are compared exactly, so inputs are chosen whose results are
 * exact in floating point. Lists are compared in order too, which makes the order of tiles and
 * bands part of what is fixed here.
 */
#include "ov_ui/deck/paint_geometry.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace ov_ui::deck::paint {
namespace {

TEST(PaintGeometry, CornerRadiusStaysWithinHalfTheShorterSide) {
  EXPECT_EQ(corner_radius({0, 0, 40, 10}, 20), 5);  // a capsule
  EXPECT_EQ(corner_radius({0, 0, 10, 10}, 99), 5);  // a circle
  EXPECT_EQ(corner_radius({0, 0, 40, 10}, 3), 3);
  EXPECT_EQ(corner_radius({0, 0, 40, 10}, -2), 0);  // square corners
}

// The path runs along the middle of the stroke: a 1 px border moves each edge in by 0.5 and takes
// 0.5 off the radius, so 4 becomes 3.5 and 0.2 stops at 0. A side no longer than the border's
// width leaves no path.
TEST(PaintGeometry, BorderLiesInsideItsBounds) {
  EXPECT_FALSE(border_path({0, 0, 1, 10}, 4, 1));
  EXPECT_FALSE(border_path({0, 0, 10, 1}, 4, 1));
  const auto border = border_path({0, 0, 2, 10}, 4, 1);
  ASSERT_TRUE(border);
  EXPECT_EQ(border->rect, (Rect{0.5, 0.5, 1, 9}));
  EXPECT_EQ(border->radius, 3.5);
  EXPECT_EQ(border_path({10, 20, 30, 40}, 0.2, 1)->radius, 0);
}

TEST(PaintGeometry, TilesStartAtTheTopLeftAndCoverTheBounds) {
  EXPECT_EQ(tile_origins({5, 6, 100, 50}, 256, 256), (std::vector<Point>{{5, 6}}));
  EXPECT_TRUE(tile_origins({5, 6, 0, 50}, 256, 256).empty());
  EXPECT_EQ(tile_origins({0, 0, 600, 300}, 256, 256),
            (std::vector<Point>{{0, 0}, {256, 0}, {512, 0}, {0, 256}, {256, 256}, {512, 256}}));
  EXPECT_EQ(tile_origins({0, 0, 512, 256}, 256, 256).size(), 2u);
}

// The hole is first cut to the bounds, then surrounded by top, bottom, left and right bands, with
// empty ones dropped. {20, -5, 50, 25} becomes {20, 0, 50, 20}, so no top band remains.
TEST(PaintGeometry, FaceplateBandsAroundAHole) {
  const Rect bounds{0, 0, 100, 80};
  struct Case {
    const char* what;
    std::optional<Rect> hole;
    std::vector<Rect> bands;
  };
  const Case cases[] = {
      {"no hole", std::nullopt, {bounds}},
      {"covers everything", Rect{-10, -10, 200, 200}, {}},
      {"entirely outside", Rect{150, 10, 20, 20}, {bounds}},
      {"only touching", Rect{100, 10, 20, 20}, {bounds}},
      {"inside", Rect{20, 10, 50, 40}, {{0, 0, 100, 10}, {0, 50, 100, 30}, {0, 10, 20, 40}, {70, 10, 30, 40}}},
      {"touching the left edge", Rect{0, 10, 50, 40}, {{0, 0, 100, 10}, {0, 50, 100, 30}, {50, 10, 50, 40}}},
      {"spilling over the top", Rect{20, -5, 50, 25}, {{0, 20, 100, 60}, {0, 0, 20, 20}, {70, 0, 30, 20}}},
  };
  for (const auto& c : cases) EXPECT_EQ(faceplate_bands(bounds, c.hole), c.bands) << c.what;
}

}  // namespace
}  // namespace ov_ui::deck::paint
