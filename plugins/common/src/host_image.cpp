/*
 * Moves pictures between ordinary memory and the GPU. processHostImage packs the source into a
 * pooled staging buffer, uploads the optional history, second source and mask in the same way,
 * encodes, commits, waits, then unpacks the output into the caller's rows. encodeAndCommit is the
 * common end of that path and of submit, which takes a caller's queue and returns without waiting.
 * Staging buffers go back to their pool when the last HostBuffer sharing them is dropped, so
 * whoever commits work must hold them until the GPU has finished.
 */
#include "orvelune/plugin/host_image.h"

#include <cstring>

#include "orvelune/engine/engine.h"
#include "orvelune/gpu/feedback_state.h"
#include "orvelune/gpu/gpu_timing.h"
#include "orvelune/gpu/texture_pool.h"

namespace orvelune::gpu {

// Ownership of one pooled buffer, shared by the copies of a HostBuffer. The destructor of the last
// copy recycles the buffer, and the pool pointer keeps the pool alive until then. Copying a Lease
// itself is barred because it would recycle the same buffer twice.
struct HostBuffer::Lease {
  Lease(BufferHandle b, std::shared_ptr<TexturePool> p) : buffer(b), pool(std::move(p)) {}
  ~Lease() { pool->recycle({}, {buffer}); }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;

