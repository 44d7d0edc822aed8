// liborvelune_image_io.so: every use of OpenImageIO, behind a C interface.
// Nothing may throw past these functions: the caller is another binary.
#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image_io_abi.h"

namespace {

char* copyText(const std::string& text) {
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Reads every line of `channels` channels of the open picture into memory
// handed to the caller; false when reading fails.
bool readSamples(OIIO::ImageInput& input, const OIIO::ImageSpec& spec, int channels, OrveluneImageIoPicture* picture) {
  const std::size_t size = std::size_t(spec.width) * std::size_t(spec.height) * std::size_t(channels);
  auto* samples = static_cast<std::uint8_t*>(std::malloc(size));
  if (!samples || !input.read_image(0, 0, 0, channels, OIIO::TypeDesc::UINT8, samples)) {
    std::free(samples);
    return false;
  }
  *picture = {spec.width, spec.height, channels, spec.alpha_channel, samples};
  return true;
}

}  // namespace

extern "C" {

int orvelune_image_io_read_still(const char* path, const char* format, int maxDimension,
                                 OrveluneImageIoPicture* picture, char** error) try {
  *error = nullptr;
  // A reader made by format name opens the file as that format or not at all.
  auto input = OIIO::ImageInput::create(format);
  if (!input) return ORVELUNE_IMAGE_IO_NOT_OPENED;
  // As stored: readers otherwise premultiply by alpha.
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  OIIO::ImageSpec spec;
  if (!input->open(path, spec, config)) return ORVELUNE_IMAGE_IO_NOT_OPENED;
  if (spec.width <= 0 || spec.height <= 0 || spec.nchannels <= 0 || spec.depth > 1 || spec.width > maxDimension ||
      spec.height > maxDimension) {
    return ORVELUNE_IMAGE_IO_SIZE_NOT_SUPPORTED;
  }
  if (!readSamples(*input, spec, spec.nchannels, picture)) {
    *error = copyText(input->geterror());
    return ORVELUNE_IMAGE_IO_READ_FAILED;
  }
  return ORVELUNE_IMAGE_IO_READ;
} catch (...) {
  return ORVELUNE_IMAGE_IO_READ_FAILED;
}

int orvelune_image_io_write_png16(const char* path, const std::uint16_t* halfPixels, std::uint32_t width,
                                  std::uint32_t height, std::size_t bytesPerRow, char** error) try {
  *error = nullptr;
  const auto failed = [error](const std::string& text) {
    *error = copyText(text);
    return 0;
  };
  // The format goes by the content, not by the working file's name.
  auto output = OIIO::ImageOutput::create("png");
  if (!output) return failed(OIIO::geterror());
  OIIO::ImageSpec spec(int(width), int(height), 4, OIIO::TypeDesc::UINT16);
  spec.attribute("oiio:ColorSpace", "sRGB");
  if (!output->open(path, spec)) return failed(output->geterror());
  const bool written = output->write_image(OIIO::TypeDesc::HALF, halfPixels, 8, OIIO::stride_t(bytesPerRow));
  const std::string writeError = written ? std::string() : output->geterror();
  if (!output->close()) return failed(output->geterror());
  if (!written) return failed(writeError);
  return 1;
} catch (...) {
  return 0;
}

void orvelune_image_io_free(void* memory) { std::free(memory); }

}  // extern "C"
