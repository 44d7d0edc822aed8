// Finds scan lines already visible in a source picture (an emulator
// screenshot, a photo of a CRT) so the emulated raster can line up with them.
// Every function is pure and may run on any thread; every failure gives an
// empty result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace orvelune {

struct LineStructure {
  float period = 0.0f;  // picture rows per scan line
  float phase = 0.0f;   // offset of the line grid in rows, in (−period/2, period/2]
  std::int32_t lines = 0;
  std::int32_t rows = 0;    // picture height the measurement was made on
  float confidence = 0.0f;  // 0..1
};

// Pixel layouts a picture may be measured in.
enum class LinePixels : std::int32_t {
  RGBAFloat = 0,  // four 32-bit floats per pixel
  FourBytes = 1,  // BGRA or RGBA, 8 bits each
  Luma16 = 2,     // one 16-bit channel (the luma plane of 10-bit 4:2:0)
};

// The core: a row-major array of height × width luminance samples.
std::optional<LineStructure> detectLineStructure(const float* rows, int width, int height);

// Samples up to 64 columns of a picture in memory and runs the core.
// bottomUp: the first row in memory is the picture's bottom row.
std::optional<LineStructure> detectLineStructure(const void* pixels, std::size_t bytesPerRow,
                                                 int width, int height, LinePixels layout,
                                                 bool bottomUp);

// The same structure for the picture turned upside down.
LineStructure flipped(const LineStructure& structure);

// Pixel buffers: only 32-bit BGRA and 10-bit 4:2:0 bi-planar video range are
// measured; the codes are the buffers' four-character format codes.
constexpr std::uint32_t fourCharCode(const char (&code)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}
inline constexpr std::uint32_t kLineFormatBGRA = fourCharCode("BGRA");
inline constexpr std::uint32_t kLineFormat420TenBit = fourCharCode("x420");

// A pixel buffer as measuring sees it: its format and its first plane (the
// whole picture for BGRA, the luma plane for 4:2:0), already locked for
// reading by the caller.
struct LinePlaneView {
  std::uint32_t format = 0;
  const void* base = nullptr;
  std::size_t bytesPerRow = 0;
  int width = 0;
  int height = 0;
};

// Measures a pixel buffer, top row first; other formats give no result.
std::optional<LineStructure> measureLines(const LinePlaneView& buffer);

}  // namespace orvelune
