// Every picture entering the host, handed on as one frame: a GPU texture the
// engine samples, what keeps that texture alive, the pixel buffer it came
// from and the host time it was captured at.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/device.h"
#include "orvelune/media/pixel_buffer.h"

namespace orvelune::media {

class OVLTextureCache;

// Keeps a frame's texture alive; releasing the last reference releases what
// it holds.
using OVLBacking = std::shared_ptr<const void>;

class OVLFrame {
 public:
  OVLFrame(gpu::TextureHandle texture, OVLBacking backing, PixelBufferRef pixelBuffer = nullptr)
      : backing_(std::move(backing)), texture_(texture), pixelBuffer_(std::move(pixelBuffer)) {}

  gpu::TextureHandle texture() const { return texture_; }
  const PixelBufferRef& pixelBuffer() const { return pixelBuffer_; }
  const OVLBacking& backing() const { return backing_; }
  // Host time (CLOCK_MONOTONIC seconds) of the capture; 0 when unknown.
  double captureTime() const { return captureTime_; }
  void setCaptureTime(double seconds) { captureTime_ = seconds; }

 private:
  OVLBacking backing_;
  gpu::TextureHandle texture_;
  PixelBufferRef pixelBuffer_;
  double captureTime_ = 0;
};

// A texture owned by nobody else: released on the device with the backing.
class OVLOwnedTexture {
 public:
  OVLOwnedTexture(std::shared_ptr<gpu::Device> device, gpu::TextureHandle texture)
      : device_(std::move(device)), texture_(texture) {}
  ~OVLOwnedTexture();
  OVLOwnedTexture(const OVLOwnedTexture&) = delete;
  OVLOwnedTexture& operator=(const OVLOwnedTexture&) = delete;

 private:
  std::shared_ptr<gpu::Device> device_;
  gpu::TextureHandle texture_;
};

// The textures made from one pixel buffer; keeps the cache alive as long as
// any of them, and gives them back to its upload pool.
class OVLTextureBacking {
 public:
  OVLTextureBacking(std::shared_ptr<OVLTextureCache> cache, PixelBufferRef pixelBuffer, gpu::TextureHandle texture,
                    gpu::TextureHandle secondTexture = {});
  ~OVLTextureBacking();
  OVLTextureBacking(const OVLTextureBacking&) = delete;
  OVLTextureBacking& operator=(const OVLTextureBacking&) = delete;

 private:
  std::shared_ptr<OVLTextureCache> cache_;
  PixelBufferRef pixelBuffer_;
  gpu::TextureHandle textures_[2];
};

// Plane textures and staging buffers of the last uploads, oldest first, kept
// for the next picture of the same size: fresh memory costs a software
// device a page fault on every first touch, and freeing it stalls every
// thread of the process.
struct OVLUploadPool {
  static constexpr std::size_t kMaxIdleTextures = 6;
  static constexpr std::size_t kMaxIdleBuffers = 4;
  explicit OVLUploadPool(std::shared_ptr<gpu::Device> device) : device(std::move(device)) {}
  ~OVLUploadPool();

  // An idle texture made from an equal descriptor, else none.
  gpu::TextureHandle takeTexture(const gpu::TextureDescriptor& descriptor);
  // An idle buffer of exactly this length, else none.
  gpu::BufferHandle takeBuffer(std::uint64_t length);
  // Back to idle; the oldest beyond the limit are released.
  void give(gpu::TextureHandle texture);
  void give(gpu::BufferHandle buffer);
  void clear();

  std::shared_ptr<gpu::Device> device;
  std::mutex mutex;
  std::vector<gpu::TextureHandle> textures;
  std::vector<gpu::BufferHandle> buffers;

 private:
  template <class Handle>
  void keep(std::vector<Handle>& idle, Handle handle, std::size_t most);
};

// Idle converted textures, oldest first; at most three are kept.
struct OVLConversionPool {
  static constexpr std::size_t kMaxIdle = 3;
  explicit OVLConversionPool(std::shared_ptr<gpu::Device> device) : device(std::move(device)) {}
  ~OVLConversionPool();

