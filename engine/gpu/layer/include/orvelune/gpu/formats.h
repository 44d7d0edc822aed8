// Pixel formats and texture usage, numbered as the engine's records and
// texture-pool accounting number them.
#pragma once

#include <cstdint>

namespace orvelune::gpu {

enum class PixelFormat : std::uint64_t {
  Invalid = 0,
  R16Unorm = 20,
  R32Float = 55,
  RG16Unorm = 60,
  RGBA8Unorm = 70,
  BGRA8Unorm = 80,
  RG32Float = 105,
  RGBA16Unorm = 110,
  RGBA16Float = 115,
  RGBA32Float = 125,
};

// Whether `value` is one of the formats above (Invalid excluded).
bool isPixelFormat(std::uint64_t value);
// Bytes one pixel occupies in memory; 0 for Invalid.
std::uint32_t bytesPerPixel(PixelFormat format);
const char* pixelFormatName(PixelFormat format);

using TextureUsage = std::uint64_t;
inline constexpr TextureUsage kTextureUsageShaderRead = 1;
inline constexpr TextureUsage kTextureUsageShaderWrite = 2;
inline constexpr TextureUsage kTextureUsageRenderTarget = 4;
inline constexpr TextureUsage kTextureUsageKnown = 7;

enum class StorageMode : std::uint8_t {
  Shared,   // buffers: mapped and visible to the CPU
  Private,  // GPU only
};

enum class Swizzle : std::uint8_t { Red, Green, Blue, Alpha, Zero, One };

struct SwizzleChannels {
  Swizzle red = Swizzle::Red;
  Swizzle green = Swizzle::Green;
  Swizzle blue = Swizzle::Blue;
  Swizzle alpha = Swizzle::Alpha;

  bool isIdentity() const {
    return red == Swizzle::Red && green == Swizzle::Green && blue == Swizzle::Blue &&
           alpha == Swizzle::Alpha;
  }
};

// Red and blue exchanged: how a BGRA picture is seen as RGBA.
inline constexpr SwizzleChannels kSwapRedBlue{Swizzle::Blue, Swizzle::Green, Swizzle::Red,
                                              Swizzle::Alpha};

}  // namespace orvelune::gpu
