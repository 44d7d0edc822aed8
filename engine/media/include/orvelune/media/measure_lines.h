// Scan-line structure of a picture held in a pixel buffer.
#pragma once

#include <optional>
#include <string>

#include "orvelune/line_structure.h"
#include "orvelune/media/pixel_buffer.h"

namespace orvelune::media {

// BGRA buffers are measured whole, x420 buffers on their luma plane; any
// other format, or no buffer, gives no result.
std::optional<LineStructure> OVLMeasureLines(const PixelBuffer* buffer);

}  // namespace orvelune::media

namespace orvelune::media {

// The first image of a picture file, drawn unscaled into 8-bit BGRA; no
// result when the file can't be read.
std::optional<LineStructure> OVLMeasureLinesInImage(const std::string& path);

}  // namespace orvelune::media
