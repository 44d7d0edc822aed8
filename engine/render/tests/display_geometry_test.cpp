// The sizes and bands the display passes choose, worked out by hand.
#include <gtest/gtest.h>

#include "display_geometry.h"

namespace orvelune::gpu {
namespace {

bool operator==(Size a, Size b) { return a.width == b.width && a.height == b.height; }

TEST(DisplayGeometry, RowBandCoversWhatTheGlowsAndTheLensRead) {
  struct Case {
    const char* name;
    std::uint32_t margin, start, length, full, grid, radius;
    Span expected;
  } cases[] = {
      // 16 columns at the right edge of 1920, on the glass grid of 455 cells
      // with its three blur radii: from 87 cells before the region, to the
      // output's edge.
      {"right edge under glass", 2, 1904, 16, 1920, 455, 85, {1534, 1920}},
      // Near the left edge the band cannot start before 0.
      {"left edge", 10, 4, 20, 160, 40, 3, {0, 46}},
      // On a fine grid the lens's spread reaches further than the blur.
      {"lens margin wins", 50, 100, 10, 1000, 1000, 2, {50, 160}},
  };
  for (const Case& c : cases) {
    const Span band = rowBand(c.margin, c.start, c.length, c.full, c.grid, c.radius);
    EXPECT_EQ(band.first, c.expected.first) << c.name;
    EXPECT_EQ(band.end, c.expected.end) << c.name;
  }
}

TEST(DisplayGeometry, GlowGridsScaleWithTheEmissionArea) {
  EXPECT_TRUE(glowGrid(1920, 1080, 1080, 256) == (Size{455, 256}));
  // A strip of the output: at least eight lines, as wide as the strip is.
  EXPECT_TRUE(glowGrid(1920, 40, 1080, 256) == (Size{432, 9}));
  EXPECT_TRUE(glowGrid(160, 120, 120, 0) == (Size{11, 8}));
}

TEST(DisplayGeometry, EdgeBlurLevelsHalveFromHalfTheOutput) {
  struct Case {
    std::uint32_t width, height, count;
    std::vector<Size> expected;
  } cases[] = {
      {160, 120, 3, {{80, 60}, {40, 30}, {20, 15}}},
      {161, 121, 2, {{81, 61}, {41, 31}}},
      {5, 2, 2, {{3, 1}, {2, 1}}},
      {160, 120, 0, {}},
  };
  for (const Case& c : cases) {
    const auto levels = edgeBlurLevels(c.width, c.height, c.count);
    ASSERT_EQ(levels.size(), c.expected.size()) << c.width;
    for (std::size_t k = 0; k < levels.size(); ++k) EXPECT_TRUE(levels[k] == c.expected[k]) << c.width << " level " << k;
  }
}

TEST(DisplayGeometry, TheLensPyramidIsBuiltOnlyForBlursBeyondFourLevels) {
  struct Case {
    const char* name;
    float blur, level;
    std::vector<Size> expected;
  } cases[] = {
      {"blur equal to four levels", 8.0f, 2.0f, {}},
      {"blur below", 3.0f, 1.0f, {}},
      {"blur beyond", 9.0f, 2.0f, {{80, 60}, {40, 30}, {20, 15}}},
      {"one level", 5.0f, 1.0f, {{80, 60}, {40, 30}}},
  };
  for (const Case& c : cases) {
    const auto levels = lensPyramid(160, 120, c.blur, c.level);
    ASSERT_EQ(levels.size(), c.expected.size()) << c.name;
    for (std::size_t k = 0; k < levels.size(); ++k) EXPECT_TRUE(levels[k] == c.expected[k]) << c.name;
  }
  EXPECT_TRUE(lensPyramid(161, 121, 9.0f, 2.0f).back() == (Size{21, 16}));
}

}  // namespace
}  // namespace orvelune::gpu
