// 8-bit pictures encoded as PNG in memory, for results handed over as bytes
// (preview captures, thumbnails), PNG bytes read back into a picture, and
// 16-bit stills written to files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "orvelune/media/pixel_buffer.h"
#include "orvelune/status.h"

namespace orvelune::media {

enum class ByteOrder { RGBA, BGRA };

// Four 8-bit samples a pixel, rows from the top; the PNG is RGBA. None when
// the picture is empty or encoding fails.
std::optional<std::vector<std::uint8_t>> encodePng(const std::uint8_t* pixels, std::uint32_t width,
                                                   std::uint32_t height, std::size_t bytesPerRow, ByteOrder order);

// A 16-bit RGBA PNG marked sRGB, written to `file` from four half floats a
// pixel, rows from the top. Values are written as they are, without colour
// management: 0 to 1 spans the whole range, anything outside is clamped.
Status writeRGBA16Png(const std::filesystem::path& file, const std::uint16_t* halfPixels, std::uint32_t width,
                      std::uint32_t height, std::size_t bytesPerRow);

// The picture of PNG bytes as BGRA8 with premultiplied alpha, as it would
// be drawn; none when the bytes are no PNG or the picture is too large.
PixelBufferRef decodePng(const std::uint8_t* bytes, std::size_t length);

// Decoded 8-bit samples of 1 to 4 channels (grey, grey and alpha, RGB, RGBA)
// as BGRA8 with premultiplied alpha.
PixelBufferRef premultipliedBgra(const std::uint8_t* samples, int channels, int width, int height);

}  // namespace orvelune::media
