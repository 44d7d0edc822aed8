// A player for tests: it keeps what it was asked to play and can be told to
// fail like an output that went away.
#pragma once

#include <vector>

#include "ov_audio/pcm_player.h"

namespace ov_audio {

class FakePcmPlayer : public PcmPlayer {
 public:
  struct Played {
    std::vector<float> samples;
    PcmFormat format;
  };

  ov_core::Result<void, AudioError> play(std::span<const float> samples, PcmFormat format) override {
    if (failing) return ov_core::err(AudioError{"sound output unavailable: test"});
    played.push_back({{samples.begin(), samples.end()}, format});
    return {};
  }

  bool failing = false;
  std::vector<Played> played;
};

}  // namespace ov_audio
