/*
 * Serves the frame showing at a requested time by holding two decoded samples, the one on screen
 * and the one after it, and moving forward through the decoder. Steps ahead of up to a second
 * decode onward; requests that go back or jump further restart the decoder. The upright picture of
 * the last converted sample is kept, so repeated requests don't convert it again.
 */
#include "orvelune/media/movie_frame_reader.h"

#include <cmath>

#include "orvelune/media/media_input.h"

namespace orvelune::media {

std::unique_ptr<OVLMovieFrameReader> OVLMovieFrameReader::create(const std::filesystem::path& movie,
                                                                 std::string* error, double limitSeconds) {
  std::string reason;
  auto decoder = detail::VideoDecoder::open(movie, limitSeconds, &reason);
  if (decoder == nullptr) {
    if (error != nullptr) *error = "Couldn't open this file: " + reason;
    return nullptr;
  }
  std::unique_ptr<OVLMovieFrameReader> reader(new OVLMovieFrameReader());
  reader->rate_ = std::max(decoder->nominalFrameRate(), 1.0);
  reader->upright_ = OVLUprightConverter::converterForTransform(decoder->transform());
  reader->decoder_ = std::move(decoder);
  return reader;
}

OVLMovieFrameReader::~OVLMovieFrameReader() = default;

std::string OVLMovieFrameReader::error() const { return decoder_->error(); }

double OVLMovieFrameReader::duration() const { return decoder_->duration(); }

// Seeks two nominal frames early, to give the decoder a chance to deliver the frame already
// showing: at 25 fps, 4.0 seconds restarts at 3.92. A false result leaves current_ null, which
// makes the next request restart again.
bool OVLMovieFrameReader::restartNear(double seconds) {
  current_.reset();
  next_.reset();
  ++restarts_;
  if (!decoder_->restartAt(std::max(seconds - 2.0 / rate_, 0.0))) return false;
  current_ = decoder_->next();
  if (current_ == nullptr) return false;
  next_ = decoder_->next();
  return true;
}

SampleRef OVLMovieFrameReader::sampleForTime(double seconds) {
  if (!std::isfinite(seconds)) return nullptr;
  const double t = std::max(seconds, 0.0);
  const double e = t + 0.000001;  // a request exactly at a frame's time gets that frame
  if (current_ == nullptr) {
    if (!restartNear(t)) return nullptr;
  } else {
    const double shown = current_->time;
    if (e < shown || t - shown > 1.0) {
      if (!restartNear(t)) return nullptr;
    }
  }
  while (next_ != nullptr && next_->time <= e) {
    current_ = std::move(next_);
    next_ = decoder_->next();
  }
  return current_;
}

PixelBufferRef OVLMovieFrameReader::pixelBufferForTime(double seconds) {
  SampleRef sample = sampleForTime(seconds);
  if (sample == nullptr || sample->image == nullptr) return nullptr;
  if (upright_ == nullptr) return sample->image;
  if (sample == uprightSample_) return uprightPixels_;
  // Forgotten before converting, so a failed conversion isn't remembered and the same sample is
  // tried again.
  uprightSample_.reset();
  uprightPixels_ = upright_->copyUprightPixelBuffer(*sample->image);
  if (uprightPixels_ != nullptr) uprightSample_ = sample;
  return uprightPixels_;
}

}  // namespace orvelune::media
