// Hits: the moments of strong onsets in an audio track.
#pragma once

#include <cstdint>
#include <vector>

#include "orvelune/audio_track.h"

namespace orvelune {

struct AudioHitSettings {
  double sensitivity = 1.0;  // used clamped to 0.25..4
  double minGap = 0.2;       // seconds, used clamped to 0.03..10
};

// Walks a track and reports hits found since its previous call.
struct AudioHitCursor {
  bool valid = false;
  bool armed = true;
  std::uint64_t key = 0;
  std::int64_t lastFrame = -1;  // stream frame numbers
  std::int64_t lastHitFrame = -1000000;

  // Hit times (seconds) between the previous call and t. A new key, a
  // restart, or a jump backwards starts afresh and reports nothing.
  std::vector<double> consume(const AudioTrack& track, double t, std::uint64_t key,
                              const AudioHitSettings& settings, bool restart);
};

// Every hit time of the whole track.
std::vector<double> audioHitTimes(const AudioTrack& track, const AudioHitSettings& settings);

}  // namespace orvelune
