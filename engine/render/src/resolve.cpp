// Images handed to the engine, as the textures its passes use.
#include <string>

#include "engine_impl.h"
#include "frame.h"

namespace orvelune::gpu {

namespace {

// Rows and offsets of buffer images must be multiples of this many bytes: a
// multiple of every pixel size the layouts use, as copies between buffers
// and textures need.
constexpr std::uint64_t kBufferRowAlignment = 16;

PixelFormat formatOf(std::uint8_t layout) {
  switch (layout) {
    case GpuImage::kLayoutRGBA32Float: return PixelFormat::RGBA32Float;
    case GpuImage::kLayoutRGBA16Float: return PixelFormat::RGBA16Float;
    case GpuImage::kLayoutR32Float: return PixelFormat::R32Float;
    default: return PixelFormat::Invalid;
  }
}

}  // namespace

TextureHandle Engine::Impl::resolve(const GpuImage& image, TextureUsage usage, Frame& frame,
                                    Status& status) {
  if (image.empty()) {
    status = Status::failure("GpuImage has no handle");
    return {};
  }
  if (image.kind == GpuImage::kTexture) {
    const TextureHandle texture = image.texture();
    if (!texture || !device->textureInfo(texture)) {
      status = Status::failure("GpuImage handle is not a live texture");
      return {};
    }
    return texture;
  }

  const BufferHandle buffer = image.buffer();
  const PixelFormat format = formatOf(image.layout);
  if (!buffer || format == PixelFormat::Invalid) {
    status = Status::failure("failed to wrap MTLBuffer as a linear texture");
    return {};
  }
  if (image.bytesPerRow % kBufferRowAlignment != 0 || image.offset % kBufferRowAlignment != 0) {
    status = Status::failure("buffer rows/offset not aligned to " +
                             std::to_string(kBufferRowAlignment) +
                             " bytes; cannot wrap as texture");
    return {};
  }
  const std::uint64_t rowBytes = std::uint64_t{image.width} * bytesPerPixel(image.layout);
  if (image.bytesPerRow < rowBytes ||
      device->bufferLength(buffer) < image.offset + image.bytesPerRow * image.height) {
    status = Status::failure("buffer is too small for the described image");
    return {};
  }
  // The layer has no textures over buffers: the pixels travel by copy.
  const TextureHandle texture =
      frame.pool()->acquire(format, image.width, image.height, kTextureUsageShaderRead | kTextureUsageShaderWrite);
  if (!texture) {
    status = Status::failure("failed to wrap MTLBuffer as a linear texture");
    return {};
  }
  frame.borrow(texture);
  // A written image starts from the buffer's pixels too: a region render
  // leaves the rest of the picture as it was.
  frame.uploadBeforeFirstPass(buffer, image.offset, image.bytesPerRow, texture);
  if (usage & kTextureUsageShaderWrite) {
    frame.writeBackAfterLastPass(texture, buffer, image.offset, image.bytesPerRow);
    return texture;
  }
  if (!image.bgra) return texture;
  const TextureHandle view = device->newTextureView(texture, kSwapRedBlue);
  if (!view) {
    status = Status::failure("failed to make a channel-swizzled view of a BGRA buffer");
    return {};
  }
  frame.releaseOnCompletion(view);
  return view;
}

}  // namespace orvelune::gpu
