#include "orvelune/media/png_data.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>

#include "image_io_module.h"

namespace orvelune::media {
namespace {

// PNG in memory through libpng itself. The image module could do it too,
// but opening it maps a couple of hundred libraries under the loader's lock,
// and every thread that starts or first touches a library's thread-local
// data meanwhile waits: the interface thread stalled for most of a second
// when the first thumbnail loaded it during start-up.

// A failure is told by the result; libpng would print it too.
[[noreturn]] void failQuietly(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

struct ByteSource {
  const std::uint8_t* bytes;
  std::size_t length;
  std::size_t read;
};

void takeBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* source = static_cast<ByteSource*>(png_get_io_ptr(png));
  if (length > source->length - source->read) png_error(png, "the PNG ends early");
  std::memcpy(data, source->bytes + source->read, length);
  source->read += length;
}

// libpng leaves by longjmp on an error, so nothing here may own anything
// that needs destroying: the caller owns the rows and the output.
bool writeRows(png_structp png, png_infop info, std::uint32_t width, std::uint32_t height, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // These pictures go straight to a viewer in memory, several a second
  // during an export: the fastest deflate and one cheap row filter encode
  // one about eight times faster than the defaults, a fifth larger.
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

struct Decoded {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int channels = 0;
};

// Reads the picture as 8-bit samples of 1 to 4 channels as stored: a palette
// and transparency become colour and alpha, 16-bit samples are scaled.
bool readRows(png_structp png, png_infop info, std::uint32_t maxDimension, std::vector<std::uint8_t>& samples,
              std::vector<png_bytep>& rows, Decoded& decoded) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, maxDimension, maxDimension);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  decoded.width = png_get_image_width(png, info);
  decoded.height = png_get_image_height(png, info);
  decoded.channels = png_get_channels(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  if (decoded.channels < 1 || decoded.channels > 4 || rowBytes != std::size_t(decoded.width) * decoded.channels) {
    return false;
  }
  samples.resize(rowBytes * decoded.height);
  rows.resize(decoded.height);
  for (std::uint32_t y = 0; y < decoded.height; ++y) rows[y] = samples.data() + y * rowBytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  return true;
}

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
  std::vector<png_bytep> rowPointers(height);
  for (std::uint32_t y = 0; y < height; ++y) rowPointers[y] = const_cast<png_bytep>(rows + y * stride);
  std::vector<std::uint8_t> encoded;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, failQuietly, ignoreWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return std::nullopt;
  }
  png_set_write_fn(png, &encoded, appendBytes, flushNothing);
  const bool written = writeRows(png, info, width, height, rowPointers.data());
  png_destroy_write_struct(&png, &info);
  if (!written) return std::nullopt;
  return encoded;
}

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
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failQuietly, ignoreWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return nullptr;
  }
  ByteSource source{bytes, length, 0};
  png_set_read_fn(png, &source, takeBytes);
  std::vector<std::uint8_t> samples;
  std::vector<png_bytep> rows;
  Decoded decoded;
  const bool read = readRows(png, info, std::uint32_t(kMaxPixelBufferDimension), samples, rows, decoded);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!read) return nullptr;
  return premultipliedBgra(samples.data(), decoded.channels, int(decoded.width), int(decoded.height));
}

}  // namespace orvelune::media
