/*
 * Checks how OVLTextureCache turns pixel buffers into GPU textures. BGRA and RGBA buffers are
 * uploaded byte for byte, while 10-bit YCbCr is converted to RGBA half floats, waited for unless
 * the cache was given a command queue. A frame owns its texture and keeps the cache alive;
 * dropping the frame sends the texture back for reuse. That return can finish a little later, so
 * the tests poll for the counts they expect.
 */
#include "orvelune/media/texture_cache.h"

#include <gtest/gtest.h>

#include <vector>

#include "gpu_test_support.h"
#include "orvelune/testing/eventually.h"
#include "shared_device.h"

namespace orvelune::media {
namespace {

using gpu::testing::GpuTest;
using TextureCacheTest = GpuTest;
using test_support::eventually;

// A uniform x420 picture of the given 10-bit codes.
PixelBufferRef x420(int width, int height, int y, int cb, int cr) {
  auto buffer = PixelBuffer::create(PixelFormat::YCbCr420Video10, width, height);
  for (int row = 0; row < buffer->planeHeight(0); ++row) {
    auto* luma = reinterpret_cast<std::uint16_t*>(buffer->row(0, row));
    // The 10-bit code sits in the upper bits of a 16-bit sample: 940 is stored as 60160.
    for (int x = 0; x < width; ++x) luma[x] = std::uint16_t(y << 6);
  }
  for (int row = 0; row < buffer->planeHeight(1); ++row) {
    auto* chroma = reinterpret_cast<std::uint16_t*>(buffer->row(1, row));
    // The plane's width counts Cb and Cr pairs, so a row holds twice as many samples.
    for (int x = 0; x < buffer->planeWidth(1); ++x) {
      chroma[2 * x] = std::uint16_t(cb << 6);
      chroma[2 * x + 1] = std::uint16_t(cr << 6);
    }
  }
  return buffer;
}

// Reads the texture back as tightly packed rows, four halves or 8 bytes per pixel, and widens them
// to floats.
std::vector<float> readRGBA16F(gpu::Device& device, gpu::TextureHandle texture) {
  const auto info = device.textureInfo(texture);
  std::vector<std::uint16_t> halves(std::size_t(info->width) * info->height * 4);
  EXPECT_TRUE(device.getBytes(texture, halves.data(), info->width * 8).ok());
  std::vector<float> values;
  for (std::uint16_t half : halves) values.push_back(test::halfToFloat(half));
  return values;
}

TEST_F(TextureCacheTest, UploadsTheDirectFormatsUnchanged) {
  auto cache = OVLTextureCache::create(device);
  ASSERT_NE(cache, nullptr);
  const struct {
    PixelFormat format;
    gpu::PixelFormat texture;
  } cases[] = {
      {PixelFormat::BGRA8, gpu::PixelFormat::BGRA8Unorm},
      {PixelFormat::RGBA16Float, gpu::PixelFormat::RGBA16Float},
      {PixelFormat::RGBA16, gpu::PixelFormat::RGBA16Unorm},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::uint32_t(c.format));
    auto buffer = PixelBuffer::create(c.format, 3, 2);
    const int pixel = bytesPerPixel(c.format, 0);
    std::vector<std::uint8_t> expected;
    for (int y = 0; y < 2; ++y) {
      for (int i = 0; i < 3 * pixel; ++i) {
        // Bytes differ along a row and between rows, so a shifted or swapped row shows. The
        // largest is 17 + 23 = 40, which keeps the half floats finite.
        buffer->row(0, y)[i] = std::uint8_t(17 * y + i);
        expected.push_back(std::uint8_t(17 * y + i));
      }
    }
    // The second argument is the texture usage, read back below as the same 5.
    auto frame = cache->frameForPixelBuffer(buffer, 5);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->pixelBuffer(), buffer);
    // Zero until setCaptureTime is called.
    EXPECT_EQ(frame->captureTime(), 0);
    const auto info = device->textureInfo(frame->texture());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format, c.texture);
    EXPECT_EQ(info->width, 3u);
    EXPECT_EQ(info->usage, 5u);
    std::vector<std::uint8_t> actual(expected.size());
    ASSERT_TRUE(device->getBytes(frame->texture(), actual.data(), 3 * pixel).ok());
    EXPECT_EQ(actual, expected);
  }
  // Other layouts cannot even be allocated (see the pixel buffer tests);
  // nothing gives nothing.
  EXPECT_EQ(cache->frameForPixelBuffer(nullptr, 1), nullptr);
}