  BufferHandle buffer;
  std::shared_ptr<TexturePool> pool;
};

BufferHandle HostBuffer::buffer() const { return lease_ ? lease_->buffer : BufferHandle{}; }

void* HostBuffer::contents() const { return lease_ ? lease_->pool->device().contents(lease_->buffer) : nullptr; }

namespace {

// Four 32-bit floats per pixel.
constexpr std::uint32_t kRgbaBytes = 16;

const unsigned char* rowOf(const HostImage& image, std::uint32_t row) {
  // The row number is widened before the multiplication so that the offset into a large picture
  // does not wrap at 32 bits.
  return static_cast<const unsigned char*>(image.data) + static_cast<std::int64_t>(row) * image.rowBytes;
}

// Rows of `image`, `rowLength` bytes each, packed `pitch` apart into `to`.
void copyIn(const HostImage& image, std::uint64_t rowLength, std::uint64_t pitch, void* to) {
  auto* out = static_cast<unsigned char*>(to);
  // Only rowLength bytes are copied per row, so padding at the end of a source row is never read
  // and a wider pitch leaves its gap unwritten.
  for (std::uint32_t row = 0; row < image.height; ++row) std::memcpy(out + row * pitch, rowOf(image, row), rowLength);
}

GpuImage bufferImage(const HostBuffer& buffer, const HostImage& image, std::uint64_t pitch, std::uint8_t layout) {
  GpuImage g;
  g.kind = GpuImage::kBuffer;
  g.handle = buffer.buffer();
  // Row order is passed on as a flag; the rows themselves are never flipped during the copy.
  g.rowZeroIsBottom = image.rowOrder;
  g.width = image.width;
  g.height = image.height;
  g.bytesPerRow = pitch;
  g.layout = layout;
  return g;
}

// An RGBA picture in a staging buffer; empty for an absent picture or when
// the pool has no buffer.
GpuImage upload(Engine& engine, const HostImage& image, std::vector<HostBuffer>& held) {
  if (!image.data || image.width == 0 || image.height == 0) return {};
  const std::uint64_t pitch = std::uint64_t{image.width} * kRgbaBytes;
  HostBuffer buffer = acquireHostBuffer(engine, pitch * image.height);
  if (!buffer) return {};
  copyIn(image, pitch, pitch, buffer.contents());
  // The returned GpuImage carries just a handle and owns nothing. Without this copy in held, the
  // lease would end here and the pool could hand the buffer out again before the GPU had read it.
  held.push_back(buffer);
  return bufferImage(buffer, image, pitch, GpuImage::kLayoutRGBA32Float);
}

}  // namespace

// A disabled look and one with zero or negative intensity both count as leaving the picture
// unchanged.
bool isIdentity(const CRTParameters& look) { return !look.enabled || look.intensity <= 0.0f; }

std::uint64_t alignedRowBytes(std::uint32_t width, std::uint32_t bytesPerPixel, std::uint64_t alignment) {
  const std::uint64_t bytes = std::uint64_t{width} * bytesPerPixel;
  // Rounds up to the next multiple; zero means no alignment and avoids a division by zero. With
  // width 100, 4 bytes per pixel and alignment 256, 400 becomes (400 + 255) / 256 * 256 = 512.
  return alignment == 0 ? bytes : (bytes + alignment - 1) / alignment * alignment;
}

// A pool without a free buffer gives an empty HostBuffer, not an error, so callers must test the
// result before using contents().
HostBuffer acquireHostBuffer(Engine& engine, std::uint64_t bytes) {
  std::shared_ptr<TexturePool> pool = engine.texturePool();
  const BufferHandle buffer = pool->acquireBuffer(bytes);
  HostBuffer handle;
  if (!buffer) return handle;
  handle.lease_ = std::make_shared<HostBuffer::Lease>(buffer, std::move(pool));
  return handle;
}

Status encodeAndCommit(Engine& engine, CommandBuffer& commandBuffer, const RenderRequest& request) {
  if (!commandBuffer) return Status::failure("no command buffer");
  // The engine takes the state's own lock while it encodes; this one keeps
  // the commit in the same order as the encoding.
  std::unique_lock<std::mutex> order;
  if (request.feedbackState) order = std::unique_lock(request.feedbackState->impl().secondLock);
  // A failed encode returns before the commit, so a partly encoded command buffer is not
  // submitted.
  if (Status status = engine.encode(commandBuffer, request); status.failed) return status;
  commandBuffer.commit();
  return Status::success();
}

Status submit(Engine& engine, CommandQueue* queue, const RenderRequest& request, std::function<void(double)> gpuSeconds) {
  if (!queue) return Status::failure("no command queue");
  CommandBuffer commandBuffer = queue->commandBuffer();
  // Handles made on one device mean nothing on another, so a foreign queue is refused before
  // anything is encoded.
  if (!commandBuffer.belongsTo(*engine.device())) {
    return Status::failure("command queue belongs to a different device");
  }
  // The handler has to be attached before the commit inside encodeAndCommit. It receives
  // milliseconds and passes on seconds: 8.5 becomes 0.0085.
  if (gpuSeconds) {
    addGpuTimingHandler(commandBuffer, [callback = std::move(gpuSeconds)](double milliseconds) {
      callback(milliseconds / 1000.0);
    });
  }
  return encodeAndCommit(engine, commandBuffer, request);
}

Status processHostImage(Engine& engine, HostFrame frame) {
  const HostImage& source = frame.source;
  const HostImage& destination = frame.destination;
  if (!source.data || !destination.data) return Status::failure("host image has no data");
  if (source.width != destination.width || source.height != destination.height) {
    return Status::failure("source and destination dimensions differ");
  }
  if (source.rowOrder != destination.rowOrder) return Status::failure("source and destination row order differ");

  const std::uint64_t pitch = std::uint64_t{source.width} * kRgbaBytes;
  const std::uint64_t bytes = pitch * source.height;
  // Every buffer stays borrowed until this call returns: the GPU may still
  // read them until the wait below.
  std::vector<HostBuffer> held;
  const HostBuffer in = acquireHostBuffer(engine, bytes);
  const HostBuffer out = acquireHostBuffer(engine, bytes);
  if (!in || !out) return Status::failure("failed to allocate staging buffer");
  copyIn(source, pitch, pitch, in.contents());

  CommandBuffer commandBuffer = engine.hostMemoryQueue().commandBuffer();
  RenderRequest request;
  request.source = bufferImage(in, source, pitch, GpuImage::kLayoutRGBA32Float);
  request.destination = bufferImage(out, destination, pitch, GpuImage::kLayoutRGBA32Float);
  request.look = frame.look;
  request.frameIndex = frame.clock.frame;
  request.frameRate = frame.clock.rate;
  request.feedbackState = std::move(frame.feedback);
  request.audio = std::move(frame.audio);
  request.pixelAspect = frame.pixelAspect;

  for (const HostImage& past : frame.history) {
    // History images and Source B may differ in size from the source, since upload works out a
    // pitch for each. Once one is supplied, failing to upload it fails the whole call; it is not
    // silently left out.
    GpuImage image = upload(engine, past, held);
    if (image.empty()) return Status::failure("could not upload history image");
    request.history.push_back(image);
  }
  if (frame.sourceB) {
    request.sourceB = upload(engine, *frame.sourceB, held);
    if (request.sourceB.empty()) return Status::failure("could not upload Source B");
  }
  // Unlike Source B, a mask without data counts as no mask, and the request keeps its default mask
  // settings.
  if (frame.focusMask && frame.focusMask->data) {
    const HostImage& mask = *frame.focusMask;
    const std::uint32_t pixelBytes = frame.maskSingleChannel ? 4 : kRgbaBytes;
    // The mask may have one float per pixel, so its staging pitch is worked out apart from the
    // source's and can exceed the bytes actually copied per row.
    const std::uint64_t maskPitch = alignedRowBytes(mask.width, pixelBytes);
    HostBuffer buffer = acquireHostBuffer(engine, maskPitch * mask.height);
    if (!buffer) return Status::failure("failed to allocate focus mask staging buffer");
    copyIn(mask, std::uint64_t{mask.width} * pixelBytes, maskPitch, buffer.contents());
    held.push_back(buffer);
    request.focusMask = bufferImage(buffer, mask, maskPitch,
                                    frame.maskSingleChannel ? GpuImage::kLayoutR32Float : GpuImage::kLayoutRGBA32Float);
    request.focusMaskBlur = frame.maskFeather;
    request.focusMaskInvert = frame.maskInvert;
    request.focusMaskRect = frame.maskRect;
  }

  if (Status status = encodeAndCommit(engine, commandBuffer, request); status.failed) return status;
  // The output buffer holds the finished picture only after this wait, and the input buffers must
  // not be recycled before it.
  commandBuffer.waitUntilCompleted();
  if (commandBuffer.status() != CommandBufferStatus::Completed) {
    const std::string error = commandBuffer.error();
    return Status::failure("GPU command buffer failed: " + (error.empty() ? std::string("unknown") : error));
  }
  const auto* packed = static_cast<const unsigned char*>(out.contents());
  auto* rows = static_cast<unsigned char*>(destination.data);
  for (std::uint32_t row = 0; row < destination.height; ++row) {
    // Writes pitch bytes into each destination row and leaves any padding after them as the host
    // had it.
    std::memcpy(rows + static_cast<std::int64_t>(row) * destination.rowBytes, packed + row * pitch, pitch);
  }
  return Status::success();
}

}  // namespace orvelune::gpu
