/*
 * Finds the analysis frame for a time: the frames come from the end of the root chain, the start
 * from this track itself.
 */
#include "orvelune/audio_track.h"

#include <cmath>

namespace orvelune {

const std::vector<AudioFrame>& AudioTrack::sourceFrames() const {
  const AudioTrack* track = this;
  while (track->root) track = track->root.get();
  return track->frames;
}

double AudioTrack::frameIndex(double t) const {
  // The 1e-6 keeps a time on a frame boundary from rounding down into the frame before.
  return std::floor((t - start) / kAudioFrameSeconds + 1e-6);
}

const AudioFrame* AudioTrack::at(double t) const {
  const std::vector<AudioFrame>& source = sourceFrames();
  if (source.empty()) return nullptr;
  const double k = frameIndex(t);
  // A NaN time reads frame 0, like a time before the start.
  if (!(k > 0.0)) return &source.front();
  if (k >= static_cast<double>(source.size() - 1)) return &source.back();
  return &source[static_cast<std::size_t>(k)];
}

}  // namespace orvelune
