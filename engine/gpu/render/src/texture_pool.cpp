/*
 * Keeps textures and buffers that finished frames no longer need and hands them to later frames in
 * place of new allocations. Acquire calls take a fitting idle entry or ask the device for a new
 * one; recycle returns a frame's set, usually from a completion handler, and trims what is too old
 * or too much. Both lists run from oldest to newest: searches start at the back and eviction at
 * the front. One lock guards the lists, their byte totals and the peaks, while device calls are
 * made outside it. No timer runs, so age takes effect only at the next recycle.
 */
#include "orvelune/gpu/texture_pool.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace orvelune::gpu {

namespace {

std::int64_t steadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// An empty clock falls back to the steady clock; a caller can pass its own to control ageing.
TexturePool::TexturePool(std::shared_ptr<Device> device, Clock clock)
    : device_(std::move(device)), clock_(clock ? std::move(clock) : Clock(steadyNow)) {}

// Releases idle entries only; the pool keeps no record of what it has handed out.
TexturePool::~TexturePool() {
  for (const auto& idle : idleTextures_) device_->release(idle.texture);
  for (const auto& idle : idleBuffers_) device_->release(idle.buffer);
}

// Formats not named here count as 4 bytes per pixel, so this is a budget figure, not the device's
// real allocation. Widening before the multiply avoids 32-bit overflow: 1920 x 1080 in RGBA32Float
// gives 33,177,600.
std::uint64_t TexturePool::textureBytes(std::uint64_t pixelFormat, std::uint32_t width,
                                        std::uint32_t height) {
  std::uint64_t perPixel = 4;
  switch (static_cast<PixelFormat>(pixelFormat)) {
    case PixelFormat::RG32Float:
    case PixelFormat::RGBA16Float: perPixel = 8; break;
    case PixelFormat::RGBA32Float: perPixel = 16; break;
    default: break;
  }
  return std::uint64_t{width} * height * perPixel;
}

TextureHandle TexturePool::acquire(PixelFormat format, std::uint32_t width, std::uint32_t height,
                                   TextureUsage usage) {
  {
    std::lock_guard lock(lock_);
    for (auto it = idleTextures_.rbegin(); it != idleTextures_.rend(); ++it) {
      // Format and size must match exactly, but usage may be wider: a read-write texture serves a
      // read-only request, not the reverse.
      if (it->pixelFormat == static_cast<std::uint64_t>(format) && it->width == width &&
          it->height == height && (it->usage & usage) == usage) {
        const TextureHandle texture = it->texture;
        idleTextureBytes_ -= it->bytes;
        // base() of a reverse iterator points one element past it, so the iterator is stepped once
        // first to erase the very entry that matched.
        idleTextures_.erase(std::next(it).base());
        return texture;
      }
    }
  }
  // Refused before the second locked block, so a bad size gives an empty handle without counting
  // as made or pushing idle textures out.
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return {};
  // A frame that finds nothing idle to fit has another shape than the one
  // that left them: past the floor, the last frame's set would stay beside
  // this one's until a frame completes, which for a heavy look on a software
  // device is tens of seconds with both resident. Once the frames under way
  // have made a floor's worth of their own, what is idle is of no use to
  // them either, and a heavy frame built beside it took the window past its
  // budget.
  std::vector<TextureHandle> stale;
  {
    std::lock_guard lock(lock_);
    madeSinceRecycle_ += textureBytes(static_cast<std::uint64_t>(format), width, height);
    // With textures of 33,177,600 bytes, the eighth one made since the last recycle is still under
    // the floor and leaves that much idle; the ninth passes it, keep becomes 0 and the idle list
    // is emptied.
    const std::uint64_t keep = madeSinceRecycle_ > kIdleTextureBytesKept ? 0 : kIdleTextureBytesKept;
    std::size_t cut = 0;
    // Drops from the front, so the oldest go first and the newest, likeliest to be asked for
    // again, stay.
    while (cut < idleTextures_.size() && idleTextureBytes_ > keep) {
      idleTextureBytes_ -= idleTextures_[cut].bytes;
      stale.push_back(idleTextures_[cut].texture);
      ++cut;
    }
    idleTextures_.erase(idleTextures_.begin(), idleTextures_.begin() + static_cast<std::ptrdiff_t>(cut));
  }
  for (TextureHandle texture : stale) device_->release(texture);
  return device_->newTexture({format, width, height, usage, StorageMode::Private, "Orvelune intermediate"});
}

// Takes the newest idle buffer that is long enough, not the best fit, so the result can be far
// longer than asked: a request for 100 bytes may get one of 4 MiB.
BufferHandle TexturePool::acquireBuffer(std::uint64_t length) {
  {
    std::lock_guard lock(lock_);
    for (auto it = idleBuffers_.rbegin(); it != idleBuffers_.rend(); ++it) {
      if (it->length >= length) {
        const BufferHandle buffer = it->buffer;
        idleBufferBytes_ -= it->length;
        idleBuffers_.erase(std::next(it).base());
        return buffer;
      }
    }
  }
  return device_->newBuffer(length, StorageMode::Shared);
}

// The handler owns the handle lists and a share of the pool, so the pool outlives its other
// holders until the GPU is done. The textures go back to self, which therefore has to be this same
// pool.
void TexturePool::recycleOnCompletion(CommandBuffer& commandBuffer, std::vector<TextureHandle> textures,
                                      std::vector<BufferHandle> buffers, std::shared_ptr<TexturePool> self) {
  commandBuffer.addCompletedHandler(
      [textures = std::move(textures), buffers = std::move(buffers),
       pool = std::move(self)](const CompletedCommandBuffer&) { pool->recycle(textures, buffers); });
}

void TexturePool::recycle(const std::vector<TextureHandle>& textures,
                          const std::vector<BufferHandle>& buffers) {
  // The device is asked outside the pool's lock, which guards only the lists.
  struct Returned {
    TextureHandle texture;
    TextureInfo info;
  };
  std::vector<Returned> returned;
  returned.reserve(textures.size());
  for (TextureHandle texture : textures) {
    // Handles the device gives no info for, and buffers of length 0, are dropped here and never
    // enter the lists.
    if (auto info = device_->textureInfo(texture)) returned.push_back({texture, *info});
  }
  std::vector<std::pair<BufferHandle, std::uint64_t>> returnedBuffers;
  for (BufferHandle buffer : buffers) {
    if (const auto length = device_->bufferLength(buffer)) returnedBuffers.emplace_back(buffer, length);
  }

  // One reading stamps everything in this call, so a frame's textures reach the age limit
  // together.
  const std::int64_t now = clock_();
  std::vector<TextureHandle> evictedTextures;
  std::vector<BufferHandle> evictedBuffers;
  {
    std::lock_guard lock(lock_);
    // A return of buffers alone does not restart the count of bytes made.
    if (!returned.empty()) madeSinceRecycle_ = 0;
    std::uint64_t frameBytes = 0;
    for (const auto& r : returned) {
      const auto format = static_cast<std::uint64_t>(r.info.format);
      const std::uint64_t bytes = textureBytes(format, r.info.width, r.info.height);
      idleTextures_.push_back({r.texture, format, r.info.width, r.info.height, r.info.usage, bytes, now});
      idleTextureBytes_ += bytes;
      frameBytes += bytes;
    }
    // The limits follow the largest frame of about the last 3 s, so one
    // frame's working set is never evicted between two frames.
    const std::uint64_t frameCount = returned.size();
    // An equal or larger frame renews the peak and its time; a smaller one takes over only once
    // the peak is too old. After 60 textures at 0 s, a frame of 5 at 1 s leaves the peak at 60,
    // and a frame of 1 at 10 s lowers it to 1.
    if (frameCount >= peakFrameTextureCount_ || now - peakCountAt_ > kIdleAgeNanoseconds) {
      peakFrameTextureCount_ = frameCount;
      peakCountAt_ = now;
    }
    if (frameBytes >= peakFrameTextureBytes_ || now - peakBytesAt_ > kIdleAgeNanoseconds) {
      peakFrameTextureBytes_ = frameBytes;
      peakBytesAt_ = now;
    }
    for (const auto& [buffer, length] : returnedBuffers) {
      idleBuffers_.push_back({buffer, length, now});
      idleBufferBytes_ += length;
    }
    // Has to follow the peak updates: the limits then cover the frame just returned, so its own
    // textures survive this pass.
    evictLocked(now, evictedTextures, evictedBuffers);
  }
  for (TextureHandle texture : evictedTextures) device_->release(texture);
  for (BufferHandle buffer : evictedBuffers) device_->release(buffer);
}

void TexturePool::recycleRetired(TextureHandle texture) { recycle({texture}, {}); }

// Swaps the lists out under the lock and releases them after it. The peaks stay as they were, so
// the limits do not shrink.
void TexturePool::releaseIdle() {
  std::vector<IdleTexture> textures;
  std::vector<IdleBuffer> buffers;
  {
    std::lock_guard lock(lock_);
    textures.swap(idleTextures_);
    buffers.swap(idleBuffers_);
    idleTextureBytes_ = 0;
    idleBufferBytes_ = 0;
  }
  for (const IdleTexture& entry : textures) device_->release(entry.texture);
  for (const IdleBuffer& entry : buffers) device_->release(entry.buffer);
}

// The caller must hold the lock, and must release the collected handles after letting it go.
void TexturePool::evictLocked(std::int64_t now, std::vector<TextureHandle>& evictedTextures,
                              std::vector<BufferHandle>& evictedBuffers) {
  const std::uint64_t countLimit = std::max(kIdleTexturesKept, peakFrameTextureCount_);
  const std::uint64_t bytesLimit = std::max(kIdleTextureBytesKept, peakFrameTextureBytes_);
  std::size_t cut = 0;
  std::uint64_t bytes = idleTextureBytes_;
  while (cut < idleTextures_.size()) {
    const auto& entry = idleTextures_[cut];
    const std::uint64_t left = idleTextures_.size() - cut;
    // Stops at the first entry that is young enough and leaves both count and bytes within their
    // limits; entries behind it came back later. An age exactly equal to the limit is still kept.
    if (now - entry.returnedAt <= kIdleAgeNanoseconds && left <= countLimit && bytes <= bytesLimit) break;
    bytes -= entry.bytes;
    evictedTextures.push_back(entry.texture);
    ++cut;
  }
  idleTextures_.erase(idleTextures_.begin(), idleTextures_.begin() + static_cast<std::ptrdiff_t>(cut));
  idleTextureBytes_ = bytes;

  cut = 0;
  bytes = idleBufferBytes_;
  while (cut < idleBuffers_.size()) {
    const auto& entry = idleBuffers_[cut];
    const std::uint64_t left = idleBuffers_.size() - cut;
    // Buffers have fixed limits without a recent peak. With nine idle and a limit of eight, the
    // oldest goes, eight are left and the loop stops.
    if (left <= kIdleBuffersKept && now - entry.returnedAt <= kIdleAgeNanoseconds &&
        bytes <= kIdleBufferBytesKept) {
      break;
    }
    bytes -= entry.length;
    evictedBuffers.push_back(entry.buffer);
    ++cut;
  }
  idleBuffers_.erase(idleBuffers_.begin(), idleBuffers_.begin() + static_cast<std::ptrdiff_t>(cut));
  idleBufferBytes_ = bytes;
}

std::size_t TexturePool::idleCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return idleTextures_.size();
}

// Returns a copy, which stays valid but may be out of date as soon as the lock is released.
std::vector<TexturePool::IdleTexture> TexturePool::idleTextures() const {
  std::lock_guard lock(lock_);
  return idleTextures_;
}

std::vector<TexturePool::IdleBuffer> TexturePool::idleBuffers() const {
  std::lock_guard lock(lock_);
  return idleBuffers_;
}

std::uint64_t TexturePool::idleTextureBytes() const {
  std::lock_guard lock(lock_);
  return idleTextureBytes_;
}

std::uint64_t TexturePool::idleBufferBytes() const {
  std::lock_guard lock(lock_);
  return idleBufferBytes_;
}

std::uint64_t TexturePool::peakFrameTextureCount() const {
  std::lock_guard lock(lock_);
  return peakFrameTextureCount_;
}

std::uint64_t TexturePool::peakFrameTextureBytes() const {
  std::lock_guard lock(lock_);
  return peakFrameTextureBytes_;
}

}  // namespace orvelune::gpu
