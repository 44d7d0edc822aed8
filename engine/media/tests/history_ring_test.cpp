/*
 * Pushes numbered frames into a history ring and checks which copies it keeps, in what order, and
 * when it reuses their textures. Most tests run on the null device and compare only texture
 * handles, which the fixture records per frame index after each push. The last test runs on a real
 * GPU, because only there can the copied pixels be read back.
 */
#include "orvelune/media/history_ring.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "gpu_test_support.h"
#include "shared_device.h"

namespace orvelune::media {
namespace {

using Textures = std::vector<gpu::TextureHandle>;

// Bookkeeping on the do-nothing device: which copy holds which frame.
struct HistoryRingTest : testing::Test {
  std::shared_ptr<gpu::Device> device = gpu::Device::createNull();
  std::shared_ptr<gpu::CommandQueue> queue = device->newCommandQueue("test");
  OVLHistoryRing ring{device};
  // Filled by push() from the front of the ring, where the newest copy stands; copies() then turns
  // expected indices into handles, and at() throws for an index that was never stored.
  std::map<std::int64_t, gpu::TextureHandle> copyOf;

  gpu::TextureHandle source(std::uint32_t width = 8, std::uint32_t height = 4) {
    gpu::TextureDescriptor descriptor;
    descriptor.format = gpu::PixelFormat::RGBA16Float;
    descriptor.width = width;
    descriptor.height = height;
    return device->newTexture(descriptor);
  }
  void push(std::int64_t index, std::uint64_t capacity, gpu::TextureHandle texture = {}) {
    gpu::CommandBuffer commands = queue->commandBuffer();
    ring.push(texture ? texture : source(), index, capacity, commands);
    commands.commit();
    commands.waitUntilCompleted();
    // With capacity 0 the ring stays empty, and front() on an empty list would be undefined.
    if (!ring.frames().empty()) copyOf[index] = ring.frames().front();
  }
  Textures copies(std::initializer_list<std::int64_t> indices) {
    Textures list;
    for (auto index : indices) list.push_back(copyOf.at(index));
    return list;
  }
};

TEST_F(HistoryRingTest, GivesThePrecedingFramesNewestFirst) {
  // Capacity 2 keeps three copies: the newest frame and the two before it.
  for (std::int64_t index : {10, 11, 12}) push(index, 2);
  EXPECT_EQ(ring.framesPreceding(13, 5), copies({12, 11, 10}));
  // Frame 12 is in the ring too, but only frames before the asked index count.
  EXPECT_EQ(ring.framesPreceding(12, 5), copies({11, 10}));
  EXPECT_EQ(ring.framesPreceding(12, 1), copies({11}));
  // Frame 13 was never pushed, so the run does not reach 14 and nothing is given, rather than
  // older frames with a gap.
  EXPECT_EQ(ring.framesPreceding(14, 5), Textures{});
  EXPECT_EQ(ring.framesPreceding(13, 0), Textures{});
  EXPECT_TRUE(ring.continuesAt(13));
  EXPECT_FALSE(ring.continuesAt(12));
}

TEST_F(HistoryRingTest, AJumpLeavesOnlyTheNewFrame) {
  push(10, 3);
  push(20, 3);
  EXPECT_EQ(ring.frames(), copies({20}));
  EXPECT_EQ(ring.framesPreceding(21, 3), copies({20}));
  EXPECT_EQ(copyOf[20], copyOf[10]);  // the emptied copy is reused
  EXPECT_EQ(ring.spareCount(), 0u);
  // A reset moves the copy to the spares instead of freeing it, and also forgets the last index,
  // so 21 no longer continues the run.
  ring.reset();
  EXPECT_TRUE(ring.frames().empty());
  EXPECT_EQ(ring.spareCount(), 1u);
  EXPECT_FALSE(ring.continuesAt(21));
  EXPECT_EQ(ring.framesPreceding(21, 3), Textures{});
}

TEST_F(HistoryRingTest, TheSameIndexTwiceIsStoredOnce) {
  push(4, 2);
  const auto first = ring.frames();
  push(4, 2);
  EXPECT_EQ(ring.frames(), first);
}

TEST_F(HistoryRingTest, CapacityZeroStoresNothingButKeepsTheRun) {
  push(5, 0);
  EXPECT_TRUE(ring.frames().empty());
  EXPECT_TRUE(ring.continuesAt(6));
  EXPECT_EQ(ring.framesPreceding(6, 2), Textures{});
  push(6, 2);
  push(7, 2);
  EXPECT_EQ(ring.framesPreceding(8, 5), copies({7, 6}));
}

TEST_F(HistoryRingTest, SteadyPlaybackAllocatesNothingAndASizeChangeReplacesOneCopyAtATime) {
  push(0, 2);
  push(1, 2);
  push(2, 2);
  // Counted only once three pushes have filled the ring for capacity 2; from then on each push has
  // to reuse a copy.
  const std::size_t live = device->liveTextureCount();
  for (std::int64_t index = 3; index < 10; ++index) {
    gpu::TextureHandle frame = source();
    push(index, 2, frame);
    // The test owns the source frame; unless it is released before the count, the total would grow
    // by one each round.
    device->release(frame);
    EXPECT_EQ(device->liveTextureCount(), live);
  }
  EXPECT_EQ(ring.frames().size(), 3u);

  // The ring held 9, 8 and 7; now it holds 10 at the new size, then 9 and 8 at the old one.
  push(10, 2, source(16, 8));
  const Textures stored = ring.frames();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(device->textureInfo(stored[0])->width, 16u);
  EXPECT_EQ(device->textureInfo(stored[1])->width, 8u);  // older copies keep their size
  EXPECT_EQ(device->textureInfo(stored[2])->width, 8u);
  EXPECT_EQ(device->label(stored[0]), "Orvelune history");
  EXPECT_EQ(device->textureInfo(stored[0])->usage, gpu::kTextureUsageShaderRead);
}

using HistoryRingGpuTest = gpu::testing::GpuTest;

TEST_F(HistoryRingGpuTest, CopiesThePixels) {
  gpu::TextureDescriptor descriptor;
  descriptor.format = gpu::PixelFormat::RGBA8Unorm;
  descriptor.width = 4;
  descriptor.height = 2;
  gpu::TextureHandle frame = device->newTexture(descriptor);
  std::vector<std::uint8_t> pixels(32);
  // The largest value is 31 * 7 = 217, so no byte wraps and all 32 differ, which shows up any
  // shifted or swapped pixel. A row is 4 pixels of 4 bytes, hence the 16 below.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i * 7);
  ASSERT_TRUE(device->replaceRegion(frame, pixels.data(), 16).ok());

  auto queue = device->newCommandQueue("history");
  {
    OVLHistoryRing ring(device);
    gpu::CommandBuffer commands = queue->commandBuffer();
    ring.push(frame, 1, 1, commands);
    commands.commit();
    commands.waitUntilCompleted();
    ASSERT_EQ(commands.status(), gpu::CommandBufferStatus::Completed) << commands.error();
    std::vector<std::uint8_t> copied(32);
    ASSERT_TRUE(device->getBytes(ring.frames().front(), copied.data(), 16).ok());
    EXPECT_EQ(copied, pixels);
  }
  device->release(frame);
}

}  // namespace
}  // namespace orvelune::media
