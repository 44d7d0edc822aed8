/*
 * Checks the detail and colourfulness that are measured from raw RGBA bytes. Small synthetic
 * pictures are built pixel by pixel and handed over with their size, and a measurement comes back
 * only if size and byte count are acceptable. Flat, single-coloured and striped pictures each pin
 * down one property of the result.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ov_model/model/reference_texture.h"

namespace ov_model {
namespace {

// Lays the pixels out row by row, four bytes each, without padding. The pixel argument is a plain
// function pointer, so a lambda passed here can't capture anything.
std::vector<std::uint8_t> picture(std::uint32_t width, std::uint32_t height,
                                  std::array<std::uint8_t, 4> (*pixel)(std::uint32_t, std::uint32_t)) {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const auto p = pixel(x, y);
      bytes.insert(bytes.end(), p.begin(), p.end());
    }
  return bytes;
}

TEST(ReferenceTexture, RefusesTinyPicturesAndWrongByteCounts) {
  // The 40 bytes are the right count for 2 by 5, so it is the width that gets this picture
  // refused.
  const std::vector<std::uint8_t> small(2 * 5 * 4, 0);
  EXPECT_FALSE(ReferenceTexture::measure_rgba(small, 2, 5));
  const std::vector<std::uint8_t> short_by_one(4 * 4 * 4 - 1, 0);
  EXPECT_FALSE(ReferenceTexture::measure_rgba(short_by_one, 4, 4));
  // These sides need nearly 2^66 bytes, more than 64 bits can hold, so a wrapped product must not
  // be taken for a valid count.
  EXPECT_FALSE(ReferenceTexture::measure_rgba({}, 0xFFFFFFFF, 0xFFFFFFFF));
}

TEST(ReferenceTexture, FlatPicturesHaveNoDetailAndRedIsFullyColourful) {
  const auto grey = picture(8, 6, [](std::uint32_t, std::uint32_t) { return std::array<std::uint8_t, 4>{90, 90, 90, 255}; });
  const auto flat = ReferenceTexture::measure_rgba(grey, 8, 6);
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->horizontal_detail, 0);
  EXPECT_EQ(flat->vertical_detail, 0);
  EXPECT_EQ(flat->fine_detail, 0);
  EXPECT_EQ(flat->colourfulness, 0);

  const auto red = picture(5, 5, [](std::uint32_t, std::uint32_t) { return std::array<std::uint8_t, 4>{255, 0, 0, 255}; });
  const auto measured = ReferenceTexture::measure_rgba(red, 5, 5);
  ASSERT_TRUE(measured);
  EXPECT_DOUBLE_EQ(measured->colourfulness, 1);
  EXPECT_EQ(measured->fine_detail, 0);
}

TEST(ReferenceTexture, DetailIsIndependentOfContrastAndAlpha) {
  // Vertical stripes two pixels wide: detail across, none down.
  const auto strong = picture(9, 7, [](std::uint32_t x, std::uint32_t) {
    // Both pictures swing around 120, by 80 here and by 40 in the weak one. Equal results mean
    // that the detail is measured relative to the contrast.
    const std::uint8_t v = x % 4 < 2 ? 200 : 40;
    return std::array<std::uint8_t, 4>{v, v, v, 255};
  });
  const auto weak = picture(9, 7, [](std::uint32_t x, std::uint32_t y) {
    const std::uint8_t v = x % 4 < 2 ? 160 : 80;  // half the difference around the same mean
    // Alpha climbs from 0 to 180 down the rows; if it were measured, the fine detail of the two
    // pictures would differ.
    return std::array<std::uint8_t, 4>{v, v, v, static_cast<std::uint8_t>(y * 30)};
  });
  const auto a = ReferenceTexture::measure_rgba(strong, 9, 7);
  const auto b = ReferenceTexture::measure_rgba(weak, 9, 7);
  ASSERT_TRUE(a && b);
  EXPECT_GT(a->horizontal_detail, 0);
  EXPECT_GT(a->fine_detail, 0);
  EXPECT_EQ(a->vertical_detail, 0);
  EXPECT_NEAR(a->horizontal_detail, b->horizontal_detail, 1e-9);
  EXPECT_NEAR(a->fine_detail, b->fine_detail, 1e-9);
}

}  // namespace
}  // namespace ov_model
