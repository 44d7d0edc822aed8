// After a seek of the movie transport the movie needs a moment to show a
// frame at the target. Until it does, sound hits and the effect clock wait:
// the frame loop keeps showing movie frames without moving the clock, and the
// first frame at the target "parks" the seek, moves the clock there and
// reports it.
#include <cmath>

#include "orvelune/media/video_source.h"
#include "orvelune/preview/frame_clock.h"
#include "orvelune/preview/preview_renderer.h"

namespace orvelune::preview {

void OVLPreviewRenderer::armMovieHitSeek(double seconds) {
  performHitSeekTarget_ = seconds;
  ++movieSeekSerial_;
  performHitsAwaitingMovieFrame_ = true;
  // The hit search starts afresh at the target.
  performHitCursor_.valid = false;
}

bool OVLPreviewRenderer::movieTimeMatchesHitSeekTarget(double movieTime, double target) const {
  if (!std::isfinite(movieTime) || !std::isfinite(target)) return false;
  double rate = video_ ? video_->frameRate() : clockRate_;
  if (rate < 1) rate = 1;
  return std::floor(movieTime * rate) == std::floor(target * rate);
}

bool OVLPreviewRenderer::parkMovieHitSeekAtItemTime(double movieTime) {
  if (!performHitsAwaitingMovieFrame_ || !movieTimeMatchesHitSeekTarget(movieTime, performHitSeekTarget_)) {
    return false;
  }
  if (video_) clockRate_ = video_->frameRate();
  const double rate = clockRate_ < 1 ? 1 : clockRate_;
  const std::int64_t index = movieFrameIndex(movieTime, rate);
  if (movieJumpResetsInput(clockIndex_, index, rate)) resetInputTiming();
  clockIndex_ = index;
  performHitsAwaitingMovieFrame_ = false;
  // A recording held until the movie starts over goes on once it is back at
  // its beginning.
  if (movieTime < 1) recordingWaitsForZero_ = false;
  invalidatePerformHits();
  if (onMovieHitSeekParked) onMovieHitSeekParked(movieTime);
  return true;
}

void OVLPreviewRenderer::parkMovieHitSeekIfPlayerLanded() {
  if (!performHitsAwaitingMovieFrame_ || !video_) return;
  const double now = video_->player().currentTime();
  if (movieTimeMatchesHitSeekTarget(now, performHitSeekTarget_)) parkMovieHitSeekAtItemTime(now);
}

bool OVLPreviewRenderer::pullAndParkMovieHitSeek() {
  if (!video_ || !performHitsAwaitingMovieFrame_) return !performHitsAwaitingMovieFrame_;
  const double now = video_->player().currentTime();
  if (movieTimeMatchesHitSeekTarget(now, performHitSeekTarget_)) {
    double itemTime = std::nan("");
    if (auto frame = video_->newFrameForItemTime(now, &itemTime)) {
      const bool parked = std::isfinite(itemTime) && parkMovieHitSeekAtItemTime(itemTime);
      setSourceFrame(std::move(frame), false);
      drawFrame();
      if (parked) return true;
    }
  }
  parkMovieHitSeekIfPlayerLanded();
  return !performHitsAwaitingMovieFrame_;
}

void OVLPreviewRenderer::seekMovieToZeroForRecording() {
  armMovieHitSeek(0);
  if (!video_) return;
  const std::uint64_t serial = movieSeekSerial_;
  const std::uint64_t epoch = recordingEpoch_;
  video_->player().seek(0, [weak = weak_from_this(), main = main_, serial, epoch](bool) {
    main->async([weak, serial, epoch] {
      auto self = weak.lock();
      // A newer seek or another movie supersedes this one.
      if (!self || self->recordingEpoch_ != epoch || self->movieSeekSerial_ != serial) return;
      self->pullAndParkMovieHitSeek();
    });
  });
}

}  // namespace orvelune::preview
