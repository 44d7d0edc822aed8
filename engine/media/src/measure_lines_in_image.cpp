#include <OpenImageIO/imageio.h>

#include <cmath>
#include <vector>

#include "orvelune/media/measure_lines.h"

namespace orvelune::media {

std::optional<LineStructure> OVLMeasureLinesInImage(const std::string& path) {
  auto input = OIIO::ImageInput::open(path);
  if (!input) return std::nullopt;
  const OIIO::ImageSpec& spec = input->spec();
  if (spec.width <= 0 || spec.height <= 0 || spec.nchannels <= 0 || spec.depth > 1 ||
      spec.width > kMaxPixelBufferDimension || spec.height > kMaxPixelBufferDimension) {
    return std::nullopt;
  }
  const int channels = spec.nchannels;
  std::vector<std::uint8_t> raw(std::size_t(spec.width) * spec.height * channels);
  if (!input->read_image(0, 0, 0, channels, OIIO::TypeDesc::UINT8, raw.data())) {
    return std::nullopt;
  }
  // BGRA with premultiplied alpha, as the picture would be drawn on screen.
  std::vector<std::uint8_t> bgra(std::size_t(spec.width) * spec.height * 4);
  for (std::size_t i = 0, n = std::size_t(spec.width) * spec.height; i < n; ++i) {
    const std::uint8_t* p = &raw[i * channels];
    const std::uint8_t r = p[0];
    const std::uint8_t g = channels >= 3 ? p[1] : r;
    const std::uint8_t b = channels >= 3 ? p[2] : r;
    const std::uint8_t a = channels == 2 ? p[1] : channels >= 4 ? p[3] : 255;
    const auto premultiply = [a](std::uint8_t c) {
      return static_cast<std::uint8_t>(std::lround(c * a / 255.0));
    };
    bgra[i * 4 + 0] = premultiply(b);
    bgra[i * 4 + 1] = premultiply(g);
    bgra[i * 4 + 2] = premultiply(r);
    bgra[i * 4 + 3] = a;
  }
  return measureLines(LinePlaneView{kLineFormatBGRA, bgra.data(), std::size_t(spec.width) * 4,
                                    spec.width, spec.height});
}

}  // namespace orvelune::media
