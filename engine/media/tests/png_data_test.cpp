#include "orvelune/media/png_data.h"

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

namespace orvelune::media {
namespace {

std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& png, int* width, int* height) {
  OIIO::Filesystem::IOMemReader memory(png.data(), png.size());
  auto input = OIIO::ImageInput::open("picture.png", nullptr, &memory);
  if (!input) return {};
  *width = input->spec().width;
  *height = input->spec().height;
  std::vector<std::uint8_t> pixels(std::size_t(*width) * *height * input->spec().nchannels);
  input->read_image(0, 0, 0, -1, OIIO::TypeDesc::UINT8, pixels.data());
  return pixels;
}

TEST(PngData, KeepsSizeRowOrderAndChannels) {
  // Three by two with padded rows; each pixel different.
  const std::size_t stride = 16;
  std::vector<std::uint8_t> bgra(stride * 2, 0xEE);
  for (std::uint8_t y = 0; y < 2; ++y) {
    for (std::uint8_t x = 0; x < 3; ++x) {
      std::uint8_t* p = bgra.data() + y * stride + x * 4;
      p[0] = std::uint8_t(10 * x);   // blue
      p[1] = std::uint8_t(100 + y);  // green
      p[2] = std::uint8_t(200 + x);  // red
      p[3] = 255;
    }
  }
  for (const ByteOrder order : {ByteOrder::BGRA, ByteOrder::RGBA}) {
    const auto png = encodePng(bgra.data(), 3, 2, stride, order);
    ASSERT_TRUE(png.has_value());
    int width = 0, height = 0;
    const std::vector<std::uint8_t> rgba = decode(*png, &width, &height);
    ASSERT_EQ(width, 3);
    ASSERT_EQ(height, 2);
    ASSERT_EQ(rgba.size(), 24u);
    const std::uint8_t* last = rgba.data() + (1 * 3 + 2) * 4;
    if (order == ByteOrder::BGRA) {
      EXPECT_EQ((std::vector<int>{last[0], last[1], last[2], last[3]}), (std::vector<int>{202, 101, 20, 255}));
    } else {
      EXPECT_EQ((std::vector<int>{last[0], last[1], last[2], last[3]}), (std::vector<int>{20, 101, 202, 255}));
    }
  }
  EXPECT_FALSE(encodePng(bgra.data(), 0, 2, stride, ByteOrder::BGRA).has_value());
  EXPECT_FALSE(encodePng(bgra.data(), 5, 2, stride, ByteOrder::BGRA).has_value()) << "rows shorter than the width";
}

}  // namespace
}  // namespace orvelune::media
