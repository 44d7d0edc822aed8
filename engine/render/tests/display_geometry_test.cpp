// The sizes and bands the display passes choose, worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "display_geometry.h"

namespace orvelune::gpu {
namespace {

// Checks the size arithmetic of the display passes on the CPU, mostly as tables of inputs and
// results worked out by hand. The region the lens reads is checked differently: lensTexels follows
// the ray of every drawn pixel, and each texel it finds must lie inside the rectangle
// lensReadRegion returns, which must also stay below a given share of the output. Cases describe
// the camera in degrees through Camera, and cameraRecord turns that into the record both sides
// take.
bool operator==(Size a, Size b) { return a.width == b.width && a.height == b.height; }

// The expected spans fit a region widened on both sides by the larger of the margin and the blur's
// reach. In the second case the reach is (3 + 2) cells × 160 / 40 = 20 pixels, plus 2, which beats
// the margin of 10: the end is 4 + 20 + 22 = 46, and the start, -18, becomes 0. The end is
// exclusive.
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

// A filming camera's record as the plan makes it, angles in degrees.
struct Camera {
  // The defaults are a camera that changes nothing, so a case names only what it sets. Designated
  // initialisers must follow the order of declaration, so reordering these fields breaks the
  // cases.
  float zoom = 1.0f, aimX = 0.0f, aimY = 0.0f, angleX = 0.0f, angleY = 0.0f;
  float bulge = 0.0f, bulgeX = 0.0f, bulgeY = 0.0f, bulgeRadius = 0.65f;
  float blur = 0.0f, bokehAspect = 1.0f;
  bool flipped = false;
};

TubeUniforms cameraRecord(const Camera& c, std::uint32_t width, std::uint32_t height) {
  TubeUniforms t{};
  t.aspect = static_cast<float>(width) / static_cast<float>(height);
  t.outputWidth = width;
  t.outputHeight = height;
  t.rowZeroIsBottom = c.flipped ? 1u : 0u;
  t.cameraZoom = c.zoom;
  t.cameraAimX = c.aimX;
  t.cameraAimY = c.aimY;
  t.cameraAngleX = c.angleX * 0.017453292f;
  t.cameraAngleY = c.angleY * 0.017453292f;
  t.lensBulge = c.bulge;
  t.lensBulgeX = c.bulgeX;
  t.lensBulgeY = c.bulgeY;
  t.lensBulgeRadius = c.bulgeRadius;
  t.lensBlur = c.blur;
  t.lensAspect = c.bokehAspect;
  return t;
}

// The texels the lens kernel filters for output pixel (x, y), worked out
// step by step as the kernel does, in single precision: the first and last
// column, then row, of the bilinear reads over its widest disc; none where
// the pixel sees no screen.
std::optional<std::array<int, 4>> lensTexels(const TubeUniforms& u, std::uint32_t x, std::uint32_t y) {
  const float w = static_cast<float>(u.outputWidth), h = static_cast<float>(u.outputHeight);
  float ux = (static_cast<float>(x) + 0.5f) / w, uy = (static_cast<float>(y) + 0.5f) / h;
  if (u.rowZeroIsBottom != 0u) uy = 1.0f - uy;
  // From here lengths are in screen heights from the centre, with y downward; for 192 × 108, x
  // runs over ±0.89.
  float cx = (ux - 0.5f) * u.aspect, cy = uy - 0.5f;
  if (u.lensBulge != 0.0f) {
    const float bx = u.lensBulgeX * 0.5f * u.aspect, by = -u.lensBulgeY * 0.5f;
    const float s = std::hypot(cx - bx, cy - by) / std::max(u.lensBulgeRadius, 1e-3f);
    // At the bulge's centre f is 1 - 0.35 × bulge: 0.65 for a bulge of 1, which magnifies by
    // reading nearer the centre, and 1.35 for -1. It returns to 1 with distance.
    const float f = 1.0f - 0.35f * u.lensBulge * std::exp(-s * s);
    cx = bx + (cx - bx) * f;
    cy = by + (cy - by) * f;
  }
  const float zoom = std::max(u.cameraZoom, 1.0f);
  const float ax = std::cos(u.cameraAngleX), sx = std::sin(u.cameraAngleX);
  const float ay = std::cos(u.cameraAngleY), sy = std::sin(u.cameraAngleY);
  const auto turn = [&](float vx, float vy, float vz) {
    const float py = ay * vy - sy * vz, pz = sy * vy + ay * vz;
    return std::array<float, 3>{ax * vx + sx * pz, py, -sx * vx + ax * pz};
  };
  // The aim has only the room that zooming leaves: none at zoom 1, and 0.875 of the half screen at
  // zoom 8, where the visible 0.125 then just reaches the edge.
  const float aim = 1.0f - 1.0f / zoom;
  const auto back = turn(0.0f, 0.0f, 2.0f);
  // The eye stands two screen heights back from the aimed point along the turned axis, so turning
  // swings the camera around that point. The screen is the plane z = 0, and an unturned ray meets
  // it at depth 1.
  const std::array<float, 3> eye{u.cameraAimX * 0.5f * u.aspect * aim - back[0], -u.cameraAimY * 0.5f * aim - back[1],
                                 -back[2]};
  const auto ray = turn(cx / zoom, cy / zoom, 2.0f);
  if (ray[2] <= 1e-4f) return std::nullopt;
  const float depth = -eye[2] / ray[2];
  const float seenX = (eye[0] + depth * ray[0]) / u.aspect + 0.5f;
  float seenY = eye[1] + depth * ray[1] + 0.5f;
  if (seenX < 0.0f || seenY < 0.0f || seenX > 1.0f || seenY > 1.0f) return std::nullopt;
  if (u.rowZeroIsBottom != 0u) seenY = 1.0f - seenY;
  const float radius = u.lensBlur * depth / zoom;
  // Stretching keeps the disc's area: an aspect of 4 halves rx and doubles ry.
  const float stretch = std::sqrt(std::max(u.lensAspect, 0.05f));
  const float rx = radius / stretch, ry = radius * stretch;
  const auto texel = [](float at, float size) {
    // Gives the first of the two texels a bilinear read blends: position 96.2 gives 95, and the
    // callers add 1 for its partner, held to the last texel.
    return static_cast<int>(std::clamp(std::floor(at - 0.5f), 0.0f, size - 1.0f));
  };
  return std::array<int, 4>{texel(seenX * w - rx, w), std::min(texel(seenX * w + rx, w) + 1, static_cast<int>(w) - 1),
                            texel(seenY * h - ry, h), std::min(texel(seenY * h + ry, h) + 1, static_cast<int>(h) - 1)};
}

TEST(DisplayGeometry, TheLensReadsOnlyInsideItsRegion) {
  constexpr std::uint32_t kW = 192, kH = 108;
  // The share keeps the containment check honest, since the whole output would contain every read.
  // At zoom 3 the camera sees a ninth of the screen, 0.11; the bound of 0.2 leaves room for discs
  // of 6 / 3 = 2 pixels.
  struct Case {
    const char* name;
    Camera camera;
    Region drawn;
    double share;  // of the output, at most
  } cases[] = {
      {"zoomed in three times, blurred", {.zoom = 3.0f, .blur = 6.0f}, {0, 0, kW, kH}, 0.2},
      {"aimed at a corner", {.zoom = 2.2f, .aimX = 0.7f, .aimY = -0.5f}, {0, 0, kW, kH}, 0.3},
      {"a phone a little turned", {.zoom = 1.1f, .angleX = 8.0f}, {0, 0, kW, kH}, 0.95},
      {"turned both ways and bulged",
       {.zoom = 1.5f, .angleX = 40.0f, .angleY = -30.0f, .bulge = 1.0f, .bulgeX = 0.3f, .bulgeY = 0.2f},
       {0, 0, kW, kH}, 0.93},
      {"a tight pincushion, tall discs",
       {.zoom = 2.0f, .bulge = -1.0f, .bulgeRadius = 0.05f, .blur = 20.0f, .bokehAspect = 0.5f},
       {0, 0, kW, kH}, 0.7},
      {"rows from the bottom, aimed up and tilted",
       {.zoom = 4.0f, .aimY = 0.8f, .angleY = 20.0f, .flipped = true}, {0, 0, kW, kH}, 0.15},
      {"all the way in, at the corner", {.zoom = 8.0f, .aimX = 1.0f, .aimY = 1.0f}, {0, 0, kW, kH}, 0.05},
      {"a part of the output, bulged",
       {.zoom = 3.0f, .angleX = -20.0f, .bulge = 0.6f, .bulgeRadius = 0.3f, .blur = 4.0f}, {37, 11, 50, 30}, 0.1},
      {"a part, rows from the bottom", {.zoom = 2.0f, .aimX = -0.4f, .flipped = true}, {150, 70, 42, 38}, 0.1},
  };
  for (const Case& c : cases) {
    const TubeUniforms u = cameraRecord(c.camera, kW, kH);
    const Region r = lensReadRegion(u, c.drawn, kW, kH);
    ASSERT_LE(r.x + r.width, kW) << c.name;
    ASSERT_LE(r.y + r.height, kH) << c.name;
    EXPECT_LE(static_cast<double>(r.width) * r.height, c.share * kW * kH) << c.name;
    int outside = 0;
    for (std::uint32_t y = c.drawn.y; y < c.drawn.y + c.drawn.height; ++y) {
      for (std::uint32_t x = c.drawn.x; x < c.drawn.x + c.drawn.width; ++x) {
        const auto t = lensTexels(u, x, y);
        if (!t) continue;
        const bool inside = (*t)[0] >= static_cast<int>(r.x) && (*t)[1] < static_cast<int>(r.x + r.width) &&
                            (*t)[2] >= static_cast<int>(r.y) && (*t)[3] < static_cast<int>(r.y + r.height);
        outside += inside ? 0 : 1;
      }
    }
    EXPECT_EQ(outside, 0) << c.name;
  }
}

// An empty drawn region also gives the whole output, not an empty one. At zoom 1.01 the camera
// still sees 1 / 1.01² = 98% of the screen.
TEST(DisplayGeometry, TheLensRegionIsTheWholeOutputWhereItCannotSaveMuch) {
  constexpr std::uint32_t kW = 160, kH = 120;
  struct Case {
    const char* name;
    Camera camera;
    Region drawn;
  } cases[] = {
      {"barely zoomed", {.zoom = 1.01f}, {0, 0, kW, kH}},
      {"turned so far that rays miss the screen", {.zoom = 1.2f, .angleX = 85.0f}, {0, 0, kW, kH}},
      {"nothing drawn", {.zoom = 3.0f}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Region r = lensReadRegion(cameraRecord(c.camera, kW, kH), c.drawn, kW, kH);
    EXPECT_EQ(r.x, 0u) << c.name;
    EXPECT_EQ(r.y, 0u) << c.name;
    EXPECT_EQ(r.width, kW) << c.name;
    EXPECT_EQ(r.height, kH) << c.name;
  }
}

// The width follows from the rounded line count: the strip has 40 × 256 / 1080 = 9.5, taken as 9
// lines, and 9 × 1920 / 40 = 432. With a last argument of 0 the least of eight lines holds, and 8
// × 160 / 120 = 10.7 becomes 11.
TEST(DisplayGeometry, GlowGridsScaleWithTheEmissionArea) {
  EXPECT_TRUE(glowGrid(1920, 1080, 1080, 256) == (Size{455, 256}));
  // A strip of the output: at least eight lines, as wide as the strip is.
  EXPECT_TRUE(glowGrid(1920, 40, 1080, 256) == (Size{432, 9}));
  EXPECT_TRUE(glowGrid(160, 120, 120, 0) == (Size{11, 8}));
}

// Odd sizes round up, 161 to 81 to 41, so a side of 1 stays 1 and no level is empty.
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

// The blur must exceed 4 × level: 8 against 4 × 2 builds nothing, 9 does. The pyramid then holds
// level + 1 sizes, each half the one before and rounded up, so 161 goes 81, 41, 21.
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
