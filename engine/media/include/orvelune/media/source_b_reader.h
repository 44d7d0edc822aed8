// The keyer's second picture during a movie export: the Source B movie's
// frame at the export's movie time, Source B looping over its own length.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>

#include "orvelune/media/decode_settings.h"
#include "orvelune/media/upright_converter.h"

namespace orvelune::media {
namespace detail {
class VideoDecoder;
}

// One sequential decoder read strictly forward between wraps. Not thread-safe.
class OVLSourceBReader {
 public:
  // None when the movie cannot serve as Source B: unreadable within the
  // limit, without video, of zero or unknown duration, or a first read fails.
  static std::unique_ptr<OVLSourceBReader> create(const std::filesystem::path& movie,
                                                  double limitSeconds = kMovieWaitLimitSeconds);
  ~OVLSourceBReader();

  // Starts decoding from the beginning; true when a first sample was read.
  bool restart();
  // The upright picture for the movie time `seconds`; None once a restart has
  // failed. Past the last sample the last frame is held until the time wraps.
  PixelBufferRef pixelBufferForTime(double seconds);

  double duration() const { return duration_; }
  double halfFrame() const { return halfFrame_; }
  std::size_t restartCount() const { return restarts_; }

  // Half a frame at `nominalRate`, rates below 1 counting as 1.
  static double halfFrameFor(double nominalRate);

 private:
  OVLSourceBReader() = default;

  std::unique_ptr<detail::VideoDecoder> decoder_;
  SampleRef current_;
  SampleRef next_;
  double duration_ = 0;
  double halfFrame_ = 0.5;
  std::unique_ptr<OVLUprightConverter> upright_;
  PixelBufferRef uprightPixels_;
  SampleRef uprightOf_;
  std::size_t restarts_ = 0;
};

}  // namespace orvelune::media
