/*
 * Checks which display matrices yield a converter and what the converter then does to pixel
 * buffers. A null converter covers both the identity, where nothing needs turning, and matrices it
 * does not accept. The later tests convert real buffers and check size, chroma planes, colour
 * tags, pixel positions and reuse with a different input.
 */
#include "orvelune/media/upright_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace orvelune::media {
namespace {

// The flips act on the picture after its rotation. {0, 1, 1, 0} sends (x, y) to (y, x), which is
// the clockwise turn (−y, x) mirrored left to right; flipping first would give (−y, −x) instead.
struct Expected {
  Rotation rotation;
  bool flipH, flipV;
};

// Entries may be slightly off: 0.9995 and 0.0004 still count as 1 and 0, while 0.998 is too far
// out and gives no converter. Scaling, shear and NaN are refused too.
TEST(UprightConverter, TransformTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    DisplayTransform t;
    std::optional<Expected> expected;
  } cases[] = {
      {{1, 0, 0, 1}, std::nullopt},
      {{0, 1, -1, 0}, Expected{Rotation::Clockwise90, false, false}},
      {{-1, 0, 0, -1}, Expected{Rotation::Rotate180, false, false}},
      {{0, -1, 1, 0}, Expected{Rotation::CounterClockwise90, false, false}},
      {{-1, 0, 0, 1}, Expected{Rotation::None, true, false}},
      {{1, 0, 0, -1}, Expected{Rotation::None, false, true}},
      {{0, 1, 1, 0}, Expected{Rotation::Clockwise90, true, false}},
      {{0, -1, -1, 0}, Expected{Rotation::CounterClockwise90, true, false}},
      {{0.0004, 0.9995, -1.0003, 0}, Expected{Rotation::Clockwise90, false, false}},
      {{0, 0.998, -1, 0}, std::nullopt},
      {{2, 0, 0, 2}, std::nullopt},
      {{1, 1, 0, 1}, std::nullopt},
      {{nan, 1, -1, 0}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t.a << " " << c.t.b << " " << c.t.c << " " << c.t.d);
    auto converter = OVLUprightConverter::converterForTransform(c.t);
    // Null must agree on both sides before going on, since the checks below dereference the
    // expectation whenever a converter exists.
    ASSERT_EQ(converter != nullptr, c.expected.has_value());
    if (!converter) continue;
    EXPECT_EQ(converter->rotation(), c.expected->rotation);
    EXPECT_EQ(converter->flipsHorizontally(), c.expected->flipH);
    EXPECT_EQ(converter->flipsVertically(), c.expected->flipV);
  }
}

TEST(UprightConverter, PortraitRecordingBecomesTallFrames) {
  auto converter = OVLUprightConverter::converterForTransform({0, 1, -1, 0});
  ASSERT_TRUE(converter && converter->swapsDimensions());
  auto frame = PixelBuffer::create(PixelFormat::YCbCr420Video10, 1920, 1080);
  frame->setColorTags(kRec709Tags);
  auto upright = converter->copyUprightPixelBuffer(*frame);
  ASSERT_NE(upright, nullptr);
  EXPECT_EQ(upright->width(), 1080);
  EXPECT_EQ(upright->height(), 1920);
  // Chroma is halved both ways in 4:2:0, so its plane has to turn with the luma: 1080 × 1920 gives
  // 540 × 960.
  EXPECT_EQ(upright->planeWidth(1), 540);
  EXPECT_EQ(upright->planeHeight(1), 960);
  EXPECT_EQ(upright->format(), PixelFormat::YCbCr420Video10);
  EXPECT_EQ(upright->colorTags(), kRec709Tags);
}

// The display matrix maps a stored pixel centre (x, y) to (a·x + c·y, b·x + d·y)
// on a screen whose y axis points down; the upright copy must hold each
// pixel where that mapping puts it.
TEST(UprightConverter, PixelsLandWhereTheDisplayMatrixPutsThem) {
  const DisplayTransform transforms[] = {{0, 1, -1, 0}, {-1, 0, 0, -1}, {0, -1, 1, 0}, {-1, 0, 0, 1},
                                         {1, 0, 0, -1}, {0, 1, 1, 0},   {0, -1, -1, 0}};
  const int width = 5, height = 3;
  for (const PixelFormat format : {PixelFormat::BGRA8, PixelFormat::RGBA16}) {
    auto input = PixelBuffer::create(format, width, height);
    const int size = bytesPerPixel(format, 0);
    for (int y = 0; y < height; ++y) {
      // Each pixel's bytes hold its own number, 1 to 15, so one byte identifies it later and none
      // equals zero-filled memory.
      for (int x = 0; x < width; ++x) std::memset(input->row(0, y) + x * size, y * width + x + 1, size);
    }
    for (const DisplayTransform& t : transforms) {
      SCOPED_TRACE(testing::Message() << t.a << " " << t.b << " " << t.c << " " << t.d);
      auto converter = OVLUprightConverter::converterForTransform(t);
      auto output = converter->copyUprightPixelBuffer(*input);
      ASSERT_NE(output, nullptr);
      auto mapX = [&](double x, double y) { return t.a * x + t.c * y; };
      auto mapY = [&](double x, double y) { return t.b * x + t.d * y; };
      // Turning about the origin can push the picture to negative coordinates, so the smallest
      // corner is subtracted. For {0, 1, -1, 0} minX is −3: pixel (0, 0) has its centre at (−0.5,
      // 0.5), which becomes (2.5, 0.5) and lands in column 2, row 0.
      const double minX = std::min({mapX(0, 0), mapX(width, 0), mapX(0, height), mapX(width, height)});
      const double minY = std::min({mapY(0, 0), mapY(width, 0), mapY(0, height), mapY(width, height)});
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const int ox = int(std::floor(mapX(x + 0.5, y + 0.5) - minX));
          const int oy = int(std::floor(mapY(x + 0.5, y + 0.5) - minY));
          // Stops before the read below could leave the output buffer.
          ASSERT_LT(ox, output->width());
          ASSERT_LT(oy, output->height());
          EXPECT_EQ(output->row(0, oy)[ox * size], y * width + x + 1) << x << "," << y;
        }
      }
    }
  }
}

// One converter takes two inputs that differ in size and format. The first result is inspected
// after the second conversion, so it must survive the change.
TEST(UprightConverter, RemakesItsPoolWhenTheInputChanges) {
  OVLUprightConverter converter(Rotation::Rotate180, false, false);
  auto small = PixelBuffer::create(PixelFormat::BGRA8, 4, 2);
  auto large = PixelBuffer::create(PixelFormat::RGBA16Float, 6, 4);
  auto first = converter.copyUprightPixelBuffer(*small);
  auto second = converter.copyUprightPixelBuffer(*large);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->width(), 4);
  EXPECT_EQ(second->width(), 6);
  EXPECT_EQ(second->format(), PixelFormat::RGBA16Float);
  EXPECT_FALSE(converter.swapsDimensions());
}

}  // namespace
}  // namespace orvelune::media
