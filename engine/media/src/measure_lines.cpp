/*
 * Measures the lines in a pixel buffer by viewing its plane 0, which for ten-bit video is luma
 * alone; a null buffer or another pixel format gives no result.
 */
#include "orvelune/media/measure_lines.h"

namespace orvelune::media {

std::optional<LineStructure> OVLMeasureLines(const PixelBuffer* buffer) {
  if (buffer == nullptr) return std::nullopt;
  std::uint32_t format = 0;
  switch (buffer->format()) {
    case PixelFormat::BGRA8: format = kLineFormatBGRA; break;
    case PixelFormat::YCbCr420Video10: format = kLineFormat420TenBit; break;
    default: return std::nullopt;
  }
  return measureLines(LinePlaneView{format, buffer->planeData(0), buffer->bytesPerRow(0),
                                    buffer->planeWidth(0), buffer->planeHeight(0)});
}

}  // namespace orvelune::media
