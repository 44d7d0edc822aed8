// Still pictures of a movie at chosen times, upright and as 8-bit BGRA no
// larger than a limit: what looking at a movie's content needs, as opposed
// to playing it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "orvelune/media/pixel_buffer.h"

namespace orvelune::media {

class OVLMovieFrameReader;

// `picture` (BGRA8 or x420 Rec. 709 video range) as a BGRA8 picture of
// exactly width × height, filtered bilinearly. None for another format or
// when the scaler cannot be made.
PixelBufferRef scaledPicture(const PixelBuffer& picture, int width, int height);

class OVLMovieImageGenerator {
 public:
  // None, with `error` saying why, when the movie cannot be opened or has no
  // video track.
  static std::unique_ptr<OVLMovieImageGenerator> create(const std::filesystem::path& movie, int maxWidth,
                                                        int maxHeight, std::string* error = nullptr);
  ~OVLMovieImageGenerator();

  double duration() const { return duration_; }  // seconds; NaN when the movie does not say
  // The picture shown at `seconds`, keeping its shape within the limit
  // (never enlarged); none at a failure.
  PixelBufferRef pictureAt(double seconds);

 private:
  OVLMovieImageGenerator() = default;

  std::unique_ptr<OVLMovieFrameReader> reader_;
  double duration_ = 0;
  int maxWidth_ = 0;
  int maxHeight_ = 0;
};

}  // namespace orvelune::media
