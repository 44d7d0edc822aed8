// What the analysis tray of a sound route shows and does apart from drawing:
// the knobs of how it listens and answers, its clock, its status line, the
// fine-tune section's pages and whether any of its settings moved from their
// defaults, the tap-tempo key and the drop-downs over a setting's options.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ov_views/shell/modulation/rack.h"

namespace ov_views::shell::modulation {

class DrawerState;

// A route answers through attack, hold, gain, channel and automatic
// sensitivity (Live) rather than through Smooth and Gate alone (Classic).
bool live_response(std::int64_t listen, double mode);

namespace rack {
// The frequency a route listens to, on a logarithmic knob in Hz or kHz.
SmallKnob frequency_knob(const Slot& slot);
// A per-line sound route's stretch of recent time, 0.05..8 s.
SmallKnob span_knob(const Slot& slot);
}  // namespace rack

// The settings the fine-tune section shows (the analysis choice aside).
std::vector<std::string_view> fine_tune_fields(std::int64_t listen, bool live, bool per_line);
// Whether any of them, where it has a descriptor, differs from its default.
bool fine_tune_changed(const Slot& slot, bool per_line);

struct StatusLine {
  enum class Tone : std::uint8_t { None, Warning, Quiet, Tempo };
  std::string text;  // empty: nothing shown
  Tone tone = Tone::None;
};
// The tray's status: a clip or the wait for input, else a Beat Sync
// route's tempo while nothing keeps it quiet.
StatusLine status_line(const Slot& slot, bool quiet);

// A drop-down over one setting's options.
struct SettingChoice {
  std::string_view field;
  std::string_view label;
  std::vector<std::string> options;
  std::uint32_t selected = 0;  // the value truncated toward zero
  std::string tip;             // the descriptor's hint, else the label
};
SettingChoice setting_choice(const Slot& slot, std::string_view field, std::string_view label);

// The tray of one sound route, as the detail places it.
struct AudioTray {
  enum class ClockBlock : std::uint8_t { None, Auto, Tap, Midi };
  std::int64_t listen = 0;
  std::int64_t clock = 0;
  bool live = false;
  std::vector<SmallKnob> response;  // the knob row
  ClockBlock clock_block = ClockBlock::None;
  std::vector<SettingChoice> clock_choices;  // Clock and Pulse, for Beat Sync
  StatusLine status;
  std::optional<std::string_view> quiet;
  bool changed = false;  // the fine-tune key's lamp

  // The fine-tune section: tabs except for Beat Sync; the RESPONSE page's
  // knobs and the INPUT page's controls.
  bool tabs = false;
  std::vector<SmallKnob> tune_response;
  std::optional<SettingChoice> analysis;
  std::vector<SmallKnob> tune_input;
  std::optional<SettingChoice> channel;
  std::optional<bool> auto_sensitivity;  // shown when set: whether it is on
};
AudioTray audio_tray(const Slot& slot, bool per_line, std::span<const double> sound, std::span<const double> response);

// The fine-tune key: opens or closes the route's section.
void toggle_fine_tune(DrawerState& drawer, std::uint32_t slot, bool global);
// A tab press: the section stays open on `tab`.
void choose_tuning_tab(DrawerState& drawer, std::uint32_t slot, bool global, std::uint32_t tab);

// The clock block's tap key at `t` seconds since the drawer's epoch: from the
// second tap of a series on, writes the route's BPM, then restarts its beat
// now on the host's clock.
void tap_tempo(DrawerState& drawer, std::uint32_t slot, bool global, double t);

}  // namespace ov_views::shell::modulation
