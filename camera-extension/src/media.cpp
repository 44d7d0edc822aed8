/*
 * Builds pictures, format descriptions and samples, answering null or none for input that does not
 * fit. A sample is made only after its description has been compared with the picture.
 */
#include "media.h"

namespace orvelune::camera {

std::shared_ptr<PixelBuffer> PixelBuffer::create(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return nullptr;
  auto picture = std::make_shared<PixelBuffer>();
  picture->width = width;
  picture->height = height;
  picture->bytesPerRow = width * 4;
  // Widened before multiplying, so the byte count is not cut to 32 bits; 1920 × 1080 takes 7,680 *
  // 1,080 = 8,294,400 bytes.
  picture->bytes.assign(std::size_t(picture->bytesPerRow) * height, 0);
  return picture;
}

FormatDescriptionRef videoFormatDescription(std::uint32_t mediaSubType, std::int32_t width, std::int32_t height) {
  if (width <= 0 || height <= 0) return nullptr;
  return std::make_shared<const VideoFormatDescription>(VideoFormatDescription{mediaSubType, width, height});
}

FormatDescriptionRef formatDescriptionForImageBuffer(const PixelBufferRef& picture) {
  if (picture == nullptr) return nullptr;
  // A side above 2,147,483,647 turns negative in the cast, so it gives null just as an empty one
  // does.
  return videoFormatDescription(picture->pixelFormat, std::int32_t(picture->width), std::int32_t(picture->height));
}

bool formatDescriptionMatchesImageBuffer(const FormatDescriptionRef& format, const PixelBufferRef& picture) {
  // Compares contents, not pointers, so one description can serve many pictures of the same
  // format.
  return format != nullptr && picture != nullptr && format->mediaSubType == picture->pixelFormat &&
         format->width == std::int32_t(picture->width) && format->height == std::int32_t(picture->height);
}

std::optional<SampleBuffer> readySampleBuffer(const PixelBufferRef& picture, const FormatDescriptionRef& format,
                                              const SampleTiming& timing) {
  if (!formatDescriptionMatchesImageBuffer(format, picture)) return std::nullopt;
  return SampleBuffer{picture, format, timing};
}

}  // namespace orvelune::camera
