#include <vector>

#include "orvelune/media/measure_lines.h"
#include "orvelune/media/png_data.h"
#include "orvelune/media/still_image.h"

namespace orvelune::media {

std::optional<LineStructure> OVLMeasureLinesInImage(const std::string& path) {
  const StillImageRead read = readStillImage(path);
  if (!read.image) return std::nullopt;
  const StillImage& image = *read.image;
  // BGRA with premultiplied alpha, as the picture would be drawn on screen.
  const PixelBufferRef bgra = premultipliedBgra(image.rgba.data(), 4, int(image.width), int(image.height));
  if (!bgra) return std::nullopt;
  return measureLines(
      LinePlaneView{kLineFormatBGRA, bgra->planeData(0), bgra->bytesPerRow(0), int(image.width), int(image.height)});
}

}  // namespace orvelune::media
