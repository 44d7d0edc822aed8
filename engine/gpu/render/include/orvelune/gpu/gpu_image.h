// A picture handed to the engine, as a texture or as rows in a buffer, and the
// rectangles that say which part of the output to render.
#pragma once

#include <cstdint>

#include "orvelune/gpu/handles.h"

namespace orvelune::gpu {

struct GpuImage {
  static constexpr std::uint8_t kTexture = 0;
  static constexpr std::uint8_t kBuffer = 1;

  static constexpr std::uint8_t kLayoutRGBA32Float = 0;  // 16 bytes a pixel
  static constexpr std::uint8_t kLayoutRGBA16Float = 1;  // 8 bytes
  static constexpr std::uint8_t kLayoutR32Float = 2;     // 4 bytes

  std::uint8_t kind = kTexture;
  // Not owned: the caller keeps it alive until the command buffer completes.
  // None: the image is absent.
  ResourceHandle handle;
  bool rowZeroIsBottom = false;
  // Buffer images only.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t bytesPerRow = 0;
  std::uint64_t offset = 0;
  std::uint8_t layout = kLayoutRGBA32Float;
  bool bgra = false;

  bool empty() const { return !handle; }
  TextureHandle texture() const { return kind == kTexture ? handle.texture() : TextureHandle{}; }
  BufferHandle buffer() const { return kind == kBuffer ? handle.buffer() : BufferHandle{}; }
};

// Bytes one pixel of a buffer layout takes; 0 for an unknown layout.
constexpr std::uint32_t bytesPerPixel(std::uint8_t layout) {
  return layout == GpuImage::kLayoutRGBA32Float   ? 16
         : layout == GpuImage::kLayoutRGBA16Float ? 8
         : layout == GpuImage::kLayoutR32Float    ? 4
                                                  : 0;
}

// A rectangle in output pixels.
struct Region {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The destination shows part of a larger virtual output (a magnified view or
// a tile): its first pixel lies at (x, y) of a fullWidth × fullHeight picture.
struct Viewport {
  std::uint32_t fullWidth = 0;
  std::uint32_t fullHeight = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
};

}  // namespace orvelune::gpu
