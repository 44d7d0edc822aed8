#include "orvelune/media/png_data.h"

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>

#include <algorithm>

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
  std::vector<unsigned char> file;
  OIIO::Filesystem::IOVecOutput memory(file);
  auto output = OIIO::ImageOutput::create("picture.png", &memory);
  if (!output) return std::nullopt;
  const OIIO::ImageSpec spec(int(width), int(height), 4, OIIO::TypeDesc::UINT8);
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

}  // namespace orvelune::media
