// Output frames of an export and the previews made from them.
#include <algorithm>

#include "export_internal.h"
#include "export_plan.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace orvelune::media::exporting {

void OutputFrame::encodeReadback(gpu::CommandBuffer& commandBuffer) const {
  gpu::BlitEncoder blit = commandBuffer.blitCommandEncoder();
  blit.copyTextureToBuffer(texture, pixels, 0, bytesPerRow);
  blit.endEncoding();
}

OutputFramePool::OutputFramePool(std::shared_ptr<gpu::Device> device, PixelFormat format, int width, int height)
    : device_(std::move(device)), format_(format), width_(width), height_(height) {}

OutputFramePool::~OutputFramePool() {
  for (OutputFrame* frame : idle_) release(frame);
}

void OutputFramePool::release(OutputFrame* frame) {
  if (frame->texture) frame->device->release(frame->texture);
  if (frame->pixels) frame->device->release(frame->pixels);
  delete frame;
}

void OutputFramePool::recycle(OutputFrame* frame) {
  std::lock_guard lock(mutex_);
  if (idle_.size() < kMaxIdle) {
    idle_.push_back(frame);
  } else {
    release(frame);
  }
}

std::shared_ptr<OutputFrame> OutputFramePool::make() {
  // Frames outlive the pool: they then go on their own.
  auto deleter = [weak = weak_from_this()](OutputFrame* frame) {
    if (auto pool = weak.lock()) {
      pool->recycle(frame);
    } else {
      release(frame);
    }
  };
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      OutputFrame* frame = idle_.back();
      idle_.pop_back();
      return std::shared_ptr<OutputFrame>(frame, deleter);
    }
  }
  auto frame = std::make_unique<OutputFrame>();
  frame->device = device_;
  frame->width = width_;
  frame->height = height_;
  frame->format = format_;
  frame->bytesPerRow = std::uint64_t(width_) * std::uint64_t(bytesPerPixel(format_, 0));
  gpu::TextureDescriptor descriptor;
  descriptor.format = format_ == PixelFormat::RGBA16 ? gpu::PixelFormat::RGBA16Unorm : gpu::PixelFormat::BGRA8Unorm;
  descriptor.width = std::uint32_t(width_);
  descriptor.height = std::uint32_t(height_);
  descriptor.usage = gpu::kTextureUsageShaderRead | gpu::kTextureUsageShaderWrite;
  descriptor.label = "Orvelune export frame";
  frame->texture = device_->newTexture(descriptor);
  frame->pixels = device_->newBuffer(frame->bytesPerRow * std::uint64_t(height_), gpu::StorageMode::Shared);
  if (!frame->texture || !frame->pixels) {
    release(frame.release());
    return nullptr;
  }
  return std::shared_ptr<OutputFrame>(frame.release(), deleter);
}

PreviewScaler::~PreviewScaler() { sws_freeContext(context_); }

PixelBufferRef PreviewScaler::scaled(const OutputFrame& frame) {
  const PreviewSize size = previewSize(frame.width, frame.height);
  const AVPixelFormat from = frame.format == PixelFormat::RGBA16 ? AV_PIX_FMT_RGBA64LE : AV_PIX_FMT_BGRA;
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
