/*
 * Finds onsets by comparing each frame's flux with its threshold and firing once per rise. The
 * cursor keeps its place in stream frame numbers, so it can go on when a track's frameOffset moves
 * between calls. A first call only sets the position; later calls with the same key report what
 * lies after it. audioHitTimes() uses exactly that pair of calls to cover a whole track.
 */
#include "orvelune/audio_hits.h"

#include <algorithm>
#include <cmath>

namespace orvelune {
namespace {

constexpr double kFire = 1.0;    // strength above which a hit fires
constexpr double kRearm = 0.65;  // strength below which the cursor re-arms

// The negated comparison sends NaN to the lower end.
double clampValue(double x, double lo, double hi) {
  if (!(x >= lo)) return lo;
  return x > hi ? hi : x;
}

// Flux over the sensitivity-scaled threshold, the louder channel winning.
double strength(const AudioFrame& frame, double sensitivity) {
  namespace block = audio_block;
  // Flux 0.5 over threshold 0.2 at sensitivity 2 gives 0.5 / 0.1 = 5. The floor of 0.001 prevents
  // a division by zero.
  auto ratio = [sensitivity](const float* b) {
    return b[block::kFlux] / std::max(b[block::kThreshold] / sensitivity, 0.001);
  };
  const float* a = &frame[audio_index::kBlockA];
  const float* b = &frame[audio_index::kBlockB];
  // A nearly silent channel counts as 0, because a tiny threshold would turn its noise into a
  // large ratio.
  const double fromA = a[block::kPower] < 1e-9f ? 0.0 : ratio(a);
  if (b[block::kPower] < 1e-9f) return std::max(fromA, 0.0);
  return std::max(fromA, ratio(b));
}

}  // namespace

std::vector<double> AudioHitCursor::consume(const AudioTrack& track, double t, std::uint64_t newKey,
                                            const AudioHitSettings& settings, bool restart) {
  std::vector<double> hits;
  const std::vector<AudioFrame>& frames = track.sourceFrames();
  if (!std::isfinite(t) || frames.empty()) {
    valid = false;
    return hits;
  }
  const auto count = static_cast<std::int64_t>(frames.size());
  // Far before the track every position is "before frame 0".
  double index = track.frameIndex(t);
  // Also catches a NaN index; the upper limit below keeps the cast to an integer in range.
  if (!(index > -1.0)) index = -1.0;
  const std::int64_t k = std::min(static_cast<std::int64_t>(std::min(index, 9.0e15)), count - 1);
  const auto gap = static_cast<std::int64_t>(
      std::ceil(clampValue(settings.minGap, 0.03, 10.0) / kAudioFrameSeconds - 1e-9));
  const double sensitivity = clampValue(settings.sensitivity, 0.25, 4.0);
  const std::int64_t position = track.frameOffset + std::max<std::int64_t>(k, -1);

  // The frame after lastFrame must still be in the track. If the front has moved past it, frames
  // were missed and the cursor starts afresh.
  const bool continues = !restart && valid && newKey == key && lastFrame >= track.frameOffset - 1 &&
                         lastFrame <= position;
  if (continues) {
    for (std::int64_t j = lastFrame - track.frameOffset + 1; j <= k; ++j) {
      const double s = strength(frames[static_cast<std::size_t>(j)], sensitivity);
      if (s < kRearm) {
        armed = true;
      } else if (s > kFire && armed) {
        // Disarms even when the gap suppresses the hit, so that onset cannot fire later; strength
        // must first drop below 0.65.
        armed = false;
        const std::int64_t stream = track.frameOffset + j;
        if (stream - lastHitFrame >= gap) {
          lastHitFrame = stream;
          hits.push_back(track.start + kAudioFrameSeconds * static_cast<double>(j));
        }
      }
    }
    lastFrame = position;
    return hits;
  }

  // A fresh start never reports the frame it starts on.
  valid = true;
  key = newKey;
  lastFrame = position;
  lastHitFrame = lastFrame - gap;
  // Starting inside an onset leaves the cursor disarmed, so the rest of that onset is not reported
  // as a new hit.
  armed = k < 0 || strength(frames[static_cast<std::size_t>(k)], sensitivity) < kRearm;
  return hits;
}

std::vector<double> audioHitTimes(const AudioTrack& track, const AudioHitSettings& settings) {
  AudioHitCursor cursor;
  // Starts one frame before the track, so that frame 0 is examined by the second call and can
  // itself be a hit.
  cursor.consume(track, track.start - kAudioFrameSeconds, 0, settings, true);
  const auto count = static_cast<double>(track.sourceFrames().size());
  return cursor.consume(track, track.start + kAudioFrameSeconds * count, 0, settings, false);
}

}  // namespace orvelune
