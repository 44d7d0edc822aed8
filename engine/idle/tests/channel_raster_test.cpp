/*
 * Checks what channelRaster draws for a channel number and a name by reading its pixels rather
 * than against stored pictures. inkOf reduces a range of rows to counts and row limits, and the
 * test compares whole rasters by size and content before it looks at single lines. The raster with
 * an empty name shows where the caption ends, and that row then tells where to look for the name.
 */
#include <gtest/gtest.h>

#include "orvelune/idle/channel_raster.h"

namespace orvelune::idle {
namespace {

// Without phosphor greenTop stays UINT32_MAX and greenBottom 0, so the rows mean something only
// when green is above 0.
struct Ink {
  std::uint32_t greenTop = UINT32_MAX;  // first row with phosphor
  std::uint32_t greenBottom = 0;
  std::size_t green = 0;
  std::size_t shadow = 0;
};

Ink inkOf(const RgbaImage& image, std::uint32_t fromRow, std::uint32_t toRow) {
  Ink ink;
  for (std::uint32_t y = fromRow; y < toRow; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.pixels.data() + (std::size_t(y) * image.width + x) * 4;
      if (p[3] == 255 && p[0] == 89 && p[1] == 255 && p[2] == 89) {
        ++ink.green;
        ink.greenTop = std::min(ink.greenTop, y);
        ink.greenBottom = std::max(ink.greenBottom, y);
      }
      if (p[3] == 255 && p[0] == 0 && p[1] == 0 && p[2] == 0) ++ink.shadow;
      if (p[3] == 0) {
        EXPECT_EQ(p[0] | p[1] | p[2], 0) << "transparent pixels are zero";
      }
    }
  }
  return ink;
}

TEST(ChannelRaster, CaptionOverTheNameInCapitals) {
  const auto lower = channelRaster(7, "studio cam");
  const auto upper = channelRaster(7, "STUDIO CAM");
  const auto wide = channelRaster(123, "STUDIO CAM");
  const auto unnamed = channelRaster(7, "");
  for (const auto& raster : {lower, upper, wide, unnamed}) {
    ASSERT_NE(raster, nullptr);
    ASSERT_EQ(raster->pixels.size(), std::size_t(raster->width) * raster->height * 4);
  }
  EXPECT_EQ(lower->pixels, upper->pixels);
  EXPECT_EQ(lower->height, unnamed->height) << "an empty name keeps its line";
  EXPECT_EQ(wide->height, lower->height);
  EXPECT_LT(unnamed->width, lower->width) << "the name is the wider line";

  // Three digits need one more column of the caption font than "CH 07".
  const auto short07 = channelRaster(7, "");
  const auto long123 = channelRaster(123, "");
  EXPECT_GT(long123->width, short07->width);

  // The caption stands above the name; each line has its shadow.
  const Ink caption = inkOf(*unnamed, 0, unnamed->height);
  EXPECT_GT(caption.green, 0u);
  EXPECT_GT(caption.shadow, 0u);
  EXPECT_GE(caption.greenTop, 2u) << "two pixels of margin";
  // The two rasters were found equally high above, so the caption's last green row carries over
  // from the unnamed one.
  const Ink name = inkOf(*lower, caption.greenBottom + 1, lower->height);
  EXPECT_GT(name.green, 0u);
  EXPECT_GT(name.shadow, 0u);
}

}  // namespace
}  // namespace orvelune::idle
