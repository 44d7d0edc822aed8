// Scan lines already visible in a GPU picture, for looks that lock their
// raster to the source's lines. A texture is read back behind the frame and
// measured when the GPU is done, so encoding never waits; a buffer image is
// gathered and measured at once.
#include <algorithm>
#include <chrono>

#include "engine_impl.h"

namespace orvelune::gpu {

namespace {

// Age up to which measureLines hands back the cached answer without asking for another read-back.
constexpr std::int64_t kFreshNanoseconds = 500'000'000;
// Only the completed handler clears `pending`, so without this limit a handler that never runs
// would stop measuring for good.
constexpr std::int64_t kReadBackGiveUpNanoseconds = 2'000'000'000;
// Upper limit on the columns gathered per row of a buffer image; the rows are all kept, since they
// carry the line structure.
constexpr std::uint32_t kSampleColumns = 64;

// The steady clock never steps back, so the ages compared in measureLines can't turn negative when
// the system time is changed.
std::int64_t steadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// Returns what an earlier call's read-back found, not a measurement of this texture's present
// contents. The first call at a given size therefore gives nullopt and only records the copy. The
// cache is matched by width and height alone.
std::optional<LineStructure> Engine::Impl::measureLines(const GpuImage& image,
                                                        TextureHandle texture,
                                                        CommandBuffer& commandBuffer) {
  // The caller's queue is not reachable from its command buffer here; the
  // engine's own queue serves the same device.
  if (image.kind == GpuImage::kBuffer) return measureBufferLines(image, *hostMemoryQueue);
  // Detection is told to expect four bytes a pixel, so other formats give no result rather than
  // misread rows.
  const auto info = device->textureInfo(texture);
  if (!info || info->format != PixelFormat::BGRA8Unorm || info->width == 0 || info->height == 0) {
    return std::nullopt;
  }
  const std::uint32_t width = info->width, height = info->height;
  std::lock_guard lock(lineCache->mutex);
  const std::int64_t now = steadyNanoseconds();
  const bool sameSize = lineCache->valid && lineCache->width == width && lineCache->height == height;
  // A fresh "nothing found" counts as an answer too and is returned without another copy.
  if (sameSize && now - lineCache->resultAt < kFreshNanoseconds) return lineCache->result;

  if (!lineCache->pending || now - lineCache->requestedAt > kReadBackGiveUpNanoseconds) {
    const std::uint64_t rowBytes = std::uint64_t{width} * 4;
    // Rows are packed without padding: a texture 640 wide takes 2560 bytes a row.
    const BufferHandle buffer = device->newBuffer(rowBytes * height);
    if (buffer) {
      BlitEncoder blit = commandBuffer.blitCommandEncoder();
      blit.copyTextureToBuffer(texture, buffer, 0, rowBytes);
      blit.endEncoding();
      lineCache->pending = true;
      lineCache->requestedAt = now;
      // The handler works from its captured copies and never touches the engine object, which it
      // may outlive.
      commandBuffer.addCompletedHandler([cache = lineCache, device = device, buffer, width, height,
                                         rowBytes, bottomUp = image.rowZeroIsBottom](
                                            const CompletedCommandBuffer& done) {
        const bool completed = done.status == CommandBufferStatus::Completed;
        std::optional<LineStructure> found;
        if (completed) {
          // Detection runs before the lock is taken, so a thread calling measureLines meanwhile
          // isn't held up by it.
          found = detectLineStructure(device->contents(buffer), rowBytes, static_cast<int>(width),
                                      static_cast<int>(height), LinePixels::FourBytes, bottomUp);
        }
        device->release(buffer);
        std::lock_guard lock(cache->mutex);
        cache->pending = false;
        // A failed copy leaves the previous result and its age as they were, so a later call can
        // ask again at once.
        if (!completed) return;
        cache->result = found;
        cache->resultAt = steadyNanoseconds();
        cache->width = width;
        cache->height = height;
        cache->valid = true;
      });
    }
  }
  // An ageing result of the same size still serves while its replacement is on the way.
  return sameSize ? lineCache->result : std::nullopt;
}

// Blocks the calling thread: it commits a command buffer of its own on `queue` and waits for it.
std::optional<LineStructure> Engine::Impl::measureBufferLines(const GpuImage& image,
                                                              CommandQueue& queue) {
  const BufferHandle source = image.buffer();
  const std::uint64_t width = image.width, height = image.height;
  // The last row needs only its pixels, not a full stride: 100 by 10 with 2048 bytes a row needs
  // 1600 + 2048 * 9 = 20032 bytes past the offset. Height is tested for zero first, so `height -
  // 1` can't wrap.
  if (!source || image.layout != GpuImage::kLayoutRGBA32Float || width == 0 || height == 0 ||
      image.bytesPerRow < 16 * width ||
      device->bufferLength(source) < 16 * width + image.bytesPerRow * (height - 1) + image.offset) {
    return std::nullopt;
  }
  // Held to the end, because the shared sample buffer is still being read after the GPU has
  // finished.
  std::lock_guard lock(lineSampleLock);
  const std::uint64_t columns = std::min<std::uint64_t>(width, kSampleColumns);
  const std::uint64_t needed = columns * 16 * height;
  // The buffer only grows. Releasing the old one here can't pull it from under another call, as
  // each holds the lock until its samples are read.
  if (device->bufferLength(lineSampleBuffer) < needed) {
    if (lineSampleBuffer) device->release(lineSampleBuffer);
    lineSampleBuffer = device->newBuffer(needed);
    if (!lineSampleBuffer) return std::nullopt;
  }
  // Byte counts become counts of four-byte floats: a stride of 10240 bytes is passed as 2560.
  const std::uint64_t layout[4] = {width, height, image.bytesPerRow / 4, image.offset / 4};
  CommandBuffer commandBuffer = queue.commandBuffer();
  ComputeEncoder encoder = commandBuffer.computeCommandEncoder();
  encoder.setBuffer(source, 0, 0);
  encoder.setBuffer(lineSampleBuffer, 0, 1);
  encoder.setBytes(layout, sizeof layout, 2);
  encoder.setComputePipeline(kernel(Kernel::gatherLineSamples));
  encoder.dispatchThreads(static_cast<std::uint32_t>(columns), static_cast<std::uint32_t>(height));
  encoder.endEncoding();
  commandBuffer.commit();
  commandBuffer.waitUntilCompleted();
  if (commandBuffer.status() != CommandBufferStatus::Completed) return std::nullopt;
  return detectLineStructure(device->contents(lineSampleBuffer), columns * 16,
                             static_cast<int>(columns), static_cast<int>(height),
                             LinePixels::RGBAFloat, image.rowZeroIsBottom);
}

std::optional<LineStructure> Engine::measureLines(const GpuImage& image,
                                                  CommandBuffer& commandBuffer) {
  // A buffer image passes through here as well; the inner method takes its buffer branch before it
  // looks at the texture argument.
  if (image.empty()) return std::nullopt;
  return impl_->measureLines(image, image.texture(), commandBuffer);
}

}  // namespace orvelune::gpu
