// 8-bit pictures encoded as PNG in memory, for results handed over as bytes
// (preview captures, thumbnails), and 16-bit stills written to files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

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

}  // namespace orvelune::media
