/*
 * Answers questions about the model for the modulation drawer and applies ready-made recipes. A
 * recipe goes into the lowest vacant look slot: the modulator is added through the drawer's port
 * first, and its settings follow. The tempo helpers are plain arithmetic, with only the list of
 * recent taps kept between calls.
 */
#include "ov_views/shell/modulation/content.h"

#include <algorithm>
#include <cmath>

#include "ov_model/model/model.h"
#include "ov_views/shell/modulation/drawer_state.h"
#include "ov_views/shell/modulation/sound_status.h"

namespace ov_views::shell::modulation {

namespace {

namespace general = ov_model::intent::general;

}  // namespace

std::string sound_chip_label(const ov_model::model::Model& model) {
  const auto& source = model.state.session.audio_source;
  const auto& audio = model.perform.audio_state;
  if (source == "off") return "Sound: off";
  if (source == "input") return "Sound: " + rack::audio_input_name(model);
  if (source == "file") {
    const auto name = rack::song_file_name(model, "audio file");
    return audio.song.ready ? "Sound: " + name : "Sound: analyzing " + name + "\u2026";
  }
  if (model.media.kind == ov_host::MediaKind::Movie) {
    if (audio.movie_analyzing) return "Sound: analyzing\u2026";
    if (!audio.movie_ready) return "Sound: movie has none";
  }
  return "Sound: movie";
}

std::optional<std::uint32_t> vacant_look_slot(const ov_model::model::Model& model) {
  const auto count = static_cast<std::uint32_t>(model.core->schema().modulator_count);
  for (std::uint32_t slot = 0; slot < count; ++slot)
    if (!model.modulator_visible(slot, false)) return slot;
  return std::nullopt;
}

bool choose_recipe(DrawerState& drawer, std::size_t index) {
  if (index >= kRecipes.size()) return false;
  const Recipe& recipe = kRecipes[index];
  const auto& model = drawer.port().model();
  const auto slot = vacant_look_slot(model);
  if (!slot) return false;
  const auto& keys = model.core->schema().modulation_destination_keys;
  // A destination the schema lacks is refused before anything is dispatched, which leaves the
  // model untouched.
  if (std::find(keys.begin(), keys.end(), recipe.destination) == keys.end()) return false;
  drawer.port().dispatch(ov_model::intent::General{general::AddModulator{std::string(recipe.destination)}});
  // Success is judged by whether the slot predicted above is now visible; without this the
  // settings would go to an unused slot.
  if (!drawer.port().model().modulator_visible(*slot, false)) return false;
  drawer.set_source(false, *slot, recipe.shape, recipe.listen);
  if (recipe.rate) drawer.set_setting(false, *slot, "Rate", *recipe.rate);
  drawer.set_setting(false, *slot, "Depth", recipe.depth);
  drawer.select({*slot, false});
  drawer.port().play_feedback(2);
  return true;
}

// A gap over 2 s starts a new series, and a tap under 0.2 s after the last is ignored. Up to five
// taps are averaged: 0, 0.5 and 1.0 give 2 * 60 / 1.0 = 120 BPM. The result is held to 30 to 300.
std::optional<double> TapTempo::tap(double t) {
  if (!taps.empty()) {
    const double since = t - taps.back();
    if (since > 2.0) {
      taps.clear();
    } else if (since < 0.2) {
      return std::nullopt;
    }
  }
  taps.push_back(t);
  if (taps.size() > 5) taps.erase(taps.begin());
  const auto intervals = taps.size() - 1;
  if (intervals < 1) return std::nullopt;
  return std::clamp(double(intervals) * 60 / (taps.back() - taps.front()), 30.0, 300.0);
}

// Returns minus the fraction of the beat reached, so adding it to the beat count gives a whole
// beat: 120 BPM at 10.3 s is 20.6 beats, hence -0.6.
double realigned_phase(double bpm, double clock) {
  const double beats = bpm * clock / 60;
  return -(beats - std::floor(beats));
}

}  // namespace ov_views::shell::modulation
