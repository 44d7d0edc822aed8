#include "orvelune/media/png_data.h"

#include <algorithm>
#include <cmath>

#include "image_io_module.h"

namespace orvelune::media {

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
  const image_io::Module& io = image_io::module();
  if (!io.functions) return std::nullopt;
  std::uint8_t* encoded = nullptr;
  std::size_t length = 0;
  if (!io.functions->encodePng(rows, width, height, stride, &encoded, &length)) return std::nullopt;
  const image_io::Owned<std::uint8_t> png(encoded, {io.functions->release});
  return std::vector<std::uint8_t>(png.get(), png.get() + length);
}

void prepareEncoding() { (void)image_io::module(); }

Status writeRGBA16Png(const std::filesystem::path& file, const std::uint16_t* halfPixels, std::uint32_t width,
                      std::uint32_t height, std::size_t bytesPerRow) {
  if (halfPixels == nullptr || width == 0 || height == 0 || bytesPerRow < std::size_t(width) * 8) {
    return Status::failure("There is no picture to write.");
  }
  const image_io::Module& io = image_io::module();
  if (!io.functions) return Status::failure(io.problem);
  char* error = nullptr;
  const bool written = io.functions->writePng16(file.c_str(), halfPixels, width, height, bytesPerRow, &error);
  const image_io::Owned<char> text(error, {io.functions->release});
  if (written) return Status::success();
  return Status::failure(text ? text.get() : "The picture could not be written.");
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
  const image_io::Module& io = image_io::module();
  if (!io.functions) return nullptr;
  OrveluneImageIoPicture decoded{};
  if (!io.functions->decodePng(bytes, length, kMaxPixelBufferDimension, &decoded)) return nullptr;
  const image_io::Owned<std::uint8_t> samples(decoded.samples, {io.functions->release});
  return premultipliedBgra(samples.get(), decoded.channels, decoded.width, decoded.height);
}

}  // namespace orvelune::media
