// Keeps the textures and buffers of finished frames and hands them to later
// frames, so that steady playback makes no new GPU memory. Idle entries are
// evicted by age, count and bytes, only when something is recycled.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/device.h"

namespace orvelune::gpu {

class TexturePool {
 public:
  // Steady-clock nanoseconds; tests pass their own clock.
  using Clock = std::function<std::int64_t()>;

  static constexpr std::int64_t kIdleAgeNanoseconds = 3'000'000'000;
  static constexpr std::uint64_t kIdleTexturesKept = 48;
  // Idle bytes follow the largest recent frame, over a floor that lets
  // frames of two sizes take turns. A software device's textures are the
  // process's own memory, and a sweep of settings that resize the passes
  // leaves every frame's set unmatched by the next: a floor of a gibibyte
  // kept that much of them resident on top of the frames in flight.
  static constexpr std::uint64_t kIdleTextureBytesKept = 268'435'456;
  static constexpr std::uint64_t kIdleBuffersKept = 8;
  static constexpr std::uint64_t kIdleBufferBytesKept = 536'870'912;
  static constexpr std::uint32_t kMaxSide = 16384;

  struct IdleTexture {
    TextureHandle texture;
    std::uint64_t pixelFormat;
    std::uint32_t width;
    std::uint32_t height;
    std::uint64_t usage;
    std::uint64_t bytes;
    std::int64_t returnedAt;
  };

  struct IdleBuffer {
    BufferHandle buffer;
    std::uint64_t length;
    std::int64_t returnedAt;
  };

  explicit TexturePool(std::shared_ptr<Device> device, Clock clock = {});
  ~TexturePool();  // releases every idle texture and buffer
  TexturePool(const TexturePool&) = delete;
  TexturePool& operator=(const TexturePool&) = delete;

  // An idle texture of this format and size whose usage includes `usage`
  // (newest first), else a new private one labelled "Orvelune intermediate";
  // null for a side of 0 or past 16,384, or when the device refuses. A miss
  // lets idle ones go: those past the floor, and all of them once the
  // misses since textures last came back passed it.
  TextureHandle acquire(PixelFormat format, std::uint32_t width, std::uint32_t height,
                        TextureUsage usage);
  // The newest idle buffer at least this long, else a new shared one of
  // exactly this length; null when the device refuses.
  BufferHandle acquireBuffer(std::uint64_t length);

  // Recycles the lists when the command buffer completes; the handler keeps
  // `self` (this pool) alive until then.
  void recycleOnCompletion(CommandBuffer& commandBuffer, std::vector<TextureHandle> textures,
                           std::vector<BufferHandle> buffers, std::shared_ptr<TexturePool> self);
  // Makes them idle now, then evicts.
  void recycle(const std::vector<TextureHandle>& textures, const std::vector<BufferHandle>& buffers);
  void recycleRetired(TextureHandle texture);
  // Lets every idle texture and buffer go.
  void releaseIdle();

  // Bytes a texture counts for in the idle total.
  static std::uint64_t textureBytes(std::uint64_t pixelFormat, std::uint32_t width,
                                    std::uint32_t height);

  Device& device() const { return *device_; }
  const std::shared_ptr<Device>& sharedDevice() const { return device_; }

  // Snapshots for diagnostics and tests.
  std::vector<IdleTexture> idleTextures() const;
  std::size_t idleCount() const;  // idle textures; buffers do not count
  std::vector<IdleBuffer> idleBuffers() const;
  std::uint64_t idleTextureBytes() const;
  std::uint64_t idleBufferBytes() const;
  std::uint64_t peakFrameTextureCount() const;
  std::uint64_t peakFrameTextureBytes() const;

 private:
  // Moves over-limit entries out of the idle lists (their handles into
  // `evicted`, released by the caller once the lock is gone).
  void evictLocked(std::int64_t now, std::vector<TextureHandle>& evictedTextures,
                   std::vector<BufferHandle>& evictedBuffers);

  std::shared_ptr<Device> device_;
  Clock clock_;
  mutable std::mutex lock_;
  std::vector<IdleTexture> idleTextures_;  // oldest first
  std::uint64_t idleTextureBytes_ = 0;
  std::uint64_t madeSinceRecycle_ = 0;  // new texture bytes since textures last came back
  std::uint64_t peakFrameTextureCount_ = 0;
  std::uint64_t peakFrameTextureBytes_ = 0;
  std::int64_t peakCountAt_ = 0;
  std::int64_t peakBytesAt_ = 0;
  std::uint64_t idleBufferBytes_ = 0;
  std::vector<IdleBuffer> idleBuffers_;  // oldest first
};

}  // namespace orvelune::gpu
