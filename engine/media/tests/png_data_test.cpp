/*
 * Checks encodePng and decodePng against OpenImageIO, so that neither function is tested only by
 * the other. Pixels given to encodePng are read back with decode, and files made with
 * encodeWithImageIo are given to decodePng. The expected values cover row padding, channel order
 * and the multiplication of colour by alpha.
 */
#include "orvelune/media/png_data.h"

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <array>

namespace orvelune::media {
namespace {

// Returns the samples with the file's own channel count and no row padding. If the data can't be
// opened the result is empty and width and height keep the caller's values.
std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& png, int* width, int* height) {
  // Declared before the input, so it is destroyed after it; the input reads through this object.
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
  // Three pixels take 12 of the 16 bytes, so each row ends in 4 bytes of 0xEE that would show up
  // in the picture if the stride were ignored.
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
  // The same bytes are encoded under both orders, so the first and third channels trade places in
  // the result.
  for (const ByteOrder order : {ByteOrder::BGRA, ByteOrder::RGBA}) {
    const auto png = encodePng(bgra.data(), 3, 2, stride, order);
    ASSERT_TRUE(png.has_value());
    int width = 0, height = 0;
    const std::vector<std::uint8_t> rgba = decode(*png, &width, &height);
    ASSERT_EQ(width, 3);
    ASSERT_EQ(height, 2);
    ASSERT_EQ(rgba.size(), 24u);
    // The pixel at x 2, y 1 starts at byte 20. It was written as 20, 101, 202, 255, which read as
    // BGRA comes back as red 202, green 101, blue 20.
    const std::uint8_t* last = rgba.data() + (1 * 3 + 2) * 4;
    if (order == ByteOrder::BGRA) {
      EXPECT_EQ((std::vector<int>{last[0], last[1], last[2], last[3]}), (std::vector<int>{202, 101, 20, 255}));
    } else {
      EXPECT_EQ((std::vector<int>{last[0], last[1], last[2], last[3]}), (std::vector<int>{20, 101, 202, 255}));
    }
  }
  EXPECT_FALSE(encodePng(bgra.data(), 0, 2, stride, ByteOrder::BGRA).has_value());
  // Five pixels need 20 bytes, but the stride is 16.
  EXPECT_FALSE(encodePng(bgra.data(), 5, 2, stride, ByteOrder::BGRA).has_value()) << "rows shorter than the width";
}

std::vector<std::uint8_t> encodeWithImageIo(int channels, OIIO::TypeDesc type, const void* samples) {
  std::vector<unsigned char> file;
  OIIO::Filesystem::IOVecOutput memory(file);
  auto output = OIIO::ImageOutput::create("picture.png", &memory);
  OIIO::ImageSpec spec(2, 1, channels, type);
  // Says the samples are not multiplied by alpha. Without it OpenImageIO takes them as
  // premultiplied and divides by alpha when writing a PNG.
  spec.attribute("oiio:UnassociatedAlpha", 1);
  // Closing is part of the condition because the file is complete only after it. A failure at any
  // step gives an empty vector.
  if (!output || !output->open("picture.png", spec) || !output->write_image(type, samples) || !output->close()) {
    return {};
  }
  return file;
}

TEST(PngData, DecodesEveryLayoutAsPremultipliedBgra) {
  const std::uint8_t grey[] = {0, 200};
  // 32896 is 128 × 257, so it becomes alpha 128 in 8 bits, and full grey times that alpha is 128
  // too. The second pixel has alpha 0, which must wipe out its grey.
  const std::uint16_t greyAlpha16[] = {65535, 32896, 0x3333, 0};
  const std::uint8_t rgb[] = {10, 20, 30, 40, 50, 60};
  // The second pixel's alpha is 51 of 255, one fifth, so 200, 100, 50 become 40, 20, 10, stored as
  // 10, 20, 40, 51.
  const std::uint8_t rgba[] = {200, 100, 50, 255, 200, 100, 50, 51};
  const struct {
    const char* name;
    int channels;
    OIIO::TypeDesc type;
    const void* samples;
    std::array<int, 8> bgra;  // two pixels
  } cases[] = {
      {"grey", 1, OIIO::TypeDesc::UINT8, grey, {0, 0, 0, 255, 200, 200, 200, 255}},
      {"16-bit grey and alpha", 2, OIIO::TypeDesc::UINT16, greyAlpha16, {128, 128, 128, 128, 0, 0, 0, 0}},
      {"rgb", 3, OIIO::TypeDesc::UINT8, rgb, {30, 20, 10, 255, 60, 50, 40, 255}},
      {"rgba", 4, OIIO::TypeDesc::UINT8, rgba, {50, 100, 200, 255, 10, 20, 40, 51}},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> png = encodeWithImageIo(c.channels, c.type, c.samples);
    ASSERT_FALSE(png.empty()) << c.name;
    const PixelBufferRef picture = decodePng(png.data(), png.size());
    ASSERT_TRUE(picture) << c.name;
    ASSERT_EQ(picture->width(), 2) << c.name;
    ASSERT_EQ(picture->height(), 1) << c.name;
    const std::uint8_t* row = picture->row(0, 0);
    EXPECT_EQ(std::vector<int>(row, row + 8), std::vector<int>(c.bgra.begin(), c.bgra.end())) << c.name;
    // Cut short, the same bytes are no picture.
    EXPECT_FALSE(decodePng(png.data(), png.size() - 20)) << c.name;
  }
  const std::uint8_t notPng[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_FALSE(decodePng(notPng, sizeof notPng));
}

}  // namespace
}  // namespace orvelune::media
