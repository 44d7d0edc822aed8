#include "orvelune/media/feedback_playback.h"

#include <new>

namespace orvelune::media {

std::size_t choosePlayer(const PlayerTimes& busyUntil, double now) {
  std::size_t earliest = 0;
  for (std::size_t i = 0; i < busyUntil.size(); ++i) {
    if (busyUntil[i] <= now) return i;
    if (busyUntil[i] < busyUntil[earliest]) earliest = i;
  }
  return earliest;
}

FeedbackPlayback::FeedbackPlayback(std::unique_ptr<FeedbackOutput> output, std::shared_ptr<const MediaClock> clock)
    : output_(std::move(output)), clock_(std::move(clock)) {}

FeedbackResult FeedbackPlayback::play(std::span<const float> samples) {
  // A failed start is tried again with the next sound.
  if (!output_->running()) {
    std::string reason;
    if (!output_->start(&reason)) {
      return {FeedbackResult::Unavailable, reason.empty() ? "the feedback audio engine did not start" : reason};
    }
  }
  std::shared_ptr<const std::vector<float>> buffer;
  try {
    buffer = std::make_shared<const std::vector<float>>(samples.begin(), samples.end());
  } catch (const std::bad_alloc&) {
    return {FeedbackResult::OutOfMemory, "couldn't allocate the feedback sound buffer"};
  }
  const double now = clock_->now();
  const std::size_t player = choosePlayer(busyUntil_, now);
  busyUntil_[player] = now + double(samples.size()) / kFeedbackSampleRate;
  output_->play(player, std::move(buffer));
  return {FeedbackResult::Played, {}, player};
}

FeedbackPlayback& feedbackPlayback() {
  static FeedbackPlayback playback(makeSoundServerFeedbackOutput());
  return playback;
}

}  // namespace orvelune::media
