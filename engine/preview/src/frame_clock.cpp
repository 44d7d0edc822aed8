/*
 * Stateless conversions between frame indices and seconds, plus the tests and shifts that depend
 * on them.
 */
#include "orvelune/preview/frame_clock.h"

#include <cmath>

#include "orvelune/input_timing.h"
#include "orvelune/parameters.h"

namespace orvelune::preview {

double clockSeconds(std::int64_t index, double rate) { return rate > 0 ? double(index) / rate : 0.0; }

// Rounds, not floors: 0.0333 s at 30 fps is 0.999, which must still give frame 1.
std::int64_t movieFrameIndex(double itemSeconds, double rate) { return std::llround(itemSeconds * rate); }

// At 30 fps the limit is 15 frames: from 100, frame 115 plays on, while 116 or 99 resets.
bool movieJumpResetsInput(std::int64_t previous, std::int64_t next, double rate) {
  return next < previous || next > previous + static_cast<std::int64_t>(std::ceil(rate * 0.5));
}

std::optional<double> pulldownCarryOverTime(const CRTParameters& look, double seconds, double rate,
                                            const AudioTrack* audio) {
  // The negated comparisons also turn away a NaN intensity or rate.
  if (look.pulldown != 1 || !look.enabled || !(look.intensity > 0) || !(rate > 29 && rate < 31) ||
      look.scanMode != 1) {
    return std::nullopt;
  }
  return previousInputFrameTime(seconds, 1, rate, look, audio);
}

// Clock time less song time: frame 300 at 30 fps with the song at 4 s gives 6.
double triggerShift(std::int64_t clockIndex, double rate, double songSeconds) {
  const double r = rate < 1 ? 1 : rate;
  return double(clockIndex) / r - songSeconds;
}

void shiftTriggerTimes(CRTParameters& look, double shift) {
  for (const ParamDescriptor& row : parameterDescriptors()) {
    if (row.type != ParamType::TriggerTime) continue;
    const double value = getValue(look, row.id);
    // Negative times stay put; shifted by 6, -1 would become a real trigger at 5.
    if (value >= 0) setValue(look, row.id, value + shift);
  }
}

}  // namespace orvelune::preview
