// A time-stamped run of analysis frames, 100 per second: a whole song or
// soundtrack analysed in advance, or the recent past of a live input.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "orvelune/audio_frame.h"

namespace orvelune {

inline constexpr double kAudioFrameSeconds = 0.01;
inline constexpr std::int64_t kAudioFramesPerSecond = 100;

struct AudioTrack {
  double start = 0.0;            // time of frame 0, seconds
  std::int64_t frameOffset = 0;  // number of frame 0 in its analysis stream
  std::vector<AudioFrame> frames;
  // When set, frames are read from the end of the root chain; start and
  // frameOffset stay this track's. Tracks are immutable once shared.
  std::shared_ptr<const AudioTrack> root;

  double midiBpm = 0.0;
  double midiBeat = 0.0;  // beat position of the MIDI clock at midiTime
  double midiTime = 0.0;  // seconds
  bool midiClockRunning = false;

  // The frames every reader uses: the root chain's last track's, else ours.
  const std::vector<AudioFrame>& sourceFrames() const;

  // floor((t − start)/0.01 + 1e-6) as a double (NaN for a NaN time).
  double frameIndex(double t) const;

  // The frame at clamp(k(t), 0, count − 1); nullptr without frames.
  const AudioFrame* at(double t) const;
};

}  // namespace orvelune
