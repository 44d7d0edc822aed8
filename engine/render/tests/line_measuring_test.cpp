// Scan lines measured in GPU pictures: a texture through a cached read-back
// that never waits, a buffer image at once; pictures the detector cannot
// read give nothing without GPU work.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "shared_engine.h"

namespace orvelune::gpu {
namespace {

// Draws rows that repeat every four lines and asks the engine's measureLines to find that period
// again. The fixture makes the pictures as textures or as buffers and keeps their handles until
// TearDown. The tests read the live buffer count around the calls, because a read-back shows up
// there as one more buffer until its command buffer has completed. A texture's answer therefore
// needs a first frame committed and waited for before a second one asks.
constexpr std::uint32_t kPeriod = 4;

// Bright lines on black, one row of every four dark.
float lineLevel(std::uint32_t y) { return y % kPeriod == kPeriod - 1 ? 0.05f : 0.9f; }

class LineMeasuring : public testing::EngineTest {
 protected:
  // An 8-bit BGRA picture of scan lines.
  TextureHandle lines(std::uint32_t width, std::uint32_t height, PixelFormat format) {
    Status status;
    const TextureHandle t = device->newTexture(
        {format, width, height, kTextureUsageShaderRead, StorageMode::Private, "lines"}, &status);
    EXPECT_TRUE(t) << status.message;
    made_.push_back(t);
    if (format == PixelFormat::BGRA8Unorm) {
      std::vector<std::uint8_t> bytes(std::size_t{width} * height * 4, 255);
      for (std::uint32_t y = 0; y < height; ++y) {
        const auto v = static_cast<std::uint8_t>(lineLevel(y) * 255);
        // Three of the four bytes take the level and the fourth keeps 255 as alpha: a bright row
        // holds 0.9 * 255 = 229 after truncation, a dark one 12.
        for (std::uint32_t x = 0; x < width; ++x) std::memset(&bytes[(y * width + x) * 4], v, 3);
      }
      EXPECT_FALSE(device->replaceRegion(t, bytes.data(), width * 4u).failed);
    }
    return t;
  }

  GpuImage bufferLines(std::uint32_t width, std::uint32_t height, std::uint8_t layout,
                       std::uint64_t stride) {
    const BufferHandle b = device->newBuffer(stride * height);
    buffers_.push_back(b);
    auto* bytes = static_cast<std::uint8_t*>(device->contents(b));
    for (std::uint32_t y = 0; y < height; ++y) {
      // Floats are written whatever the layout says. The row ends at the stride and not at the
      // width, so padding is filled too, and a stride too short for the width still stays inside
      // the buffer.
      auto* row = reinterpret_cast<float*>(bytes + stride * y);
      for (std::uint32_t i = 0; i < stride / 4; ++i) row[i] = (i % 4 == 3) ? 1.0f : lineLevel(y);
    }
    GpuImage image;
    image.kind = GpuImage::kBuffer;
    image.handle = b;
    image.width = width;
    image.height = height;
    image.bytesPerRow = stride;
    image.layout = layout;
    return image;
  }

  void TearDown() override {
    // The handles go back before the base class tears down, since releasing them still needs the
    // device.
    for (TextureHandle t : made_) device->release(t);
    for (BufferHandle b : buffers_) device->release(b);
    EngineTest::TearDown();
  }

  std::vector<TextureHandle> made_;
  std::vector<BufferHandle> buffers_;
};

TEST_F(LineMeasuring, ATextureIsMeasuredBehindTheFrameAndCached) {
  GpuImage picture;
  picture.handle = lines(72, 600, PixelFormat::BGRA8Unorm);

  // Twice in one frame at a new size: nothing yet, and one read-back.
  const std::size_t buffersBefore = device->liveBufferCount();
  CommandBuffer first = queue->commandBuffer();
  EXPECT_FALSE(engine->measureLines(picture, first));
  EXPECT_FALSE(engine->measureLines(picture, first));
  EXPECT_EQ(device->liveBufferCount(), buffersBefore + 1);
  first.commit();
  first.waitUntilCompleted();
  EXPECT_EQ(device->liveBufferCount(), buffersBefore);

  // A frame later the measurement is there, without another read-back.
  CommandBuffer second = queue->commandBuffer();
  const auto measured = engine->measureLines(picture, second);
  EXPECT_EQ(device->liveBufferCount(), buffersBefore);
  ASSERT_TRUE(measured);
  EXPECT_NEAR(measured->period, static_cast<float>(kPeriod), 0.01f);
  EXPECT_EQ(measured->rows, 600);
  second.commit();
  second.waitUntilCompleted();

  // Another size does not get this size's measurement.
  GpuImage taller;
  // Only the height differs, 720 against 600, so a cache that looked at the width alone would hand
  // back the old result.
  taller.handle = lines(72, 720, PixelFormat::BGRA8Unorm);
  CommandBuffer third = queue->commandBuffer();
  EXPECT_FALSE(engine->measureLines(taller, third));
  third.commit();
  third.waitUntilCompleted();
}

TEST_F(LineMeasuring, OnlyEightBitBgraTexturesAreReadBack) {
  GpuImage picture;
  // lines() fills only BGRA8Unorm textures, so this one gets no scan lines; the format alone has
  // to decide.
  picture.handle = lines(72, 240, PixelFormat::RGBA32Float);
  const std::size_t buffersBefore = device->liveBufferCount();
  CommandBuffer cb = queue->commandBuffer();
  EXPECT_FALSE(engine->measureLines(picture, cb));
  EXPECT_EQ(device->liveBufferCount(), buffersBefore);
  cb.commit();
  cb.waitUntilCompleted();
}

TEST_F(LineMeasuring, ABufferImageIsMeasuredAtOnceOrNotAtAll) {
  // A row of 100 RGBA float pixels takes 100 * 16 = 1600 bytes. The second case's stride of 1584
  // is one pixel short, and the third's 1632 leaves 32 bytes of padding that the measurement must
  // step over.
  struct Case {
    const char* name;
    std::uint8_t layout;
    std::uint64_t stride;
    bool measured;
  } cases[] = {
      {"half-float rows", GpuImage::kLayoutRGBA16Float, 100 * 16, false},
      {"rows shorter than the width", GpuImage::kLayoutRGBA32Float, 100 * 16 - 16, false},
      {"float rows", GpuImage::kLayoutRGBA32Float, 100 * 16 + 32, true},
  };
  for (const Case& c : cases) {
    const GpuImage picture = bufferLines(100, 600, c.layout, c.stride);
    // Counted after bufferLines, which makes a buffer of its own that must not be taken for a
    // sample buffer.
    const std::size_t buffersBefore = device->liveBufferCount();
    CommandBuffer cb = queue->commandBuffer();
    const auto measured = engine->measureLines(picture, cb);
    EXPECT_EQ(measured.has_value(), c.measured) << c.name;
    if (measured) {
      EXPECT_NEAR(measured->period, static_cast<float>(kPeriod), 0.01f) << c.name;
    }
    // Refused pictures make no sample buffer and touch no GPU.
    if (!c.measured) {
      EXPECT_EQ(device->liveBufferCount(), buffersBefore) << c.name;
    }
    cb.commit();
    cb.waitUntilCompleted();
  }
}

}  // namespace
}  // namespace orvelune::gpu
