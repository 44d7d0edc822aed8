// What every movie decode in the host produces, and how pictures and errors
// of movie reading are described.
#pragma once

#include <memory>
#include <string>

#include "orvelune/media/pixel_buffer.h"

namespace orvelune::media {

// The output every movie reader and player asks its decoder for: 10-bit
// 4:2:0 video range in Rec. 709, whatever the movie's own colour space.
struct VideoDecodeSettings {
  PixelFormat pixelFormat = PixelFormat::YCbCr420Video10;
  ColorTags color = kRec709Tags;
};
VideoDecodeSettings OVLVideoDecodeSettings();

// A decoded picture with its presentation time in seconds on the movie's
// timeline. Identity matters: readers compare samples by address.
struct Sample {
  double time = 0;
  PixelBufferRef image;
};
using SampleRef = std::shared_ptr<const Sample>;

inline constexpr const char* kMediaErrorDomain = "studio.quillfen.orvelune.media";

struct MediaError {
  std::string domain = kMediaErrorDomain;
  int code = 1;
  std::string message;
};

// Every blocking wait for a movie (opening, reading, seeking) ends after this
// long; the wait then fails as "took too long".
inline constexpr double kMovieWaitLimitSeconds = 20.0;

}  // namespace orvelune::media
