#include "orvelune/gpu/texture_pool.h"

#include <gtest/gtest.h>

namespace orvelune::gpu {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;
constexpr TextureUsage kRead = kTextureUsageShaderRead;
constexpr TextureUsage kReadWrite = kTextureUsageShaderRead | kTextureUsageShaderWrite;

class GpuTexturePool : public ::testing::Test {
 protected:
  std::shared_ptr<Device> device = Device::createNull();
  std::int64_t now = 0;
  std::shared_ptr<TexturePool> pool = std::make_shared<TexturePool>(device, [this] { return now; });

  std::vector<TextureHandle> make(std::size_t count, std::uint32_t side = 64,
                                  PixelFormat format = PixelFormat::RGBA32Float, TextureUsage usage = kReadWrite) {
    std::vector<TextureHandle> out;
    for (std::size_t i = 0; i < count; ++i) {
      out.push_back(device->newTexture({format, side, side, usage, StorageMode::Private, ""}));
    }
    return out;
  }
  BufferHandle buffer(std::uint64_t length) { return device->newBuffer(length); }
};

TEST_F(GpuTexturePool, ServesIdleTexturesWhoseUsageCoversTheRequest) {
  const TextureHandle readWrite = make(1, 32, PixelFormat::RGBA32Float, kReadWrite)[0];
  const TextureHandle readOnly = make(1, 32, PixelFormat::RGBA32Float, kRead)[0];
  pool->recycle({readWrite}, {});
  EXPECT_EQ(pool->acquire(PixelFormat::RGBA32Float, 32, 32, kRead), readWrite);

  pool->recycle({readOnly}, {});
  const TextureHandle fresh = pool->acquire(PixelFormat::RGBA32Float, 32, 32, kReadWrite);
  EXPECT_TRUE(fresh);
  EXPECT_NE(fresh, readOnly);
  EXPECT_EQ(device->label(fresh), "Orvelune intermediate");
  ASSERT_EQ(pool->idleTextures().size(), 1u);  // the read-only one stays idle
  // Format and size must match exactly.
  EXPECT_NE(pool->acquire(PixelFormat::RGBA16Float, 32, 32, kRead), readOnly);
  EXPECT_NE(pool->acquire(PixelFormat::RGBA32Float, 32, 31, kRead), readOnly);
  EXPECT_EQ(pool->acquire(PixelFormat::RGBA32Float, 32, 32, kRead), readOnly);
}

TEST_F(GpuTexturePool, NewestMatchIsTakenAndTheRestKeepTheirOrder) {
  const auto textures = make(4);
  pool->recycle(textures, {});
  EXPECT_EQ(pool->acquire(PixelFormat::RGBA32Float, 64, 64, kRead), textures[3]);
  EXPECT_EQ(pool->acquire(PixelFormat::RGBA32Float, 64, 64, kRead), textures[2]);
  const auto idle = pool->idleTextures();
  ASSERT_EQ(idle.size(), 2u);
  EXPECT_EQ(idle[0].texture, textures[0]);
  EXPECT_EQ(idle[1].texture, textures[1]);
  EXPECT_EQ(pool->idleTextureBytes(), 2u * 64 * 64 * 16);
}

TEST_F(GpuTexturePool, SidesOutsideOneTo16384AreRefusedWithoutTouchingTheLists) {
  pool->recycle(make(3), {});
  const auto before = pool->idleTextures();
  struct Case {
    std::uint32_t width, height;
    bool made;
  } cases[] = {{0, 1080, false}, {16385, 10, false}, {10, 16385, false}, {16384, 16384, true}, {1, 1, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<bool>(pool->acquire(PixelFormat::RGBA32Float, c.width, c.height, kRead)), c.made)
        << c.width << " x " << c.height;
    if (!c.made) EXPECT_EQ(pool->idleTextures().size(), before.size());
  }
}

TEST_F(GpuTexturePool, BuffersGoToTheNewestThatIsLongEnough) {
  const BufferHandle big = buffer(4 << 20);
  const BufferHandle small = buffer(64);
  pool->recycle({}, {big, small});
  EXPECT_EQ(pool->acquireBuffer(100), big);  // no best fit
  EXPECT_EQ(pool->idleBufferBytes(), 64u);
  const BufferHandle made = pool->acquireBuffer(100);
  EXPECT_NE(made, small);
  EXPECT_EQ(device->bufferLength(made), 100u);
  EXPECT_NE(device->contents(made), nullptr);  // shared, CPU-visible
}

TEST_F(GpuTexturePool, AFrameOf60TexturesStaysIdleUntilItsPeakIsOld) {
  pool->recycle(make(60), {});
  EXPECT_EQ(pool->idleTextures().size(), 60u);  // the count limit is 60, not 48
  EXPECT_EQ(pool->peakFrameTextureCount(), 60u);

  now = 1 * kSecond;  // a smaller frame: the 60-frame peak still rules
  pool->recycle(make(5), {});
  EXPECT_EQ(pool->idleTextures().size(), 60u);
  EXPECT_EQ(pool->peakFrameTextureCount(), 60u);

  now = 10 * kSecond;  // no timer: nothing is evicted until the next recycle
  EXPECT_EQ(pool->idleTextures().size(), 60u);
  pool->recycle(make(1), {});
  EXPECT_EQ(pool->idleTextures().size(), 1u);
  EXPECT_EQ(pool->peakFrameTextureCount(), 1u);
  EXPECT_EQ(device->liveTextureCount(), 1u);  // evicted textures are released
}

TEST_F(GpuTexturePool, TheNinthIdleBufferEvictsTheOldestAndAgeActsAtRecycle) {
  std::vector<BufferHandle> buffers;
  for (int i = 0; i < 9; ++i) buffers.push_back(buffer(1024 + i));
  pool->recycle({}, buffers);
  auto idle = pool->idleBuffers();
  ASSERT_EQ(idle.size(), 8u);
  EXPECT_EQ(idle.front().buffer, buffers[1]);
  EXPECT_EQ(device->bufferLength(buffers[0]), 0u);  // released

  now = 3 * kSecond;  // exactly 3 s is not older than 3 s
  pool->recycle({}, {});
  EXPECT_EQ(pool->idleBuffers().size(), 8u);
  now = 3 * kSecond + 1;
  EXPECT_EQ(pool->idleBuffers().size(), 8u);
  pool->recycle({}, {});
  EXPECT_TRUE(pool->idleBuffers().empty());
}

TEST_F(GpuTexturePool, ByteBudgetIsTheLargestRecentFrameOrAQuarterGibibyte) {
  EXPECT_EQ(TexturePool::textureBytes(125, 1920, 1080), 33'177'600u);
  EXPECT_EQ(TexturePool::textureBytes(115, 10, 10), 800u);
  EXPECT_EQ(TexturePool::textureBytes(105, 10, 10), 800u);
  EXPECT_EQ(TexturePool::textureBytes(110, 10, 10), 400u);  // counted as 4, like any other
  EXPECT_EQ(TexturePool::textureBytes(80, 10, 10), 400u);

  auto frame = [&](std::size_t count, std::uint32_t width, std::uint32_t height) {
    std::vector<TextureHandle> out;
    for (std::size_t i = 0; i < count; ++i) {
      out.push_back(device->newTexture({PixelFormat::RGBA32Float, width, height, kReadWrite, StorageMode::Private, ""}));
    }
    return out;
  };

  // One 33,177,600-byte texture a frame: the floor holds 8.
  std::vector<TextureHandle> small;
  for (int i = 0; i < 40; ++i) small.push_back(frame(1, 1920, 1080)[0]);
  for (TextureHandle texture : small) pool->recycle({texture}, {});
  EXPECT_EQ(pool->idleTextures().size(), 8u);
  EXPECT_LE(pool->idleTextureBytes(), TexturePool::kIdleTextureBytesKept);
  EXPECT_EQ(pool->idleTextures().front().texture, small[32]);

  // A sweep that resizes a frame of 12 every frame: no frame finds the last
  // one's textures, and one frame's worth stays idle, not a gibibyte.
  now = 8 * kSecond;
  for (std::uint32_t step = 0; step < 6; ++step) pool->recycle(frame(12, 1920 - step * 8, 1080), {});
  EXPECT_EQ(pool->peakFrameTextureBytes(), 12u * 33'177'600u);
  EXPECT_EQ(pool->idleTextures().size(), 12u);
  EXPECT_EQ(device->liveTextureCount(), 12u);

  // Frames of two sizes taking turns find their own textures idle.
  now = 16 * kSecond;
  for (int turn = 0; turn < 6; ++turn) {
    const bool large = turn % 2 == 0;
    const std::uint32_t width = large ? 960 : 480, height = large ? 540 : 270;
    std::vector<TextureHandle> used;
    for (int i = 0; i < 12; ++i) used.push_back(pool->acquire(PixelFormat::RGBA32Float, width, height, kReadWrite));
    pool->recycle(used, {});
    now += kSecond / 30;
  }
  EXPECT_EQ(device->liveTextureCount(), 24u);  // one set of each size; the sweep's went with age
}

TEST_F(GpuTexturePool, AFrameOfAnotherShapeLetsTheLastFramesSetGoDownToTheFloor) {
  // 12 textures of 33,177,600 bytes: a frame's worth over the floor stays
  // idle for the next frame of its shape.
  std::vector<TextureHandle> last;
  for (int i = 0; i < 12; ++i) {
    last.push_back(device->newTexture({PixelFormat::RGBA32Float, 1920, 1080, kReadWrite, StorageMode::Private, ""}));
  }
  pool->recycle(last, {});
  ASSERT_EQ(pool->idleTextures().size(), 12u);

  // The next frame's shape fits one of them and then none.
  EXPECT_EQ(pool->acquire(PixelFormat::RGBA32Float, 1920, 1080, kReadWrite), last[11]);
  EXPECT_EQ(pool->idleTextures().size(), 11u) << "a match lets nothing go";
  const TextureHandle fresh = pool->acquire(PixelFormat::RGBA32Float, 1900, 1080, kReadWrite);
  ASSERT_TRUE(fresh);
  EXPECT_LE(pool->idleTextureBytes(), TexturePool::kIdleTextureBytesKept);
  EXPECT_EQ(pool->idleTextures().size(), 8u);
  EXPECT_EQ(pool->idleTextures().front().texture, last[3]) << "the oldest go first";
  EXPECT_EQ(device->liveTextureCount(), 8u + 2u);

  // A frame that has made a floor's worth of its own has no use for the
  // rest: a heavy frame built beside them held both resident.
  std::vector<TextureHandle> made{fresh};
  for (int i = 0; i < 7; ++i) made.push_back(pool->acquire(PixelFormat::RGBA32Float, 1900, 1080, kReadWrite));
  EXPECT_EQ(pool->idleTextures().size(), 8u) << "7 of 8 made: under the floor";
  made.push_back(pool->acquire(PixelFormat::RGBA32Float, 1900, 1080, kReadWrite));
  EXPECT_TRUE(pool->idleTextures().empty());
  EXPECT_EQ(device->liveTextureCount(), 1u + 9u);

  // Textures coming back start the count again.
  pool->recycle(made, {});
  made.clear();
  for (int i = 0; i < 8; ++i) made.push_back(pool->acquire(PixelFormat::RGBA32Float, 1880, 1080, kReadWrite));
  EXPECT_EQ(pool->idleTextures().size(), 8u);
}

TEST_F(GpuTexturePool, RecycleOnCompletionKeepsThePoolAliveUntilTheGpuIsDone) {
  auto queue = device->newCommandQueue("pool");
  const auto textures = make(3);
  const BufferHandle scratch = buffer(256);
  std::weak_ptr<TexturePool> watch = pool;
  CommandBuffer cb = queue->commandBuffer();
  pool->recycleOnCompletion(cb, textures, {scratch}, pool);
  EXPECT_TRUE(pool->idleTextures().empty());  // not before completion
  pool.reset();
  EXPECT_FALSE(watch.expired());
  cb.commit();
  cb.waitUntilCompleted();
  EXPECT_TRUE(watch.expired());  // recycled, then the pool went with its last holder
  EXPECT_EQ(device->liveTextureCount(), 0u);
  EXPECT_EQ(device->liveBufferCount(), 0u);
}

}  // namespace
}  // namespace orvelune::gpu