TEST_F(TextureCacheTest, DecodesVideoRangeRec709) {
  auto cache = OVLTextureCache::create(device);
  ASSERT_NE(cache, nullptr);
  // Codes from RGB: Y' = 64 + 876·Y, Cb/Cr = 512 + 896·(B′−Y′)/1.8556, (R′−Y′)/1.5748.
  const struct {
    const char* name;
    int y, cb, cr;
    float r, g, b;
  } cases[] = {
      {"white", 940, 512, 512, 1, 1, 1},
      {"black", 64, 512, 512, 0, 0, 0},
      {"grey", 502, 512, 512, 0.5f, 0.5f, 0.5f},
      {"red", 250, 409, 960, 1, 0, 0},
      {"green", 691, 167, 105, 0, 1, 0},
      {"blue", 127, 960, 471, 0, 0, 1},
      {"super-white clipped", 1019, 512, 512, 1, 1, 1},
  };
  // Grey: (502 − 64) / 876 = 0.5. Red: Y' is 64 + 876 × 0.2126, about 250, and Cr is 512 + 896 ×
  // 0.7874 / 1.5748 = 960. Code 1019 would give 1.09 and has to be clipped to 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto frame = cache->frameForPixelBuffer(x420(6, 4, c.y, c.cb, c.cr), 1);
    ASSERT_NE(frame, nullptr);
    const auto info = device->textureInfo(frame->texture());
    EXPECT_EQ(info->format, gpu::PixelFormat::RGBA16Float);
    EXPECT_EQ(info->usage, 3u);  // shader write added
    const auto values = readRGBA16F(*device, frame->texture());
    for (std::size_t i = 0; i < values.size(); i += 4) {
      // The codes are rounded to whole numbers, and one luma step is already 1 / 876, about
      // 0.0011, so exact colours can't be expected.
      EXPECT_NEAR(values[i], c.r, 0.004);
      EXPECT_NEAR(values[i + 1], c.g, 0.004);
      EXPECT_NEAR(values[i + 2], c.b, 0.004);
      // The source has no alpha, so the conversion must write exactly 1.
      EXPECT_EQ(values[i + 3], 1.0f);
    }
  }
}

TEST_F(TextureCacheTest, KeepsTheLastThreeReturnedConversions) {
  auto cache = OVLTextureCache::create(device);
  std::vector<std::shared_ptr<OVLFrame>> frames;
  std::vector<gpu::TextureHandle> textures;
  // The frames are held together, so no texture can be reused and four are made, one more than the
  // cache keeps.
  for (int i = 0; i < 4; ++i) {
    frames.push_back(cache->frameForPixelBuffer(x420(8, 8, 500, 512, 512), 1));
    ASSERT_NE(frames.back(), nullptr);
    textures.push_back(frames.back()->texture());
  }
  EXPECT_EQ(cache->idleConversionCount(), 0u);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    frames[i].reset();
    // Waiting after each release fixes the order in which the textures arrive, which the next
    // check relies on. The count goes 1, 2, 3 and stays at 3.
    ASSERT_TRUE(eventually([&] { return cache->idleConversionCount() == std::min<std::size_t>(i + 1, 3); }));
  }
  EXPECT_EQ(cache->idleConversions(), (std::vector<gpu::TextureHandle>{textures[1], textures[2], textures[3]}));
  EXPECT_FALSE(device->textureInfo(textures[0]).has_value());  // the first one returned was dropped

  // The same size again takes an idle texture.
  auto again = cache->frameForPixelBuffer(x420(8, 8, 500, 512, 512), 1);
  // The texture that has been idle longest is taken first.
  EXPECT_EQ(again->texture(), textures[1]);
  EXPECT_EQ(cache->idleConversionCount(), 2u);
  // Another size (or usage) empties the pool and makes a new texture.
  auto larger = cache->frameForPixelBuffer(x420(10, 8, 500, 512, 512), 1);
  ASSERT_NE(larger, nullptr);
  EXPECT_EQ(cache->idleConversionCount(), 0u);
  EXPECT_FALSE(device->textureInfo(textures[2]).has_value());
  EXPECT_FALSE(device->textureInfo(textures[3]).has_value());
}

TEST_F(TextureCacheTest, ConvertsOnTheConsumerQueueWithoutWaiting) {
  auto queue = device->newCommandQueue("consumer");
  auto cache = OVLTextureCache::create(device, queue);
  // Giving the cache a queue is what makes its conversions asynchronous.
  ASSERT_TRUE(cache && cache->asynchronousDecode());
  auto frame = cache->frameForPixelBuffer(x420(4, 4, 940, 512, 512), 1);
  ASSERT_NE(frame, nullptr);
  // Work committed later on the same queue sees the finished conversion.
  gpu::CommandBuffer after = queue->commandBuffer();
  // An empty command buffer is enough: once it has completed, the conversion committed earlier on
  // this queue has too, and the texture can be read.
  after.commit();
  after.waitUntilCompleted();
  EXPECT_NEAR(readRGBA16F(*device, frame->texture())[0], 1.0f, 0.004);
}

