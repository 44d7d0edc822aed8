#include "orvelune/media/still_image.h"

#include <OpenImageIO/imageio.h>

#include <cctype>

#include "orvelune/media/media_file_kinds.h"
#include "orvelune/media/pixel_buffer.h"

namespace orvelune::media {
namespace {

std::optional<std::string> readerFormat(const std::filesystem::path& file) {
  if (auto sniffed = sniffImageFormat(file)) return sniffed;
  std::string extension = file.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::error_code error;
  if (extension == ".tga" && std::filesystem::is_regular_file(file, error)) return "targa";
  return std::nullopt;
}

}  // namespace

StillImageRead readStillImage(const std::filesystem::path& file) {
  StillImageRead read;
  const std::optional<std::string> format = readerFormat(file);
  if (!format) return read;
  // A reader made by format name opens the file as that format or not at all.
  auto input = OIIO::ImageInput::create(*format);
  if (!input) return read;
  // As stored: readers otherwise premultiply by alpha.
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  OIIO::ImageSpec spec;
  if (!input->open(file.string(), spec, config)) return read;
  read.recognised = true;
  if (spec.width <= 0 || spec.height <= 0 || spec.nchannels <= 0 || spec.depth > 1 ||
      spec.width > kMaxPixelBufferDimension || spec.height > kMaxPixelBufferDimension) {
    read.error = "The picture's size isn't supported.";
    return read;
  }
  const int channels = spec.nchannels;
  const std::size_t pixels = std::size_t(spec.width) * std::size_t(spec.height);
  std::vector<std::uint8_t> raw(pixels * std::size_t(channels));
  if (!input->read_image(0, 0, 0, channels, OIIO::TypeDesc::UINT8, raw.data())) {
    read.error = input->geterror();
    if (read.error.empty()) read.error = "The picture could not be read.";
    return read;
  }
  StillImage image{std::uint32_t(spec.width), std::uint32_t(spec.height), std::vector<std::uint8_t>(pixels * 4)};
  const int alpha = spec.alpha_channel >= 0 ? spec.alpha_channel : (channels == 2 ? 1 : channels >= 4 ? 3 : -1);
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* p = &raw[i * std::size_t(channels)];
    std::uint8_t* q = &image.rgba[i * 4];
    const bool grey = channels < 3;
    q[0] = p[0];
    q[1] = grey ? p[0] : p[1];
    q[2] = grey ? p[0] : p[2];
    q[3] = alpha >= 0 && alpha < channels ? p[alpha] : 255;
  }
  read.image = std::move(image);
  return read;
}

}  // namespace orvelune::media
