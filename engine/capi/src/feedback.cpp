// Feedback sounds, haptics and the support roots document.
#include <cmath>
#include <span>
#include <string>

#include "boundary.h"
#include "json_text.h"
#include "orvelune/media/feedback_playback.h"
#include "orvelune/user_looks.h"

extern "C" {

// The tests run in a fixed order. A count of 0 succeeds before the pointer or the rate is looked
// at, so an empty sound may come with NULL samples. From there on every refusal happens before
// play is called.
OV_CAPI_EXPORT ov_status ov_feedback_play_pcm(const float* samples, uint64_t count, double sample_rate) {
  using namespace orvelune::capi;
  return guarded([&]() -> ov_status {
    if (count == 0) return OV_STATUS_OK;
    if (samples == nullptr) return fail(OV_STATUS_INVALID_ARGUMENT, "feedback samples are NULL");
    if (sample_rate != orvelune::media::kFeedbackSampleRate) {
      return fail(OV_STATUS_INVALID_ARGUMENT, "feedback samples must be 48000 Hz");
    }
    // A count of 4294967295 still passes and 4294967296 is refused. It also keeps the narrowing to
    // size_t below from changing the number.
    if (count >= (std::uint64_t(1) << 32)) return fail(OV_STATUS_INVALID_ARGUMENT, "feedback sound is too long");
    const std::span<const float> sound(samples, std::size_t(count));
    // The whole buffer is scanned first, so a NaN in the last sample refuses the sound before any
    // of it plays.
    for (const float sample : sound) {
      if (!std::isfinite(sample)) return fail(OV_STATUS_INVALID_ARGUMENT, "feedback samples contain a non-finite value");
    }
    const orvelune::media::FeedbackResult result = orvelune::media::feedbackPlayback().play(sound);
    switch (result.outcome) {
      case orvelune::media::FeedbackResult::Played:
        return OV_STATUS_OK;
      case orvelune::media::FeedbackResult::Unavailable:
        return fail(OV_STATUS_UNAVAILABLE, result.message);
      // Leaves the switch for the internalError below, as would an outcome the switch does not
      // list.
      case orvelune::media::FeedbackResult::OutOfMemory:
        break;
    }
    return internalError(result.message);
  });
}

OV_CAPI_EXPORT ov_status ov_feedback_haptic(uint32_t pattern) {
  using namespace orvelune::capi;
  return guarded([&]() -> ov_status {
    // The pattern is unsigned, so one upper bound covers the whole range from 0.
    if (pattern > OV_HAPTIC_LEVEL_CHANGE) {
      return fail(OV_STATUS_INVALID_ARGUMENT, "unknown haptic pattern " + std::to_string(pattern));
    }
    return OV_STATUS_OK;
  });
}

OV_CAPI_EXPORT ov_string ov_support_roots_json(void) {
  using namespace orvelune::capi;
  return guardedString([]() {
    std::string out = "{";
    // The map keeps its keys in ascending order.
    for (const auto& [key, path] : orvelune::engineSupportRoots()) {
      // The text starts as a lone brace of size 1, so a larger size means an entry is already
      // written and a comma is due. An empty map gives {}.
      if (out.size() > 1) out.push_back(',');
      appendJsonString(out, key);
      out.push_back(':');
      appendJsonString(out, path.string());
    }
    out.push_back('}');
    return ownedString(out);
  });
}

}  // extern "C"
