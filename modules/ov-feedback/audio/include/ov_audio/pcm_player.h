// Sound output: short float PCM clips handed to the system's sound server.
// Playing never blocks on the device; clips may overlap.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "ov_core/result.h"

namespace ov_audio {

struct AudioError {
  std::string text;
};

struct PcmFormat {
  std::uint32_t sample_rate = 48000;
  std::uint32_t channels = 1;  // samples are interleaved
};

class PcmPlayer {
 public:
  virtual ~PcmPlayer() = default;
  // Copies `samples` and starts playing them; returns at once. Fails when
  // no sound output is available.
  virtual ov_core::Result<void, AudioError> play(std::span<const float> samples, PcmFormat format) = 0;
};

// A player on the PulseAudio server of the session (PipeWire serves the same
// protocol). Without a server the player exists but every play fails with
// the reason; nothing is started in its place.
std::unique_ptr<PcmPlayer> make_pulse_player(std::string_view application_name);

}  // namespace ov_audio
