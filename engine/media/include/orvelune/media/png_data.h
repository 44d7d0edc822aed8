// 8-bit pictures encoded as PNG in memory, for results handed over as bytes
// (preview captures, thumbnails).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvelune::media {

enum class ByteOrder { RGBA, BGRA };

// Four 8-bit samples a pixel, rows from the top; the PNG is RGBA. None when
// the picture is empty or encoding fails.
std::optional<std::vector<std::uint8_t>> encodePng(const std::uint8_t* pixels, std::uint32_t width,
                                                   std::uint32_t height, std::size_t bytesPerRow, ByteOrder order);

}  // namespace orvelune::media
