/*
 * Makes BGRA stills from a movie, scaled to fit within a maximum size. A request fetches the
 * upright frame from the reader, works out a size that keeps its shape, and passes it to the
 * scaler, which also converts 10-bit video to RGB. A missing frame, another pixel format or a
 * failed allocation comes back as a null picture.
 */
#include "orvelune/media/movie_image_generator.h"

#include <algorithm>
#include <cmath>

#include "orvelune/media/movie_frame_reader.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace orvelune::media {

PixelBufferRef scaledPicture(const PixelBuffer& picture, int width, int height) {
  const bool video = picture.format() == PixelFormat::YCbCr420Video10;
  if (!video && picture.format() != PixelFormat::BGRA8) return nullptr;
  PixelBufferRef out = PixelBuffer::create(PixelFormat::BGRA8, width, height);
  if (!out) return nullptr;
  // x420 is P010: 10-bit samples in the high bits, chroma interleaved.
  SwsContext* context = sws_getContext(picture.width(), picture.height(), video ? AV_PIX_FMT_P010LE : AV_PIX_FMT_BGRA,
                                       width, height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (context == nullptr) return nullptr;
  if (video) {
    const int* rec709 = sws_getCoefficients(SWS_CS_ITU709);
    // Source range 0 is video range and destination range 1 is full range, so 10-bit luma from 64
    // to 940 spreads over 0 to 255. Without this call swscale would use its default Rec. 601
    // coefficients and colours would shift.
    sws_setColorspaceDetails(context, rec709, 0, rec709, 1, 0, 1 << 16, 1 << 16);
  }
  const std::uint8_t* source[2] = {picture.planeData(0), video ? picture.planeData(1) : nullptr};
  const int sourceStride[2] = {int(picture.bytesPerRow(0)), video ? int(picture.bytesPerRow(1)) : 0};
  std::uint8_t* destination[1] = {out->planeData(0)};
  const int destinationStride[1] = {int(out->bytesPerRow(0))};
  sws_scale(context, source, sourceStride, 0, picture.height(), destination, destinationStride);
  sws_freeContext(context);
  if (video) {
    // Movies are opaque, whatever the scaler leaves in the fourth byte.
    for (int y = 0; y < height; ++y) {
      std::uint8_t* row = out->row(0, y);
      for (int x = 0; x < width; ++x) row[x * 4 + 3] = 255;
    }
  }
  return out;
}

std::unique_ptr<OVLMovieImageGenerator> OVLMovieImageGenerator::create(const std::filesystem::path& movie,
                                                                       int maxWidth, int maxHeight,
                                                                       std::string* error) {
  auto reader = OVLMovieFrameReader::create(movie, error);
  if (!reader) return nullptr;
  std::unique_ptr<OVLMovieImageGenerator> generator(new OVLMovieImageGenerator());
  generator->duration_ = reader->duration();
  generator->reader_ = std::move(reader);
  generator->maxWidth_ = std::max(maxWidth, 1);
  generator->maxHeight_ = std::max(maxHeight, 1);
  return generator;
}

OVLMovieImageGenerator::~OVLMovieImageGenerator() = default;

PixelBufferRef OVLMovieImageGenerator::pictureAt(double seconds) {
  const PixelBufferRef frame = reader_->pixelBufferForTime(seconds);
  if (!frame) return nullptr;
  // The 1.0 keeps small frames from being enlarged. A 3840x2160 frame limited to 640x640 takes the
  // smaller ratio, 0.1667, and becomes 640x360.
  const double scale = std::min({1.0, double(maxWidth_) / frame->width(), double(maxHeight_) / frame->height()});
  const int width = std::max(1, int(std::lround(frame->width() * scale)));
  // A very wide frame could round to nothing: 4000x2 scaled by 0.025 gives a height of 0.05, which
  // is raised to one row.
  const int height = std::max(1, int(std::lround(frame->height() * scale)));
  return scaledPicture(*frame, width, height);
}

}  // namespace orvelune::media