#ifdef ORVELUNE_QA_HOOKS
TEST_F(TextureCacheTest, AFailedConversionGivesNothingOnlyWhenWaitedFor) {
  auto waited = OVLTextureCache::create(device);
  waited->failConversionsForTesting(true);
  // Without a queue the call waits for the conversion, so it can see the failure and return null.
  EXPECT_EQ(waited->frameForPixelBuffer(x420(4, 4, 500, 512, 512), 1), nullptr);
  EXPECT_TRUE(eventually([&] { return waited->idleConversionCount() == 1; }));  // the texture went back
  waited->failConversionsForTesting(false);
  EXPECT_NE(waited->frameForPixelBuffer(x420(4, 4, 500, 512, 512), 1), nullptr);  // still usable

  auto queue = device->newCommandQueue("consumer");
  auto asynchronous = OVLTextureCache::create(device, queue);
  asynchronous->failConversionsForTesting(true);
  // Here the call returns before the outcome is known, so the caller gets a frame even though its
  // conversion will fail.
  EXPECT_NE(asynchronous->frameForPixelBuffer(x420(4, 4, 500, 512, 512), 1), nullptr);
  // Its textures go when the conversion completes: let that happen inside
  // this test, not during the next one on the shared device.
  gpu::CommandBuffer after = queue->commandBuffer();
  after.commit();
  after.waitUntilCompleted();
}
#endif

// Textures and buffers are counted on a device of their own: on the shared
// one, those of earlier tests still being let go by their command buffers
// move the count.
std::shared_ptr<gpu::Device> ownDevice(const char* folder) {
  Status status;
  gpu::DeviceOptions options;
  // A pipeline cache folder of its own keeps this device apart from the shared one.
  options.pipelineCacheDirectory = gpu::testing::temporaryFolder(folder);
  auto device = gpu::Device::createSystemDefault(status, options);
  EXPECT_NE(device, nullptr) << status.message;
  return device;
}

TEST_F(TextureCacheTest, FramesKeepTheCacheAndTheirTexturesAlive) {
  auto own = ownDevice("own-device");
  ASSERT_NE(own, nullptr);
  std::shared_ptr<OVLFrame> frame;
  {
    auto cache = OVLTextureCache::create(own);
    // The cache's last named reference ends with this block; from here on the frame alone keeps it
    // alive.
    frame = cache->frameForPixelBuffer(x420(4, 4, 500, 512, 512), 1);
  }
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(own->textureInfo(frame->texture()).has_value());
  frame->setCaptureTime(12.5);
  EXPECT_EQ(frame->captureTime(), 12.5);
  // Dropping the frame releases the cache as well, so the device's texture count must reach zero.
  frame.reset();
  EXPECT_TRUE(eventually([&] { return own->liveTextureCount() == 0; }));
  EXPECT_EQ(own->validationMessageCount(), 0u);
}

TEST_F(TextureCacheTest, SteadyUploadsMakeNoNewMemoryUntilFlushed) {
  auto own = ownDevice("upload-device");
  ASSERT_NE(own, nullptr);
  auto cache = OVLTextureCache::create(own);
  // The state between rounds: three textures, being the idle result and two planes, and two
  // staging buffers. All three counts have to match in the same poll.
  auto settled = [&] {
    return eventually([&] {
      return cache->idleConversionCount() == 1 && own->liveBufferCount() == 2 && own->liveTextureCount() == 3;
    });
  };
  // Each conversion is waited for; its result, two planes and two staging
  // buffers go back to the cache once the frame is let go.
  for (int round = 0; round < 3; ++round) {
    // The same totals after three rounds show that later rounds reuse what the first one made.
    SCOPED_TRACE(round);
    auto frame = cache->frameForPixelBuffer(x420(8, 8, 500, 512, 512), 1);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(own->liveTextureCount(), 3u);
    frame.reset();
    ASSERT_TRUE(settled());
  }
  // A direct upload reuses its texture the same way.
  auto bgra = PixelBuffer::create(PixelFormat::BGRA8, 8, 8);
  gpu::TextureHandle first;
  {
    auto frame = cache->frameForPixelBuffer(bgra, 1);
    ASSERT_NE(frame, nullptr);
    // Only the handle is kept; the frame ends with the block, which frees its texture for the next
    // upload.
    first = frame->texture();
  }
  auto again = cache->frameForPixelBuffer(bgra, 1);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->texture(), first);
  // Let go before the flush, so that no frame still uses the upload texture.
  again.reset();

  // Flushing drops the staging buffers, the plane textures and the direct upload's texture.
  cache->flush();
  EXPECT_EQ(own->liveBufferCount(), 0u);
  EXPECT_EQ(own->liveTextureCount(), 1u);  // the idle conversion stays
  cache.reset();
  EXPECT_TRUE(eventually([&] { return own->liveTextureCount() == 0; }));
  EXPECT_EQ(own->validationMessageCount(), 0u);
}

}  // namespace
}  // namespace orvelune::media
