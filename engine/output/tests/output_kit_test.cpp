/*
 * Renders small pictures of known colours through the output kit on a real device and compares the
 * bytes read back. The fixture supplies the device, queue, kit and texture helpers; a test encodes
 * into a command buffer, commits it and waits, since the target holds the result only after
 * completion. Packed UYVY is checked both byte by byte and through ffmpeg, which must therefore be
 * on the path.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "kit_fixture.h"

namespace orvelune::output::testing {
namespace {

// The field order is the byte order of a BGRA8Unorm pixel, because draw copies the texture bytes
// straight into an array of these.
struct Bgra {
  std::uint8_t b, g, r, a;
  bool operator==(const Bgra&) const = default;
};

// Column k of the picture has red 10 × k, green 255 − 10 × k, blue 128.
std::vector<float> columnPicture(std::uint32_t width, std::uint32_t height) {
  std::vector<float> rgba;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      rgba.insert(rgba.end(), {10.0f * x / 255, (255.0f - 10.0f * x) / 255, 128.0f / 255, 1});
    }
  }
  return rgba;
}

// The 8-bit form of columnPicture's colours: column 3 is red 30, green 225. k must stay at 25 or
// below, or 10 × k no longer fits a byte.
Bgra columnColour(std::uint32_t k) {
  return {128, std::uint8_t(255 - 10 * k), std::uint8_t(10 * k), 255};
}

std::vector<Bgra> draw(KitTest& t, gpu::TextureHandle picture, std::uint32_t width, std::uint32_t height,
                       OVLOutputFit fit) {
  gpu::TextureHandle target = t.make(gpu::PixelFormat::BGRA8Unorm, width, height,
                                     gpu::kTextureUsageShaderRead | gpu::kTextureUsageRenderTarget);
  gpu::CommandBuffer cb = t.queue->commandBuffer();
  t.kit->encodePictureIntoBGRA(picture, target, fit, cb);
  cb.commit();
  cb.waitUntilCompleted();
  // EXPECT rather than ASSERT, because the fatal form can only be used in a function returning
  // void.
  EXPECT_EQ(cb.status(), gpu::CommandBufferStatus::Completed) << cb.error();
  const auto raw = t.bytes(target);
  std::vector<Bgra> out(std::size_t(width) * height);
  // The copy length comes from the readback, so those bytes must be tightly packed rows of width ×
  // 4; row padding would run past the end of out.
  std::memcpy(out.data(), raw.data(), raw.size());
  return out;
}

// One step of slack per colour channel allows for rounding to 8 bits; alpha must match exactly.
bool near(Bgra a, Bgra b) {
  return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1 && a.a == b.a;
}

using OutputKit = KitTest;

TEST_F(OutputKit, NeedsThePackingKernel) {
  // An empty shader library has no packing kernel, so create must return nothing instead of a kit
  // that fails later.
  EXPECT_FALSE(OVLOutputKit::create(device, present, gpu::ShaderLibrary{}));
  EXPECT_EQ(kit->presentPipeline(), present);
  EXPECT_TRUE(kit->packUYVYPipeline());
}

TEST_F(OutputKit, FitDrawsBlackBandsAroundThePicture) {
  // 8 × 4 into 8 × 8: bands of two rows above and below, one picture pixel
  // per target pixel in between.
  const auto out = draw(*this, picture(8, 4, columnPicture(8, 4)), 8, 8, OVLOutputFit::fit);
  for (std::uint32_t y = 0; y < 8; ++y) {
    for (std::uint32_t x = 0; x < 8; ++x) {
      // The picture is twice as wide as the target's aspect, so it covers half of the 8 rows: 2 to
      // 5.
      const Bgra want = y < 2 || y >= 6 ? Bgra{0, 0, 0, 255} : columnColour(x);
      EXPECT_TRUE(near(out[y * 8 + x], want)) << x << "," << y;
    }
  }
}

// Aspect 2 into aspect 1 shows half of the width, starting at a quarter: 0.25 × 8 = column 2. The
// 4 visible columns meet 4 target pixels, so colours compare one to one.
TEST_F(OutputKit, FillCropsEquallyOnBothSides) {
  // 8 × 4 into 4 × 4: columns 2 to 5 of the picture, no bands.
  const auto out = draw(*this, picture(8, 4, columnPicture(8, 4)), 4, 4, OVLOutputFit::fill);
  for (std::uint32_t y = 0; y < 4; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x) EXPECT_TRUE(near(out[y * 4 + x], columnColour(x + 2))) << x << "," << y;
  }
}

TEST_F(OutputKit, StretchCoversTheTarget) {
  // 8 × 4 into 4 × 8: every target pixel shows the picture, none is black.
  const auto out = draw(*this, picture(8, 4, columnPicture(8, 4)), 4, 8, OVLOutputFit::stretch);
  // Blue is 128 in every column, so it survives whatever filtering squeezes 8 columns into 4,
  // whereas a black band would give 0. Red and green would depend on the filter.
  for (const Bgra& p : out) EXPECT_EQ(p.b, 128);
}

// Decodes UYVY bytes with ffmpeg into RGB24.
std::vector<std::uint8_t> decodeUyvy(const std::vector<std::uint8_t>& uyvy, int width, int height) {
  const auto folder = gpu::testing::temporaryFolder("uyvy");
  const auto in = folder / "picture.uyvy";
  const auto out = folder / "picture.rgb";
  // The temporary stream closes at the end of this statement, so the file is complete before
  // ffmpeg opens it.
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(uyvy.data()), std::streamsize(uyvy.size()));
  // Raw video has no header, so size and pixel format must be spelled out, as must the BT.709
  // matrix and video range; other settings would shift the decoded colours.
  const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt uyvy422 -s " + std::to_string(width) + "x" +
                              std::to_string(height) + " -i '" + in.string() +
                              "' -vf scale=in_color_matrix=bt709:in_range=tv:out_range=pc -f rawvideo -pix_fmt rgb24 '" +
                              out.string() + "'";
  // A failed run gives an empty result, which the caller's size check turns into a test failure.
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream file(out, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

TEST_F(OutputKit, PackedUyvyDecodesToThePicture) {
  // Four flat quadrants; the packed picture is 2 pixels a texel.
  const std::uint32_t w = 16, h = 8;
  const float colours[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, 0.5f, 0.5f}};
  std::vector<float> rgba;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      // The row half adds 2 and the column half adds 1: pixel (12, 6) gets 2 + 1 = 3, the grey.
      const float* c = colours[(y >= h / 2) * 2 + (x >= w / 2)];
      rgba.insert(rgba.end(), {c[0], c[1], c[2], 1});
    }
  }
  // One RGBA8 texel carries U, Y0, V, Y1 for two pixels, hence 8 texels for 16 pixels.
  gpu::TextureHandle packed = make(gpu::PixelFormat::RGBA8Unorm, w / 2, h, gpu::kTextureUsageShaderRead | gpu::kTextureUsageShaderWrite);
  gpu::CommandBuffer cb = queue->commandBuffer();
  kit->encodePictureIntoUYVY(picture(w, h, rgba), packed, w, h, cb);
  cb.commit();
  cb.waitUntilCompleted();
  ASSERT_EQ(cb.status(), gpu::CommandBufferStatus::Completed) << cb.error();

  const auto rgb = decodeUyvy(bytes(packed), w, h);
  ASSERT_EQ(rgb.size(), std::size_t(w) * h * 3);
  // Away from the quadrant edges, where chroma of a pair is shared.
  for (std::uint32_t y : {1u, 6u}) {
    for (std::uint32_t x : {2u, 3u, 12u, 13u}) {
      const float* c = colours[(y >= h / 2) * 2 + (x >= w / 2)];
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(rgb[(y * w + x) * 3 + k], c[k] * 255, 4) << x << "," << y << " channel " << k;
      }
    }
  }
}

TEST_F(OutputKit, OddWidthPacksHalfTheWidthAndBarsAreBlack) {
  // A square picture into 7 × 4: 3 texels a row, every one written; the
  // picture sits in the middle with black (Y 16, chroma 128) bars.
  const std::uint32_t w = 7, h = 4;
  gpu::TextureHandle packed = make(gpu::PixelFormat::RGBA8Unorm, w / 2, h, gpu::kTextureUsageShaderRead | gpu::kTextureUsageShaderWrite);
  // Starting from zeros exposes a texel the kernel skips: its luma would read 0, not 16 or 235.
  // The checks below touch all three texels of a row.
  std::vector<std::uint8_t> zeros(std::size_t(w / 2) * h * 4, 0);
  ASSERT_TRUE(device->replaceRegion(packed, zeros.data(), (w / 2) * 4).ok());
  std::vector<float> white(4 * 4 * 4, 1.0f);
  gpu::CommandBuffer cb = queue->commandBuffer();
  kit->encodePictureIntoUYVY(picture(4, 4, white), packed, w, h, cb);
  cb.commit();
  cb.waitUntilCompleted();
  ASSERT_EQ(cb.status(), gpu::CommandBufferStatus::Completed) << cb.error();
  const auto out = bytes(packed);
  for (std::uint32_t y = 0; y < h; ++y) {
    // 3 texels of 4 bytes make a 12-byte row. Pixel 4 is the first of texel 2, so its luma is at 2
    // × 4 + 1 = 9.
    const std::uint8_t* row = &out[y * 12];
    EXPECT_EQ(row[1], 16) << "left bar, row " << y;   // Y0 of pixel 0
    EXPECT_EQ(row[0], 128);                          // U
    EXPECT_EQ(row[7], 235) << "picture, row " << y;  // Y1 of pixel 3
    EXPECT_EQ(row[9], 235);                          // Y0 of pixel 4
  }
}

}  // namespace
}  // namespace orvelune::output::testing
