/*
 * Moves pictures between files and the float RGBA layout of StillImage. Reading decodes the whole
 * file to floats, then spreads each pixel's channels over four, encoding colour on the way if the
 * file is tagged linear. Writing hands the floats to OpenImageIO, which converts them to 16 bits.
 */
#include "still_image.h"

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace orvelune::tools {

namespace {

float linearToSrgb(float v) {
  // Written as a negation so that NaN, which fails every comparison, also becomes 0 along with
  // negatives.
  if (!(v > 0.0f)) return 0.0f;
  // Linear 0.18 comes out near 0.46. Nothing caps the top, so values above 1 stay above 1.
  return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

bool isLinear(const OIIO::ImageSpec& spec) {
  const std::string space = spec.get_string_attribute("oiio:ColorSpace");
  return space == "Linear" || space == "linear" || space == "scene_linear";
}

}  // namespace

bool readStill(const std::filesystem::path& path, StillImage& image, std::string& error) {
  auto input = OIIO::ImageInput::open(path.string());
  if (!input) {
    error = OIIO::geterror();
    if (error.empty()) error = "cannot read " + path.string();
    return false;
  }
  // A reference into the reader, so `input` has to outlive its uses below.
  const OIIO::ImageSpec& spec = input->spec();
  if (spec.width <= 0 || spec.height <= 0 || spec.nchannels <= 0 || spec.depth > 1) {
    error = path.string() + " is not a two-dimensional picture";
    return false;
  }
  const int channels = spec.nchannels;
  std::vector<float> raw(std::size_t(spec.width) * spec.height * channels);
  if (!input->read_image(0, 0, 0, channels, OIIO::TypeDesc::FLOAT, raw.data())) {
    error = input->geterror();
    return false;
  }
  const bool linear = isLinear(spec);
  // The caller's image is first touched here, after the read succeeded.
  image.width = static_cast<std::uint32_t>(spec.width);
  image.height = static_cast<std::uint32_t>(spec.height);
  // Filling with 1 supplies the alpha of pictures that have none; the loop overwrites the rest.
  image.pixels.assign(std::size_t{image.width} * image.height * 4, 1.0f);
  // Grey, grey and alpha, RGB, or RGB and alpha (and any further channels).
  const int alpha = spec.alpha_channel >= 0 ? spec.alpha_channel
                    : channels == 2 || channels == 4 ? channels - 1
                                                     : -1;
  for (std::size_t i = 0; i < std::size_t{image.width} * image.height; ++i) {
    const float* from = &raw[i * channels];
    float* to = &image.pixels[i * 4];
    for (int c = 0; c < 3; ++c) {
      const float v = channels < 3 ? from[0] : from[c];
      to[c] = linear ? linearToSrgb(v) : v;
    }
    // Alpha is copied as stored, since it is coverage and not light.
    if (alpha >= 0) to[3] = from[alpha];
  }
  return true;
}

bool writePng16(const std::filesystem::path& path, const StillImage& image, std::string& error) {
  auto output = OIIO::ImageOutput::create("png");
  if (!output) {
    error = OIIO::geterror();
    return false;
  }
  OIIO::ImageSpec spec(static_cast<int>(image.width), static_cast<int>(image.height), 4,
                       OIIO::TypeDesc::UINT16);
  spec.attribute("oiio:ColorSpace", "sRGB");
  // The first step to fail ends the chain, and a failed close counts as a failed write.
  if (!output->open(path.string(), spec) ||
      !output->write_image(OIIO::TypeDesc::FLOAT, image.pixels.data()) || !output->close()) {
    error = output->geterror();
    if (error.empty()) error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace orvelune::tools
