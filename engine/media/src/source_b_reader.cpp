/*
 * Plays a movie as an endless loop, returning the upright picture due at a given time. It keeps
 * the current frame and the one after it, steps forward while the next is due, and restarts the
 * decoder when time goes back. The last upright conversion is kept for repeated requests.
 */
#include "orvelune/media/source_b_reader.h"

#include <cmath>

#include "orvelune/media/media_input.h"

namespace orvelune::media {

double OVLSourceBReader::halfFrameFor(double nominalRate) {
  return 0.5 / std::max(std::isfinite(nominalRate) ? nominalRate : 0.0, 1.0);
}

std::unique_ptr<OVLSourceBReader> OVLSourceBReader::create(const std::filesystem::path& movie, double limitSeconds) {
  auto decoder =
      detail::VideoDecoder::open(movie, limitSeconds, nullptr, nullptr, detail::VideoDecoder::kPlaybackThreads);
  if (decoder == nullptr) return nullptr;
  const double duration = decoder->duration();
  if (!std::isfinite(duration) || !(duration > 0)) return nullptr;
  std::unique_ptr<OVLSourceBReader> reader(new OVLSourceBReader());
  reader->duration_ = duration;
  reader->halfFrame_ = halfFrameFor(decoder->nominalFrameRate());
  reader->upright_ = OVLUprightConverter::converterForTransform(decoder->transform());
  reader->decoder_ = std::move(decoder);
  if (!reader->restart()) return nullptr;
  return reader;
}

OVLSourceBReader::~OVLSourceBReader() = default;

bool OVLSourceBReader::restart() {
  current_.reset();
  next_.reset();
  ++restarts_;
  if (!decoder_->restartAt(0)) return false;
  current_ = decoder_->next();
  if (current_ != nullptr) next_ = decoder_->next();
  return current_ != nullptr;
}

PixelBufferRef OVLSourceBReader::pixelBufferForTime(double seconds) {
  // In a 10 s movie, 12.5 s becomes 2.5 s; negative or non-finite times become 0.
  const double a = std::fmod(std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0, duration_);
  if (current_ != nullptr && a + halfFrame_ < current_->time) restart();  // the time wrapped
  while (next_ != nullptr && next_->time <= a + halfFrame_) {
    current_ = std::move(next_);
    next_ = decoder_->next();
  }
  if (current_ == nullptr || current_->image == nullptr) return nullptr;
  if (upright_ == nullptr) return current_->image;
  if (uprightOf_ == current_) return uprightPixels_;
  // Forgotten first, so that a failed conversion is tried again on the next request.
  uprightOf_.reset();
  uprightPixels_ = upright_->copyUprightPixelBuffer(*current_->image);
  if (uprightPixels_ != nullptr) uprightOf_ = current_;
  return uprightPixels_;
}

}  // namespace orvelune::media
