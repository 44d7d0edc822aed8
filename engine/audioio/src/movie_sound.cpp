#include "orvelune/media/movie_sound.h"

#include <algorithm>
#include <cmath>

namespace orvelune::media {

std::shared_ptr<const AudioTrack> OVLAnalyzeMovieAudio(const std::filesystem::path& movie, const CancelFlag& cancel) {
  const std::shared_ptr<const AudioTrack> track = audioFileTrack(movie.string(), 0.0, cancel);
  return track != nullptr ? track->root : nullptr;
}

std::shared_ptr<const AudioTrack> OVLPlaceAudioTrack(const std::shared_ptr<const AudioTrack>& track, double songIn,
                                                     double songOut, double songOffset) {
  auto placed = std::make_shared<AudioTrack>();
  if (track == nullptr) return placed;
  const std::vector<AudioFrame>& frames = track->sourceFrames();
  const long long n = static_cast<long long>(frames.size());
  if (n == 0) return placed;

  // Times that land on a frame boundary up to rounding stay on it.
  auto frameAt = [](double seconds) { return std::ceil(seconds / kAudioFrameSeconds - 1e-6); };
  // NaN clamps to the low end.
  auto index = [](double value, double low, double high) {
    return static_cast<long long>(value >= low ? std::min(value, high) : low);
  };
  const double s = track->start;
  const long long first = index(frameAt(songIn - s), 0.0, double(n));
  const double end = songOut > songIn ? songOut : s + kAudioFrameSeconds * double(n);
  const long long last = index(frameAt(end - s), double(first), double(n));

  placed->frames.assign(frames.begin() + first, frames.begin() + last);
  placed->frameOffset = first + track->frameOffset;
  placed->start = songOffset + (s + kAudioFrameSeconds * double(first) - songIn);
  return placed;
}

}  // namespace orvelune::media
