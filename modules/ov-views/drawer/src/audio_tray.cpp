/*
 * Works out what the sound tray of one route shows, as plain data without widgets, from the
 * route's settings, the model's audio analysis and the samples handed in. audio_tray() is the
 * centre: it rounds the listen and clock settings once, gets the quiet reason and the status line,
 * and picks the knobs and choices that fit. The functions after it act on the DrawerState instead:
 * they fold the fine tuning, choose its tab, or set tempo and phase from taps.
 */
#include "ov_views/shell/modulation/audio_tray.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ov_model/model/model.h"
#include "ov_views/shell/modulation/drawer_state.h"
#include "ov_views/shell/modulation/sound_status.h"
#include "ov_views/shell/modulation/units.h"

namespace ov_views::shell::modulation {
namespace {

// Rounded values of the "Audio" setting. Their order matters: live_response() takes each number
// above kFrequency as live.
constexpr std::int64_t kFrequency = 5;
constexpr std::int64_t kHits = 6;
constexpr std::int64_t kBeatSync = 7;

// A log knob over [low, high] whose position and entry follow `value`.
SmallKnob log_knob(std::string_view field, std::string_view label, double value, double low, double high,
                   double reset) {
  SmallKnob knob;
  knob.field = field;
  knob.label = label;
  knob.knob_scale = KnobScale::log10();
  knob.entry_scale = KnobScale::linear(1);
  // Position and range are logarithms while the entry keeps the plain number: 100 over 20 to 16000
  // sits at 2, between 1.30 and 4.20. The bounds and the reset must be above zero.
  knob.position = std::log10(value);
  knob.knob_range = {std::log10(low), std::log10(high), false};
  knob.reset_position = std::log10(reset);
  knob.entry_value = value;
  knob.entry_range = {low, high, false};
  knob.entry_unit_factor = 1;
  return knob;
}

// Finds a knob by its label, which can differ from the field it edits: "Width" edits Bandwidth and
// "Tempo" edits BPM. Range and reset are in the stored unit and the scale leads to the shown one,
// so Release resets to 0.15, shown as 150 ms. An unknown label gives an empty knob.
SmallKnob tray_knob(const Slot& slot, std::string_view label) {
  struct Spec {
    std::string_view label;
    std::string_view field;
    KnobRange range;
    std::string_view unit;
    double reset;
    double scale;
  };
  static constexpr Spec kKnobs[] = {
      {"Sensitivity", "Sensitivity", {0.25, 4, false}, "\u00d7", 1, 1},
      {"Tempo", "BPM", {30, 300, false}, "BPM", 120, 1},
      {"Release", "Release", {0, 2, false}, "ms", 0.15, 1000},
      {"Smooth", "Smooth", {0, 1, false}, "ms", 0.3, 500},
      {"Gain", "Gain", {-36, 36, false}, "dB", 0, 1},
      {"Width", "Bandwidth", {0.05, 4, false}, "oct", 1, 1},
      {"Attack", "Attack", {0, 0.5, false}, "ms", 0.005, 1000},
      {"Hold", "Hold", {0, 1, false}, "ms", 0, 1000},
      {"Phase", "Phase", {-1, 1, false}, "beat", 0, 1},
      {"Gate", "Gate", {0, 1, false}, "%", 0, 100},
  };
  for (const Spec& s : kKnobs)
    if (s.label == label) return rack::response_knob(slot, s.field, s.label, s.range, s.unit, s.reset, s.scale);
  return {};
}

}  // namespace

// Hits and beat sync are live whatever the mode; frequency and the values below it are live only
// with a mode above 0.
bool live_response(std::int64_t listen, double mode) { return mode > 0 || listen > kFrequency; }

namespace rack {

SmallKnob frequency_knob(const Slot& slot) {
  const double f = slot.value("Freq");
  SmallKnob knob = log_knob("Freq", "Freq", f, 20, 16000, 100);
  // Replaces the position log_knob() took from the raw value: a stored 0 would lie at minus
  // infinity, and the floor of 20 puts it at the low end instead.
  knob.position = std::log10(std::max(f, 20.0));
  if (f < 1000) {
    knob.value_text = units::fixed(f, 0) + " Hz";
    knob.unit = "Hz";
  } else {
    knob.value_text = units::fixed(f / 1000, 1) + " kHz";
    knob.unit = "kHz";
    // From 1000 up the text reads in kHz, so 8000 shows as "8.0 kHz". The entry's value and range
    // stay in hertz, and this factor leads from them to the shown unit.
    knob.entry_unit_factor = 0.001;
  }
  knob.hint = ov_ui::hint::Hint(
      "Freq", "The frequency to follow. Around 60 Hz for a kick, 200 for a snare's body, 8000 for hi-hats.");
  knob.hint.with_detail("20 Hz to 16 kHz");
  return knob;
}

SmallKnob span_knob(const Slot& slot) {
  // Clamped before log_knob() takes the logarithm, so position, entry and text agree and stay in
  // range.
  const double s = std::clamp(slot.value("Rate"), 0.05, 8.0);
  SmallKnob knob = log_knob("Rate", "Span", s, 0.05, 8, 0.5);
  // Short spans get a second decimal: 0.5 reads "0.50 s" and 2 reads "2.0 s".
  knob.value_text = units::fixed(s, s < 1 ? 2 : 1) + " s";
  knob.unit = "s";
  knob.hint = ov_ui::hint::Hint(
      "Span", "How much of the recent past runs down the picture: the top line is now, the bottom this long ago.");
  knob.hint.with_detail("0.05 to 8 seconds");
  return knob;
}

}  // namespace rack

// Names the settings that can mark the fine tuning as changed in the route's present mode. A knob
// added to the tune lists in audio_tray() needs its field here too, or fine_tune_changed() will
// not notice it.
std::vector<std::string_view> fine_tune_fields(std::int64_t listen, bool live, bool per_line) {
  std::vector<std::string_view> fields;
  if (listen == kBeatSync) {
    fields = {"Attack", "Hold", "Phase"};
  } else if (listen == kHits) {
    fields = {"Gate", "Attack", "Hold", "Channel"};
  } else if (live) {
    fields = {"Gate", "Attack", "Hold", "Gain", "Auto", "Channel"};
    if (listen == kFrequency) fields.push_back("Bandwidth");
  } else {
    fields = {"Gate"};
  }
  if (per_line) fields.push_back("Rate");
  return fields;
}

// Only fields in use now are compared, so a leftover value of another mode does not count. A field
// without a descriptor has no default and is passed over, and the margin of 1e-6 absorbs rounding.
bool fine_tune_changed(const Slot& slot, bool per_line) {
  const auto listen = round_setting(slot.value("Audio"));
  for (const auto field : fine_tune_fields(listen, live_response(listen, slot.value("AudioMode")), per_line))
    if (const auto* desc = slot.descriptor(field))
      if (std::abs(slot.value(field) - desc->default_value) > 1e-6) return true;
  return false;
}

// The first test that holds gives the line: clipping at the input, clipping after the gain,
// waiting for input, then the tempo of a beat sync route. An empty line means there is nothing to
// tell.
StatusLine status_line(const Slot& slot, bool quiet) {
  const Model& model = *slot.model;
  const auto& analysis = model.perform.audio_state.analysis;
  const auto channel = round_setting(slot.value("Channel"));
  // Channel 1 and 2 each read their own level; any other value takes the louder of the two.
  const double level = channel == 1 ? analysis[0] : (channel == 2 ? analysis[1] : std::max(analysis[0], analysis[1]));
  const bool waiting = model.state.session.audio_source == "input" && analysis[4] == 0;
  constexpr std::string_view kWaiting = "WAITING FOR INPUT";
  if (level >= 0.999) return {std::string(waiting ? kWaiting : "INPUT CLIP"), StatusLine::Tone::Warning};
  // Decibels of amplitude, 20 for a factor of ten: a level of 0.5 with 6 dB comes to 0.998 and
  // passes, with 7 dB it comes to 1.12 and clips.
  const double gained = level * std::pow(10.0, slot.value("Gain") / 20);
  if (gained >= 0.999) return {std::string(waiting ? kWaiting : "GAIN CLIP"), StatusLine::Tone::Warning};
  if (waiting) return {std::string(kWaiting), StatusLine::Tone::Quiet};
  // The tempo is left out while the route has a quiet reason, which audio_tray() passes on in its
  // own field.
  if (round_setting(slot.value("Audio")) != kBeatSync || quiet) return {};
  switch (round_setting(slot.value("TempoSource"))) {
    case 1:
      return {units::fixed(slot.value("BPM"), 1) + " BPM \u00b7 MANUAL", StatusLine::Tone::Tempo};
    case 2:
      return {"WAITING FOR MIDI CLOCK", StatusLine::Tone::Tempo};
    default:
      // The measured tempo in analysis[2] is shown only once analysis[3] has reached 0.3.
      if (analysis[3] < 0.3) return {"LISTENING FOR A STEADY BEAT", StatusLine::Tone::Tempo};
      return {units::fixed(analysis[2], 1) + " BPM \u00b7 AUTO", StatusLine::Tone::Tempo};
  }
}

SettingChoice setting_choice(const Slot& slot, std::string_view field, std::string_view label) {
  // The label serves as the tip until the descriptor brings a hint of its own; without a
  // descriptor the choice has no options.
  SettingChoice choice{field, label, {}, 0, std::string(label)};
  if (const auto* desc = slot.descriptor(field)) {
    choice.options = desc->options;
    if (!desc->hint.empty()) choice.tip = desc->hint;
  }
  // A value below zero or past the options selects none of them.
  const double index = std::trunc(slot.value(field));
  // The range is tested before the cast, as converting a double that does not fit is undefined. A
  // NaN fails the test and selects nothing. The largest number is kept out of the valid range
  // because it stands for no selection.
  choice.selected = index >= 0 && index < double(std::numeric_limits<std::uint32_t>::max())
                        ? static_cast<std::uint32_t>(index)
                        : std::numeric_limits<std::uint32_t>::max();
  return choice;
}

// The slot must have a model, which is dereferenced here without a test.
AudioTray audio_tray(const Slot& slot, bool per_line, std::span<const double> sound, std::span<const double> response) {
  AudioTray tray;
  tray.listen = round_setting(slot.value("Audio"));
  tray.clock = round_setting(slot.value("TempoSource"));
  tray.live = live_response(tray.listen, slot.value("AudioMode"));
  tray.changed = fine_tune_changed(slot, per_line);
  tray.quiet = rack::quiet_reason(*slot.model, tray.listen, tray.clock, sound, response);
  // Comes after the quiet reason because status_line() depends on whether there is one.
  tray.status = status_line(slot, tray.quiet.has_value());

  if (tray.listen == kFrequency) tray.response.push_back(rack::frequency_knob(slot));
  if (tray.listen == kHits) tray.response.push_back(tray_knob(slot, "Sensitivity"));
  if (tray.listen == kBeatSync && tray.clock == 1) tray.response.push_back(tray_knob(slot, "Tempo"));
  // Always added, so `response` holds this knob alone or after the one knob that belongs to the
  // listen mode.
  tray.response.push_back(tray_knob(slot, tray.live ? "Release" : "Smooth"));
  if (tray.listen == kBeatSync) {
    tray.clock_choices = {setting_choice(slot, "TempoSource", "Clock"), setting_choice(slot, "Division", "Pulse")};
    // Any clock value other than 1 and 2 counts as auto, just as in status_line().
    tray.clock_block = tray.clock == 1   ? AudioTray::ClockBlock::Tap
                       : tray.clock == 2 ? AudioTray::ClockBlock::Midi
                                         : AudioTray::ClockBlock::Auto;
  }

  // Beat sync fills neither the analysis, the channel nor tune_input below, so it has nothing to
  // put under a second tab.
  tray.tabs = tray.listen != kBeatSync;
  if (tray.live) {
    tray.tune_response.push_back(tray_knob(slot, "Attack"));
    tray.tune_response.push_back(tray_knob(slot, "Hold"));
  }
  tray.tune_response.push_back(tray_knob(slot, tray.listen == kBeatSync ? "Phase" : "Gate"));
  if (per_line) tray.tune_response.push_back(rack::span_knob(slot));
  // Hits offer the channel alone. The other modes, beat sync apart, let the analysis be chosen,
  // and since live_response() reads that same setting, the choice decides whether gain, channel
  // and auto sensitivity appear.
  if (tray.listen == kHits) {
    tray.channel = setting_choice(slot, "Channel", "Channel");
  } else if (tray.listen != kBeatSync) {
    tray.analysis = setting_choice(slot, "AudioMode", "Analysis");
    if (tray.live) {
      tray.tune_input.push_back(tray_knob(slot, "Gain"));
      if (tray.listen == kFrequency) tray.tune_input.push_back(tray_knob(slot, "Width"));
      tray.channel = setting_choice(slot, "Channel", "Channel");
      tray.auto_sensitivity = slot.value("Auto") > 0;
    }
  }
  return tray;
}

void toggle_fine_tune(DrawerState& drawer, std::uint32_t slot, bool global) {
  auto& map = drawer.fine_tune();
  const auto [entry, added] = map.try_emplace(RouteKey{slot, global});
  // A route without an entry counts as folded, so its first toggle opens it whatever the new
  // entry's flag holds; later toggles flip the flag.
  entry->second.open = added || !entry->second.open;
  drawer.request_redraw();
}

void choose_tuning_tab(DrawerState& drawer, std::uint32_t slot, bool global, std::uint32_t tab) {
  const auto [entry, added] = drawer.fine_tune().try_emplace(RouteKey{slot, global});
  // Choosing a tab opens a route that had no entry yet, while an existing entry keeps its fold as
  // it was.
  if (added) entry->second.open = true;
  entry->second.tab = tab;
  drawer.request_redraw();
}

void tap_tempo(DrawerState& drawer, std::uint32_t slot, bool global, double t) {
  const auto bpm = drawer.taps.tap(t);
  // A tap that yields no tempo leaves both settings untouched.
  if (!bpm) return;
  drawer.set_setting(global, slot, "BPM", *bpm);
  double clock = 0;
  if (const auto& host = drawer.port().model().host)
    if (const auto seconds = host->clock_seconds()) clock = *seconds;
  // The new tempo alone would not line the pulse up with the taps, so the phase is set from the
  // same tempo and the host's clock. Without a host or a clock reading the time counts as 0.
  drawer.set_setting(global, slot, "Phase", realigned_phase(*bpm, clock));
}

}  // namespace ov_views::shell::modulation
