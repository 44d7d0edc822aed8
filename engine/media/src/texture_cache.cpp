/*
 * Turns pixel buffers into GPU textures wrapped as frames. Single-plane formats are copied
 * straight into a texture; two-plane video goes through staging buffers into plane textures, and
 * the same command buffer then converts those to one half-float texture. Destructors return what
 * was borrowed: the loans once the command buffer is done, the backing and the lease once their
 * last holder lets go. A converted texture can therefore be reused only after both the GPU and the
 * frame have finished with it. Each pool guards its list with its own mutex, since these returns
 * may come from other threads.
 */
#include "orvelune/media/texture_cache.h"

#include <cstring>
#include <utility>

#include "orvelune_present_shaders/presentShaderLibrary.h"

namespace orvelune::media {
namespace {

// The compute kernel writes its result into the texture, whatever usage the caller asked for.
constexpr gpu::TextureUsage kConvertedUsageAdded = gpu::kTextureUsageShaderWrite;

// Staging buffers a conversion copies out of, or the plane textures it
// reads, back to the pool once its command buffer is done with them.
template <typename Handle>
struct Loan {
  Loan(std::shared_ptr<OVLUploadPool> pool, std::vector<Handle> handles)
      : pool(std::move(pool)), handles(std::move(handles)) {}
  ~Loan() {
    for (Handle handle : handles) pool->give(handle);
  }
  // A copy would give the same handles back twice, and two later users would then share one
  // texture or buffer.
  Loan(const Loan&) = delete;
  Loan& operator=(const Loan&) = delete;
  std::shared_ptr<OVLUploadPool> pool;
  std::vector<Handle> handles;
};
using StagingLoan = Loan<gpu::BufferHandle>;
using PlaneLoan = Loan<gpu::TextureHandle>;

}  // namespace

OVLOwnedTexture::~OVLOwnedTexture() {
  if (texture_) device_->release(texture_);
}

OVLTextureBacking::OVLTextureBacking(std::shared_ptr<OVLTextureCache> cache, PixelBufferRef pixelBuffer,
                                     gpu::TextureHandle texture, gpu::TextureHandle secondTexture)
    : cache_(std::move(cache)), pixelBuffer_(std::move(pixelBuffer)), textures_{texture, secondTexture} {}

OVLTextureBacking::~OVLTextureBacking() {
  for (gpu::TextureHandle texture : textures_) {
    // Skips empty handles, such as the one convert passes because its planes belong to a
    // PlaneLoan.
    if (texture) cache_->uploadPool()->give(texture);
  }
  pixelBuffer_.reset();
}

OVLUploadPool::~OVLUploadPool() { clear(); }

// Hands over an idle texture that matches in format, size, usage and storage, or an empty handle
// if there is none. Erasing it from the list makes the caller its owner, who must give it back or
// release it.
gpu::TextureHandle OVLUploadPool::takeTexture(const gpu::TextureDescriptor& descriptor) {
  std::lock_guard lock(mutex);
  for (auto it = textures.begin(); it != textures.end(); ++it) {
    const auto info = device->textureInfo(*it);
    if (info && info->format == descriptor.format && info->width == descriptor.width &&
        info->height == descriptor.height && info->usage == descriptor.usage && info->storage == descriptor.storage) {
      const gpu::TextureHandle texture = *it;
      textures.erase(it);
      return texture;
    }
  }
  return {};
}

gpu::BufferHandle OVLUploadPool::takeBuffer(std::uint64_t length) {
  std::lock_guard lock(mutex);
  for (auto it = buffers.begin(); it != buffers.end(); ++it) {
    // Only the exact length fits; a larger idle buffer is passed over.
    if (device->bufferLength(*it) == length) {
      const gpu::BufferHandle buffer = *it;
      buffers.erase(it);
      return buffer;
    }
  }
  return {};
}

template <class Handle>
void OVLUploadPool::keep(std::vector<Handle>& idle, Handle handle, std::size_t most) {
  // New handles go to the back and the oldest is released from the front, so sizes no longer in
  // use drop out. With a limit of 4, a fifth handle pushes out the first.
  std::lock_guard lock(mutex);
  idle.push_back(handle);
  if (idle.size() > most) {
    device->release(idle.front());
    idle.erase(idle.begin());
  }
}

void OVLUploadPool::give(gpu::TextureHandle texture) { keep(textures, texture, kMaxIdleTextures); }

void OVLUploadPool::give(gpu::BufferHandle buffer) { keep(buffers, buffer, kMaxIdleBuffers); }

void OVLUploadPool::clear() {
  std::lock_guard lock(mutex);
  for (gpu::TextureHandle texture : textures) device->release(texture);
  for (gpu::BufferHandle buffer : buffers) device->release(buffer);
  textures.clear();
  buffers.clear();
}

OVLConversionPool::~OVLConversionPool() {
  for (gpu::TextureHandle texture : idle) device->release(texture);
}

// Returns the texture to the conversion pool. Room is made before adding, so the list does not
// grow past kMaxIdle.
OVLConversionLease::~OVLConversionLease() {
  std::lock_guard lock(pool_->mutex);
  if (pool_->idle.size() >= OVLConversionPool::kMaxIdle) {
    pool_->device->release(pool_->idle.front());
    pool_->idle.erase(pool_->idle.begin());
  }
  pool_->idle.push_back(texture_);
}

std::shared_ptr<OVLTextureCache> OVLTextureCache::create(std::shared_ptr<gpu::Device> device,
                                                         std::shared_ptr<gpu::CommandQueue> consumerQueue) {
  if (device == nullptr) return nullptr;
  std::shared_ptr<OVLTextureCache> cache(new OVLTextureCache());
  // Whether the caller shares its queue decides how convert ends: with a shared queue it returns
  // right after the commit, with a queue of its own it waits for the GPU. This is read before the
  // next line moves the pointer away.
  cache->asynchronousDecode_ = consumerQueue != nullptr;
  cache->decodeQueue_ = consumerQueue != nullptr ? std::move(consumerQueue) : device->newCommandQueue("Orvelune decode");
  cache->conversionPool_ = std::make_shared<OVLConversionPool>(device);
  cache->uploadPool_ = std::make_shared<OVLUploadPool>(device);
  Status status;
  gpu::ComputePipelineDescriptor pipeline;
  pipeline.library = &presentShaderLibrary();
  pipeline.function = "decodeVideo709";
  pipeline.threadgroupSize = {16, 16, 1};
  cache->decodePipeline_ = device->newComputePipeline(pipeline, status);
  if (device->info().software) {
    // Without it the kernel decodes as well, only slower.
    cache->decodeTwin_ = device->newRenderPipeline({&presentShaderLibrary(), "fullFrame", "decodeVideo709Fragment",
                                                    {}, gpu::PixelFormat::RGBA16Float, false, "Orvelune decode"},
                                                   status);
  }
  // Moved only now, after the last use of device above, but before the check below: a failed
  // create destroys the cache, whose destructor releases the pipelines through device_.
  cache->device_ = std::move(device);
  if (cache->decodeQueue_ == nullptr || !cache->decodePipeline_) return nullptr;
  return cache;
}

OVLTextureCache::~OVLTextureCache() {
  // A conversion in flight holds its backing, and the backing holds the cache, so the pipelines
  // are not released under a running decode.
  if (decodePipeline_) device_->release(decodePipeline_);
  if (decodeTwin_) device_->release(decodeTwin_);
}

// Textures still on lease are not touched here; they join the idle list when their lease ends.
void OVLTextureCache::releaseIdle() {
  flush();
  std::lock_guard lock(conversionPool_->mutex);
  for (gpu::TextureHandle texture : conversionPool_->idle) device_->release(texture);
  conversionPool_->idle.clear();
}

std::size_t OVLTextureCache::idleConversionCount() const {
  std::lock_guard lock(conversionPool_->mutex);
  return conversionPool_->idle.size();
}

// The handles are a copy of the list, but the pool still owns the textures: a later convert may
// reuse or release them.
std::vector<gpu::TextureHandle> OVLTextureCache::idleConversions() const {
  std::lock_guard lock(conversionPool_->mutex);
  return conversionPool_->idle;
}

std::shared_ptr<OVLFrame> OVLTextureCache::frameForPixelBuffer(const PixelBufferRef& pixelBuffer,
                                                               gpu::TextureUsage usage) {
  if (pixelBuffer == nullptr) return nullptr;
  switch (pixelBuffer->format()) {
    case PixelFormat::BGRA8: return wrap(pixelBuffer, gpu::PixelFormat::BGRA8Unorm, usage);
    case PixelFormat::RGBA16Float: return wrap(pixelBuffer, gpu::PixelFormat::RGBA16Float, usage);
    case PixelFormat::RGBA16: return wrap(pixelBuffer, gpu::PixelFormat::RGBA16Unorm, usage);
    case PixelFormat::YCbCr420Video10: return convert(pixelBuffer, usage);
  }
  return nullptr;  // '2vuy', 'x422', 8-bit 4:2:0 and every other layout
}

// Host memory cannot be sampled in place here: each plane is copied into a
// texture, at once or as the first step of `commandBuffer`.
gpu::TextureHandle OVLTextureCache::upload(const PixelBuffer& buffer, int plane, gpu::PixelFormat format,
                                           gpu::TextureUsage usage, gpu::CommandBuffer* commandBuffer,
                                           std::vector<gpu::BufferHandle>* staging) {
  gpu::TextureDescriptor descriptor;
  descriptor.format = format;
  descriptor.width = std::uint32_t(buffer.planeWidth(plane));
  descriptor.height = std::uint32_t(buffer.planeHeight(plane));
  descriptor.usage = usage;
  gpu::TextureHandle texture = uploadPool_->takeTexture(descriptor);
  if (!texture) texture = device_->newTexture(descriptor);
  if (!texture) return {};
  const std::uint64_t bytesPerRow = buffer.bytesPerRow(plane);
  // Without a command buffer the copy is done at once and staging may be null, as in wrap. With
  // one, staging must point to a list.
  if (commandBuffer == nullptr) {
    if (device_->replaceRegion(texture, buffer.planeData(plane), bytesPerRow).ok()) return texture;
    uploadPool_->give(texture);
    return {};
  }
  // Counts whole rows with their padding, so that one memcpy moves the plane: chroma of a
  // 1920x1080 picture is 3840 * 540 = 2073600 bytes.
  const std::uint64_t length = bytesPerRow * descriptor.height;
  gpu::BufferHandle bytes = uploadPool_->takeBuffer(length);
  if (!bytes) bytes = device_->newBuffer(length, gpu::StorageMode::Shared);
  void* mapped = bytes ? device_->contents(bytes) : nullptr;
  if (mapped == nullptr) {
    // Released, not pooled: the next upload of this length would take the same unmappable buffer
    // again.
    if (bytes) device_->release(bytes);
    uploadPool_->give(texture);
    return {};
  }
  std::memcpy(mapped, buffer.planeData(plane), length);
  gpu::BlitEncoder blit = commandBuffer->blitCommandEncoder();
  blit.copyBufferToTexture(bytes, 0, bytesPerRow, texture);
  blit.endEncoding();
  // The GPU reads these bytes only after the commit, so the buffer passes to the caller, who must
  // keep it out of the pool until the copy has run.
  staging->push_back(bytes);
  return texture;
}

std::shared_ptr<OVLFrame> OVLTextureCache::wrap(const PixelBufferRef& pixelBuffer, gpu::PixelFormat format,
                                                gpu::TextureUsage usage) {
  gpu::TextureHandle texture = upload(*pixelBuffer, 0, format, usage, nullptr, nullptr);
  if (!texture) return nullptr;
  // The backing returns the texture to the upload pool when the last holder of the frame lets go.
  auto backing = std::make_shared<OVLTextureBacking>(shared_from_this(), pixelBuffer, texture);
  return std::make_shared<OVLFrame>(texture, backing, pixelBuffer);
}

std::shared_ptr<OVLFrame> OVLTextureCache::convert(const PixelBufferRef& pixelBuffer, gpu::TextureUsage usage) {
  gpu::CommandBuffer commandBuffer = decodeQueue_->commandBuffer();
  if (!commandBuffer) return nullptr;
  commandBuffer.setLabel("Orvelune decode");
  std::vector<gpu::BufferHandle> staging;
  // Nothing has read the staging buffers before the commit.
  auto releaseStaging = [&] {
    for (gpu::BufferHandle bytes : staging) uploadPool_->give(bytes);
  };
  const gpu::TextureUsage planeUsage = gpu::kTextureUsageShaderRead;
  gpu::TextureHandle luma = upload(*pixelBuffer, 0, gpu::PixelFormat::R16Unorm, planeUsage, &commandBuffer, &staging);
  if (!luma) {
    releaseStaging();
    return nullptr;
  }
  gpu::TextureHandle chroma = upload(*pixelBuffer, 1, gpu::PixelFormat::RG16Unorm, planeUsage, &commandBuffer, &staging);
  if (!chroma) {
    // No loan owns the luma plane yet, so it is given back by hand. Once planes exists below, an
    // early return needs to hand back only the staging buffers.
    uploadPool_->give(luma);
    releaseStaging();
    return nullptr;
  }
  // The planes serve the conversion alone: they go back with its command
  // buffer, and the frame keeps its picture and its conversion.
  auto planes = std::make_shared<PlaneLoan>(uploadPool_, std::vector<gpu::TextureHandle>{luma, chroma});
  auto backing = std::make_shared<OVLTextureBacking>(shared_from_this(), pixelBuffer, gpu::TextureHandle{});

  const std::uint32_t width = std::uint32_t(pixelBuffer->width());
  const std::uint32_t height = std::uint32_t(pixelBuffer->height());
  const gpu::TextureUsage resultUsage = usage | kConvertedUsageAdded;
  gpu::TextureHandle result;
  {
    std::lock_guard lock(conversionPool_->mutex);
    auto& idle = conversionPool_->idle;
    for (auto it = idle.begin(); it != idle.end(); ++it) {
      auto info = device_->textureInfo(*it);
      // The format is not compared, because convert puts only RGBA16Float textures into this pool.
      // The usage must include the added write flag, or no idle texture would match.
      if (info && info->width == width && info->height == height && info->usage == resultUsage) {
        result = *it;
        idle.erase(it);
        break;
      }
    }
    if (!result) {
      // A size or usage change: the idle textures will not fit again.
      for (gpu::TextureHandle texture : idle) device_->release(texture);
      idle.clear();
    }
  }
  if (!result) {
    gpu::TextureDescriptor descriptor;
    descriptor.format = gpu::PixelFormat::RGBA16Float;
    descriptor.width = width;
    descriptor.height = height;
    descriptor.usage = resultUsage;
    result = device_->newTexture(descriptor);
    if (!result) {
      releaseStaging();
      return nullptr;
    }
  }
  // From here the lease owns the result, and every way out returns it to the pool.
  auto lease = std::make_shared<OVLConversionLease>(result, conversionPool_);

  auto bind = [&](gpu::ResourceEncoder& encoder) {
    encoder.setTexture(luma, 0);
    encoder.setTexture(chroma, 1);
    // With failConversions_ set, the output stays unbound and the branch below takes the compute
    // path even where a twin exists.
    if (!failConversions_) encoder.setTexture(result, 2);
  };
  if (decodeTwin_ && !failConversions_) {
    gpu::RenderEncoder encoder =
        commandBuffer.renderCommandEncoder({result, gpu::LoadAction::Load, {0, 0, 0, 0}});
    encoder.setRenderPipeline(decodeTwin_);
    bind(encoder);
    encoder.drawPrimitives(0, 3);
    encoder.endEncoding();
  } else {
    gpu::ComputeEncoder encoder = commandBuffer.computeCommandEncoder();
    encoder.setComputePipeline(decodePipeline_);
    bind(encoder);
    encoder.dispatchThreads(width, height, 1);
    encoder.endEncoding();
  }
  // Counted before the commit, since the completion handler may run on another thread before
  // commit returns.
  ++*conversionsInFlight_;
  // The handler uses only the counter; the other captures are there for their lifetime. They keep
  // the picture, the result, the planes and the staging buffers out of the pools until the GPU is
  // done. Moving staging into its loan also ends the need for releaseStaging.
  commandBuffer.addCompletedHandler(
      [backing, lease, planes, copied = std::make_shared<StagingLoan>(uploadPool_, std::move(staging)),
       inFlight = conversionsInFlight_](const gpu::CompletedCommandBuffer&) { --*inFlight; });
  commandBuffer.commit();
  // With a shared queue the frame goes out before the decode has finished, and a decode that fails
  // later is not reported here. Otherwise an error gives null, and the lease puts the result back.
  if (!asynchronousDecode_) {
    commandBuffer.waitUntilCompleted();
    if (commandBuffer.status() == gpu::CommandBufferStatus::Error) return nullptr;
  }
  // The frame takes a single owner, so the pair ties the picture and the result's lease to its
  // life. Moving them is fine here: the handler captured its own copies.
  auto both = std::make_shared<std::pair<std::shared_ptr<OVLTextureBacking>, std::shared_ptr<OVLConversionLease>>>(
      std::move(backing), std::move(lease));
  return std::make_shared<OVLFrame>(result, both, pixelBuffer);
}

}  // namespace orvelune::media