  std::shared_ptr<gpu::Device> device;
  std::mutex mutex;
  std::vector<gpu::TextureHandle> idle;
};

// A converted texture on loan to one frame; returned to the pool when the
// frame and the conversion's command buffer are both done with it.
class OVLConversionLease {
 public:
  OVLConversionLease(gpu::TextureHandle texture, std::shared_ptr<OVLConversionPool> pool)
      : texture_(texture), pool_(std::move(pool)) {}
  ~OVLConversionLease();
  OVLConversionLease(const OVLConversionLease&) = delete;
  OVLConversionLease& operator=(const OVLConversionLease&) = delete;
  gpu::TextureHandle texture() const { return texture_; }

 private:
  gpu::TextureHandle texture_;
  std::shared_ptr<OVLConversionPool> pool_;
};

class OVLTextureCache : public std::enable_shared_from_this<OVLTextureCache> {
 public:
  // None when the decode pipeline cannot be made. With a consumer queue the
  // 'x420' conversion is committed on it and never waited for; without one
  // a queue of its own is made and every conversion is waited for.
  static std::shared_ptr<OVLTextureCache> create(std::shared_ptr<gpu::Device> device,
                                                 std::shared_ptr<gpu::CommandQueue> consumerQueue = nullptr);
  ~OVLTextureCache();

  // A frame for the pixel buffer: BGRA8, RGBA16Float and RGBA16 are uploaded
  // as they are; 'x420' is converted to RGBA16Float. `usage` applies to the
  // texture the caller reads (1 read, 2 write, 4 render target). None for any
  // other format or a failure; the cache stays usable.
  std::shared_ptr<OVLFrame> frameForPixelBuffer(const PixelBufferRef& pixelBuffer, gpu::TextureUsage usage);
  // Lets the idle upload textures and buffers go, as playback stops.
  void flush() { uploadPool_->clear(); }
  // Lets the idle conversions go too.
  void releaseIdle();

  const std::shared_ptr<gpu::Device>& device() const { return device_; }
  bool asynchronousDecode() const { return asynchronousDecode_; }
  std::size_t idleConversionCount() const;
  // Conversions committed whose command buffer has not completed: each
  // holds its decoded picture, its planes and its result.
  std::size_t conversionsInFlight() const { return conversionsInFlight_->load(); }
  std::vector<gpu::TextureHandle> idleConversions() const;
  const std::shared_ptr<OVLUploadPool>& uploadPool() const { return uploadPool_; }

#ifdef ORVELUNE_QA_HOOKS
  // Makes every conversion's command buffer end with an error.
  void failConversionsForTesting(bool fail) { failConversions_ = fail; }
#endif

 private:
  OVLTextureCache() = default;
  std::shared_ptr<OVLFrame> wrap(const PixelBufferRef& pixelBuffer, gpu::PixelFormat format, gpu::TextureUsage usage);
  std::shared_ptr<OVLFrame> convert(const PixelBufferRef& pixelBuffer, gpu::TextureUsage usage);
  gpu::TextureHandle upload(const PixelBuffer& buffer, int plane, gpu::PixelFormat format, gpu::TextureUsage usage,
                            gpu::CommandBuffer* commandBuffer, std::vector<gpu::BufferHandle>* staging);

  std::shared_ptr<gpu::Device> device_;
  std::shared_ptr<gpu::CommandQueue> decodeQueue_;
  gpu::ComputePipelineHandle decodePipeline_;
  // The decode drawn as a fragment shader, on a software device (where a
  // render pass writes a picture faster than a kernel); null elsewhere.
  gpu::RenderPipelineHandle decodeTwin_;
  std::shared_ptr<OVLConversionPool> conversionPool_;
  std::shared_ptr<OVLUploadPool> uploadPool_;
  bool asynchronousDecode_ = false;
  bool failConversions_ = false;
  std::shared_ptr<std::atomic<std::size_t>> conversionsInFlight_ = std::make_shared<std::atomic<std::size_t>>(0);
};

}  // namespace orvelune::media
