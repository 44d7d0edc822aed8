// Decodes the frame of a movie that is shown at an exact time, moving
// forward without seeking for frame-by-frame steps.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "orvelune/media/decode_settings.h"
#include "orvelune/media/upright_converter.h"

namespace orvelune::media {
namespace detail {
class VideoDecoder;
}

class OVLMovieFrameReader {
 public:
  // None when the movie cannot be opened within the limit or has no video
  // track; `error` then says why.
  static std::unique_ptr<OVLMovieFrameReader> create(const std::filesystem::path& movie,
                                                     std::string* error = nullptr,
                                                     double limitSeconds = kMovieWaitLimitSeconds);
  ~OVLMovieFrameReader();

  // The upright picture shown at `seconds`; the same buffer for repeated
  // requests within one frame. None at a failure (see error()).
  PixelBufferRef pixelBufferForTime(double seconds);
  // The decoded sample shown at `seconds` (not rotated): the last frame
  // whose presentation time is not after it.
  SampleRef sampleForTime(double seconds);
  // Starts decoding two frames before `seconds`; false when nothing is there.
  bool restartNear(double seconds);
  std::string error() const;

  double frameRate() const { return rate_; }  // at least 1
  double duration() const;                     // seconds; NaN when the movie does not say
  bool hasUprightConverter() const { return upright_ != nullptr; }
  // How often decoding started again; steps forward never restart.
  std::size_t restartCount() const { return restarts_; }

 private:
  OVLMovieFrameReader() = default;

  std::unique_ptr<detail::VideoDecoder> decoder_;
  SampleRef current_;
  SampleRef next_;
  double rate_ = 1;
  std::unique_ptr<OVLUprightConverter> upright_;
  SampleRef uprightSample_;
  PixelBufferRef uprightPixels_;
  std::size_t restarts_ = 0;
};

}  // namespace orvelune::media
