/*
 * Reduces a picture in memory to at most 64 columns of luminance over its full height and passes
 * that small array to the core detector. A pixel buffer enters through a check of its format code,
 * which picks the layout; the layout then fixes both the pixel size and how a pixel is read.
 * Samples are stored top row first whatever the memory order, so the phase counts from the
 * picture's top.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "orvelune/line_structure.h"

namespace orvelune {
namespace {

constexpr int kColumns = 64;

std::size_t bytesPerPixel(LinePixels layout) {
  switch (layout) {
    case LinePixels::RGBAFloat:
      return 16;
    case LinePixels::FourBytes:
      return 4;
    case LinePixels::Luma16:
      return 2;
  }
  // Reached by a value outside the enum; the caller takes 0 as a refusal.
  return 0;
}

// Luminance with weights symmetric in the first and third channel, so BGRA
// and RGBA read the same.
float luminance(const unsigned char* pixel, LinePixels layout) {
  switch (layout) {
    case LinePixels::RGBAFloat: {
      float c[3];
      // Copied bytewise because the row stride need not keep floats aligned.
      std::memcpy(c, pixel, sizeof c);
      return 0.25f * c[0] + 0.5f * c[1] + 0.25f * c[2];
    }
    case LinePixels::FourBytes:
      return (0.25f * pixel[0] + 0.5f * pixel[1] + 0.25f * pixel[2]) / 255.0f;
    case LinePixels::Luma16: {
      std::uint16_t v;
      std::memcpy(&v, pixel, sizeof v);
      return static_cast<float>(v) / 65535.0f;
    }
  }
  return 0.0f;
}

}  // namespace

std::optional<LineStructure> detectLineStructure(const void* pixels, std::size_t bytesPerRow,
                                                 int width, int height, LinePixels layout,
                                                 bool bottomUp) {
  // 120 repeats the core's minimum height, so a short picture is refused before anything is
  // allocated.
  if (!pixels || bytesPerRow == 0 || width <= 0 || height < 120) return std::nullopt;
  const std::size_t pixelBytes = bytesPerPixel(layout);
  // A row shorter than its pixels would be read past its end.
  if (pixelBytes == 0 || bytesPerRow / pixelBytes < static_cast<std::size_t>(width)) {
    return std::nullopt;
  }

  const int columns = std::min(width, kColumns);
  std::vector<std::size_t> offsets(static_cast<std::size_t>(columns));
  for (int j = 0; j < columns; ++j) {
    // Centre of the j-th of equal strips: width 1920 gives x = 15, 45 and so on; up to 64 pixels
    // wide, each column is read once.
    const auto x = static_cast<std::size_t>((j + 0.5) * width / columns);
    offsets[static_cast<std::size_t>(j)] = x * pixelBytes;
  }
  std::vector<float> samples(static_cast<std::size_t>(columns) * static_cast<std::size_t>(height));
  const auto* base = static_cast<const unsigned char*>(pixels);
  for (int i = 0; i < height; ++i) {
    const int source = bottomUp ? height - 1 - i : i;
    const unsigned char* row = base + static_cast<std::size_t>(source) * bytesPerRow;
    float* out = samples.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(columns);
    for (int j = 0; j < columns; ++j)
      out[j] = luminance(row + offsets[static_cast<std::size_t>(j)], layout);
  }
  return detectLineStructure(samples.data(), columns, height);
}

std::optional<LineStructure> measureLines(const LinePlaneView& buffer) {
  if (buffer.format == kLineFormatBGRA) {
    return detectLineStructure(buffer.base, buffer.bytesPerRow, buffer.width, buffer.height,
                               LinePixels::FourBytes, false);
  }
  if (buffer.format == kLineFormat420TenBit) {
    return detectLineStructure(buffer.base, buffer.bytesPerRow, buffer.width, buffer.height,
                               LinePixels::Luma16, false);
  }
  return std::nullopt;
}

}  // namespace orvelune
