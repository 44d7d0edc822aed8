#include "orvelune/media/png_data.h"

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cmath>

namespace orvelune::media {

namespace {

// libpng's PNG_FILTER_SUB: each byte less the one to its left.
constexpr int kPngFilterSub = 0x10;

}  // namespace

std::optional<std::vector<std::uint8_t>> encodePng(const std::uint8_t* pixels, std::uint32_t width,
                                                   std::uint32_t height, std::size_t bytesPerRow, ByteOrder order) {
  if (pixels == nullptr || width == 0 || height == 0 || bytesPerRow < std::size_t(width) * 4) return std::nullopt;
  std::vector<std::uint8_t> rgba;
  const std::uint8_t* rows = pixels;
  std::size_t stride = bytesPerRow;
  if (order == ByteOrder::BGRA) {
    stride = std::size_t(width) * 4;
    rgba.resize(stride * height);
    for (std::uint32_t y = 0; y < height; ++y) {
      const std::uint8_t* in = pixels + y * bytesPerRow;
      std::uint8_t* out = rgba.data() + y * stride;
      for (std::uint32_t x = 0; x < width; ++x, in += 4, out += 4) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = in[3];
      }
    }
    rows = rgba.data();
  }
  std::vector<unsigned char> file;
  OIIO::Filesystem::IOVecOutput memory(file);
  auto output = OIIO::ImageOutput::create("picture.png", &memory);
  if (!output) return std::nullopt;
  OIIO::ImageSpec spec(int(width), int(height), 4, OIIO::TypeDesc::UINT8);
  // These pictures go straight to a viewer in memory, several a second
  // during an export: the fastest deflate and one cheap row filter encode
  // one about eight times faster than the defaults, a fifth larger.
  spec.attribute("png:compressionLevel", 1);
  spec.attribute("png:filter", kPngFilterSub);
  if (!output->open("picture.png", spec)) return std::nullopt;
  const bool written = output->write_image(OIIO::TypeDesc::UINT8, rows, 4, OIIO::stride_t(stride));
  if (!output->close() || !written) return std::nullopt;
  return std::vector<std::uint8_t>(file.begin(), file.end());
}

Status writeRGBA16Png(const std::filesystem::path& file, const std::uint16_t* halfPixels, std::uint32_t width,
                      std::uint32_t height, std::size_t bytesPerRow) {
  if (halfPixels == nullptr || width == 0 || height == 0 || bytesPerRow < std::size_t(width) * 8) {
    return Status::failure("There is no picture to write.");
  }
  // The format goes by the content, not by the working file's name.
  auto output = OIIO::ImageOutput::create("png");
  if (!output) return Status::failure(OIIO::geterror());
  OIIO::ImageSpec spec(int(width), int(height), 4, OIIO::TypeDesc::UINT16);
  spec.attribute("oiio:ColorSpace", "sRGB");
  if (!output->open(file.string(), spec)) return Status::failure(output->geterror());
  const bool written = output->write_image(OIIO::TypeDesc::HALF, halfPixels, 8, OIIO::stride_t(bytesPerRow));
  const std::string writeError = written ? std::string() : output->geterror();
  if (!output->close()) return Status::failure(output->geterror());
  if (!written) return Status::failure(writeError);
  return Status::success();
}

PixelBufferRef premultipliedBgra(const std::uint8_t* samples, int channels, int width, int height) {
  PixelBufferRef picture = PixelBuffer::create(PixelFormat::BGRA8, width, height);
  if (!picture || channels < 1 || channels > 4) return nullptr;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* p = samples + std::size_t(y) * width * channels;
    std::uint8_t* out = picture->row(0, y);
    for (int x = 0; x < width; ++x, p += channels, out += 4) {
      const std::uint8_t r = p[0];
      const std::uint8_t g = channels >= 3 ? p[1] : r;
      const std::uint8_t b = channels >= 3 ? p[2] : r;
      const std::uint8_t a = channels == 2 ? p[1] : channels == 4 ? p[3] : 255;
      const auto premultiply = [a](std::uint8_t c) { return std::uint8_t(std::lround(c * a / 255.0)); };
      out[0] = premultiply(b);
      out[1] = premultiply(g);
      out[2] = premultiply(r);
      out[3] = a;
    }
  }
  return picture;
}

PixelBufferRef decodePng(const std::uint8_t* bytes, std::size_t length) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes == nullptr || length < sizeof kSignature || !std::equal(kSignature, kSignature + 8, bytes)) return nullptr;
  // Only the PNG reader sees the bytes, and it reads them as stored.
  auto input = OIIO::ImageInput::create("png");
  OIIO::Filesystem::IOMemReader memory(bytes, length);
  if (!input || !input->set_ioproxy(&memory)) return nullptr;
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  OIIO::ImageSpec spec;
  if (!input->open("picture.png", spec, config)) return nullptr;
  if (spec.width <= 0 || spec.height <= 0 || spec.nchannels < 1 || spec.width > kMaxPixelBufferDimension ||
      spec.height > kMaxPixelBufferDimension) {
    return nullptr;
  }
  const int channels = std::min(spec.nchannels, 4);
  std::vector<std::uint8_t> samples(std::size_t(spec.width) * spec.height * channels);
  if (!input->read_image(0, 0, 0, channels, OIIO::TypeDesc::UINT8, samples.data())) return nullptr;
  return premultipliedBgra(samples.data(), channels, spec.width, spec.height);
}

}  // namespace orvelune::media
