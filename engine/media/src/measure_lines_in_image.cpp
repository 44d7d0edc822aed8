#include <cmath>
#include <vector>

#include "orvelune/media/measure_lines.h"
#include "orvelune/media/still_image.h"

namespace orvelune::media {

std::optional<LineStructure> OVLMeasureLinesInImage(const std::string& path) {
  const StillImageRead read = readStillImage(path);
  if (!read.image) return std::nullopt;
  const StillImage& image = *read.image;
  // BGRA with premultiplied alpha, as the picture would be drawn on screen.
  std::vector<std::uint8_t> bgra(std::size_t(image.width) * image.height * 4);
  for (std::size_t i = 0, n = std::size_t(image.width) * image.height; i < n; ++i) {
    const std::uint8_t* p = &image.rgba[i * 4];
    const std::uint8_t a = p[3];
    const auto premultiply = [a](std::uint8_t c) {
      return static_cast<std::uint8_t>(std::lround(c * a / 255.0));
    };
    bgra[i * 4 + 0] = premultiply(p[2]);
    bgra[i * 4 + 1] = premultiply(p[1]);
    bgra[i * 4 + 2] = premultiply(p[0]);
    bgra[i * 4 + 3] = a;
  }
  return measureLines(LinePlaneView{kLineFormatBGRA, bgra.data(), std::size_t(image.width) * 4,
                                    int(image.width), int(image.height)});
}

}  // namespace orvelune::media
