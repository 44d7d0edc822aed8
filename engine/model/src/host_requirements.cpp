/*
 * Works out how much sound history, in seconds, the host must supply for a look, and whether audio
 * analysis has to run. The look's own modulators are scanned first, then those of the global look
 * if it carries one, and both passes widen a single result that can only grow.
 */
#include "orvelune/host_requirements.h"

#include <algorithm>

#include "orvelune/modulation.h"

namespace orvelune {

namespace {

constexpr std::int32_t kListenHits = 6;
constexpr std::int32_t kListenBeatSync = 7;

void addModulatorNeeds(const CRTParameters& look, AudioRequirements& needs) {
  for (int slot = 0; slot < kModulatorCount; ++slot) {
    const auto value = [&](ModulatorSetting s) { return getValue(look, modulatorParam(slot, s)); };
    if (value(ModulatorSetting::Enabled) == 0.0 || value(ModulatorSetting::Target) == 0.0 ||
        value(ModulatorSetting::Depth) == 0.0 ||
        static_cast<std::int32_t>(value(ModulatorSetting::Shape)) !=
            static_cast<std::int32_t>(ModulatorShape::Audio)) {
      continue;
    }
    const auto listen = static_cast<std::int32_t>(value(ModulatorSetting::Audio));
    // A per-line audio modulator spreads Rate seconds of sound down the picture, so that span
    // comes on top of the history.
    const double span = value(ModulatorSetting::Line) != 0.0 ? value(ModulatorSetting::Rate) : 0.0;
    double history = 2.0;
    // Envelopes and hit detection settle over several release times.
    if (value(ModulatorSetting::AudioMode) != 0.0 || listen == kListenHits) {
      // Attack 0.1, Release 2 and Hold 0.5 give 6 * 2 + 0.5 + 1 = 13.5 seconds; short envelopes
      // still get 8.
      history = std::max(6.0 * std::max(value(ModulatorSetting::Attack), value(ModulatorSetting::Release)) +
                             value(ModulatorSetting::Hold) + 1.0,
                         8.0);
      needs.listens = true;
    }
    if (listen == kListenBeatSync && value(ModulatorSetting::TempoSource) == 0.0) {
      needs.listens = true;
      history = std::max(history, 8.0);
    }
    needs.seconds = std::max(needs.seconds, span + history);
  }
}

}  // namespace

CRTParameters timelineFeedbackParameters(const CRTParameters& look) {
  CRTParameters p = look;
  p.feedbackMode = 0;
  p.feedbackFreeze = false;
  return p;
}

AudioRequirements audioAnalysisRequirements(const CRTParameters& look) {
  AudioRequirements needs;
  addModulatorNeeds(look, needs);
  // Global modulators act on top of the look's own, so the longer need must win.
  if (look.carriesGlobalModulation) addModulatorNeeds(globalParameters(look), needs);
  return needs;
}

}  // namespace orvelune
