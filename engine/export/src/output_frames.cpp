// Output frames of an export, their host copies and the previews made
// from them.
#include <algorithm>

#include "export_internal.h"
#include "export_plan.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace orvelune::media::exporting {

// Only records the copy from the frame's texture into its picture's buffer. The picture's bytes
// hold this frame once the GPU has run the command buffer, so readers must wait for that.
void OutputFrame::encodeReadback(gpu::CommandBuffer& commandBuffer) const {
  gpu::BlitEncoder blit = commandBuffer.blitCommandEncoder();
  blit.copyTextureToBuffer(texture, picture->pixels, 0, picture->bytesPerRow);
  blit.endEncoding();
}

OutputFramePool::OutputFramePool(std::shared_ptr<gpu::Device> device, PixelFormat format, int width, int height)
    : device_(std::move(device)),
      format_(format),
      width_(width),
      height_(height),
      bytesPerRow_(std::uint64_t(width) * std::uint64_t(bytesPerPixel(format, 0))) {}

// Frees just the idle textures and pictures. Those still in use are not in these lists; their
// deleters find the pool gone and release them through the device pointer they carry.
OutputFramePool::~OutputFramePool() {
  for (gpu::TextureHandle texture : idleTextures_) device_->release(texture);
  for (HostPicture* picture : idlePictures_) {
    device_->release(picture->pixels);
    delete picture;
  }
}

// Called from a frame's deleter, on whichever thread drops the last reference, hence the lock. Up
// to kMaxIdle textures are kept; one more goes back to the device, so a burst of frames does not
// hold its memory for good.
void OutputFramePool::recycle(gpu::TextureHandle texture) {
  std::lock_guard lock(mutex_);
  if (idleTextures_.size() < kMaxIdle) {
    idleTextures_.push_back(texture);
    return;
  }
  device_->release(texture);
}

void OutputFramePool::recycle(HostPicture* picture) {
  std::lock_guard lock(mutex_);
  if (idlePictures_.size() < kMaxIdle) {
    idlePictures_.push_back(picture);
    return;
  }
  device_->release(picture->pixels);
  delete picture;
}

// Hands out the texture returned last, or makes a new one once the lock is let go. A reused
// texture still holds an earlier frame's pixels, so whoever draws into it must cover all of it.
gpu::TextureHandle OutputFramePool::takeTexture() {
  {
    std::lock_guard lock(mutex_);
    if (!idleTextures_.empty()) {
      const gpu::TextureHandle texture = idleTextures_.back();
      idleTextures_.pop_back();
      return texture;
    }
  }
  gpu::TextureDescriptor descriptor;
  descriptor.format = format_ == PixelFormat::RGBA16 ? gpu::PixelFormat::RGBA16Unorm : gpu::PixelFormat::BGRA8Unorm;
  descriptor.width = std::uint32_t(width_);
  descriptor.height = std::uint32_t(height_);
  descriptor.usage = gpu::kTextureUsageShaderRead | gpu::kTextureUsageShaderWrite;
  descriptor.label = "Orvelune export frame";
  return device_->newTexture(descriptor);
}

// The pool must itself be owned by a shared_ptr: otherwise weak_from_this() is empty and no
// picture would ever be reused.
std::shared_ptr<HostPicture> OutputFramePool::takePicture() {
  // Pictures outlive the pool when the writer still holds one: they then go
  // on their own.
  auto deleter = [weak = weak_from_this()](HostPicture* picture) {
    if (auto pool = weak.lock()) {
      pool->recycle(picture);
    } else {
      picture->device->release(picture->pixels);
      delete picture;
    }
  };
  {
    std::lock_guard lock(mutex_);
    if (!idlePictures_.empty()) {
      HostPicture* picture = idlePictures_.back();
      idlePictures_.pop_back();
      // An idle picture is a bare pointer owned by the pool. Wrapping it again with the same
      // deleter brings it back here after each use.
      return std::shared_ptr<HostPicture>(picture, deleter);
    }
  }
  auto picture = std::make_unique<HostPicture>();
  picture->device = device_;
  picture->width = width_;
  picture->height = height_;
  picture->format = format_;
  picture->bytesPerRow = bytesPerRow_;
  picture->pixels = device_->newBuffer(bytesPerRow_ * std::uint64_t(height_), gpu::StorageMode::Shared);
  // Without a buffer the unique_ptr still owns the picture and deletes it, and the caller gets
  // null.
  if (!picture->pixels) return nullptr;
  return std::shared_ptr<HostPicture>(picture.release(), deleter);
}

// Pairs a texture with a host picture, or returns null if either cannot be had. The two are
// recycled apart, so a picture may stay in use after its frame is gone.
std::shared_ptr<OutputFrame> OutputFramePool::make() {
  std::shared_ptr<HostPicture> picture = takePicture();
  if (!picture) return nullptr;
  const gpu::TextureHandle texture = takeTexture();
  // The picture taken above returns to the pool through its deleter when this gives up.
  if (!texture) return nullptr;
  auto frame = std::make_unique<OutputFrame>();
  frame->device = device_;
  frame->texture = texture;
  frame->picture = std::move(picture);
  frame->width = width_;
  frame->height = height_;
  // Frames outlive the pool: their texture then goes on its own.
  return std::shared_ptr<OutputFrame>(frame.release(), [weak = weak_from_this()](OutputFrame* frame) {
    if (auto pool = weak.lock()) {
      pool->recycle(frame->texture);
    } else {
      frame->device->release(frame->texture);
    }
    // Drops the frame's hold on its picture, which goes back to the pool unless someone else still
    // holds it.
    delete frame;
  });
}

PreviewScaler::~PreviewScaler() { sws_freeContext(context_); }

PixelBufferRef PreviewScaler::scaled(const HostPicture& frame) {
  const PreviewSize size = previewSize(frame.width, frame.height);
  const AVPixelFormat from = frame.format == PixelFormat::RGBA16 ? AV_PIX_FMT_RGBA64LE : AV_PIX_FMT_BGRA;
  // Reuses the context while sizes and format stay the same; otherwise swscale frees the old one
  // and returns a new one. The result must therefore replace context_ even when it is null, or the
  // destructor would free a dead pointer.
  context_ = sws_getCachedContext(context_, frame.width, frame.height, from, size.width, size.height,
                                  AV_PIX_FMT_BGRA, SWS_AREA, nullptr, nullptr, nullptr);
  PixelBufferRef image = PixelBuffer::create(PixelFormat::BGRA8, size.width, size.height);
  if (!context_ || !image) return nullptr;
  const std::uint8_t* source[1] = {frame.bytes()};
  const int sourceStride[1] = {int(frame.bytesPerRow)};
  std::uint8_t* destination[1] = {image->planeData(0)};
  const int destinationStride[1] = {int(image->bytesPerRow(0))};
  sws_scale(context_, source, sourceStride, 0, frame.height, destination, destinationStride);
  return image;
}

}  // namespace orvelune::media::exporting
