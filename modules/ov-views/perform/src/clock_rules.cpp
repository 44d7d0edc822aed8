/*
 * Turns the model's clock state into short display text and works out tempo steps. status_line
 * picks one sentence and builds its audio line from tempo_text and multiplier_suffix. Nothing is
 * stored here, so a result depends just on the arguments passed in.
 */
#include "ov_views/perform/clock_rules.h"

#include <cmath>

#include "ov_model/model/model.h"
#include "ov_views/shell/modulation/units.h"

namespace ov_views::shell::perform::clock {

using ov_model::perform_controller::ClockSource;

bool controls_enabled(const ov_model::model::Model& model) {
  return !model.is_recording() && !model.services.export_running && !model.perform.pad_edit;
}

std::string tempo_text(double bpm) {
  return modulation::units::fixed(std::isfinite(bpm) ? bpm : 0.0, 1);
}

std::string multiplier_suffix(double multiplier) {
  if (multiplier == 1 || !std::isfinite(multiplier)) return {};
  // Any finite value below 1 reads as a half, so 0.25 does too.
  if (multiplier < 1) return " \u00d7 \u00bd";
  // Fractions are dropped, so 2.9 shows as 2; the cap keeps the value within what long long can
  // hold.
  return " \u00d7 " + std::to_string(static_cast<long long>(std::trunc(std::min(multiplier, 1e9))));
}

std::string status_line(const ov_model::model::Model& model) {
  const auto& perform = model.perform;
  // A pad edit outranks a pause, and both outrank the source.
  if (perform.pad_edit) return "Clock held while editing";
  if (model.clock_paused()) return "Clock paused \u00b7 resume playback or the sequence";
  switch (perform.clock_source) {
    case ClockSource::Audio:
      if (model.state.session.audio_source == "off" || model.state.session.audio_source.empty())
        return "No sound to follow: choose a sound below, or tap";
      if (perform.heard_confidence >= 0.3)
        return "Following the music \u00b7 hears " + tempo_text(perform.heard_bpm) + " BPM" +
               multiplier_suffix(perform.audio_multiplier);
      return "Listening for a steady beat \u00b7 running at the last tempo";
    case ClockSource::Manual: return "Set by hand: click the BPM to type one, or tap";
    case ClockSource::Midi:
      return perform.midi_running ? "Following MIDI clock" : "Waiting for MIDI clock \u00b7 running at the last tempo";
    case ClockSource::Osc: return "Following OSC: /orvelune/clock/bpm and /orvelune/clock/beat";
  }
  return {};
}

// Rounds to the nearest half BPM before stepping: from 120.3, which rounds to 120.5, slower gives
// 120 and faster gives 121.
double slower(double bpm) { return std::round(bpm * 2) / 2 - 0.5; }
double faster(double bpm) { return std::round(bpm * 2) / 2 + 0.5; }

}  // namespace ov_views::shell::perform::clock
