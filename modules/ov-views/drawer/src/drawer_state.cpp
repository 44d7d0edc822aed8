/*
 * Holds what the modulation drawer remembers between redraws and turns actions on routes into
 * intents for the model. Reads go straight to the model through the port, and changes go back
 * through the same port as dispatched intents. Most route edits first set the modulation scope,
 * because the edit intent names a slot but not its bank. Knob drags and duplication are bracketed
 * by a begin and an end gesture, which must stay paired. The remaining functions put routes into
 * words, record sound readings and decide whether redraws must continue.
 */
#include "ov_views/shell/modulation/drawer_state.h"

#include <cmath>

#include "ov_model/model/model.h"
#include "ov_ui/deck/knob_motion.h"
#include "ov_views/shell/modulation/sound_status.h"
#include "ov_views/shell/modulation/units.h"

namespace ov_views::shell::modulation {
namespace {

namespace general = ov_model::intent::general;

ov_model::Intent general_intent(ov_model::ExtensionIntent intent) {
  return ov_model::intent::General{std::move(intent)};
}

std::uint32_t modulator_count(const Model& model) {
  return static_cast<std::uint32_t>(model.core->schema().modulator_count);
}

std::optional<std::uint32_t> free_slot(const Model& model, bool global) {
  for (std::uint32_t f = 0; f < modulator_count(model); ++f)
    if (!model.modulator_visible(f, global)) return f;
  return std::nullopt;
}

std::string signed_percent(double fraction) {
  const double percent = fraction * 100;
  const std::string digits = units::fixed(std::abs(percent), 0);
  // The sign is taken from the rounded digits, so a tiny negative value does not show as "-0%":
  // -0.004 gives "+0%", while -0.25 gives "-25%".
  return (percent < 0 && digits != "0" ? "-" : "+") + digits + "%";
}

}  // namespace

// Calls may come at any rate, but a value is kept only once kInterval has passed since the last
// one kept. The first is taken at once, and the oldest are dropped beyond kSamples.
void ReadingHistory::sample(double t, double value) {
  if (started && t - last < kInterval) return;
  samples.push_back(value);
  while (samples.size() > kSamples) samples.pop_front();
  last = t;
  started = true;
}

WaveDescription wave(const Slot& slot) {
  WaveDescription w;
  w.shape = round_setting(slot.value("Shape"));
  w.rate = slot.value("Rate");
  w.depth = slot.value("Depth");
  // An enabled modulator whose Target rounds to 0 drives nothing and counts as not running.
  w.running = slot.model->modulator_enabled(slot.index, slot.global) && round_setting(slot.value("Target")) != 0;
  w.scroll = slot.value("Scroll");
  w.per_line = slot.value("Line") != 0 && slot.line_capable();
  return w;
}

std::string wave_reading(const WaveDescription& w) {
  // With per_line set, a scroll of 0 leaves the wave standing still whatever its rate.
  // wants_animation applies the same test, so change both together.
  if (!w.running || w.depth == 0 || (w.per_line && w.scroll == 0)) return "Not moving";
  // Slower rates get more decimals: 0.25 Hz, 2.5 Hz, 12 Hz.
  const int decimals = w.rate < 1 ? 2 : (w.rate < 10 ? 1 : 0);
  return units::fixed(w.rate, decimals) + " Hz, depth " + signed_percent(w.depth);
}

std::vector<RouteMenuItem> route_menu_items(bool global, bool enabled, bool can_move, bool can_duplicate) {
  return {
      {global ? "Save with This Look Only" : "Keep When Looks Change", "move", can_move},
      {enabled ? "Bypass" : "Enable", "bypass", true},
      {"Duplicate", "duplicate", can_duplicate},
      {"", "", false},
      {"Remove Modulator", "remove", true},
  };
}

std::string route_accessible_name(const RouteSummary& r) {
  return std::string(r.global ? "Every Look" : "This Look") + " modulator " + std::to_string(r.slot + 1) + ", " +
         std::string(r.source_name) + " to " + r.target.value_or("unassigned") + ", amount " + r.amount;
}

std::uint8_t key_feedback_sound(std::uint8_t kind) {
  switch (kind) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    // Kinds beyond the listed ones fall back on their lowest bit, so the result is 0 or 1: 4 gives
    // 0 and 5 gives 1.
    default: return kind & 1;
  }
}

DrawerState::DrawerState(DrawerPort& port, Clock::time_point epoch) : port_(port), epoch_(epoch) {
  consume_focused_modulator();
}

std::vector<RouteSummary> DrawerState::visible_rows() const {
  const auto& model = port_.model();
  std::vector<RouteSummary> rows;
  for (const bool global : {false, true})
    for (std::uint32_t slot = 0; slot < modulator_count(model); ++slot)
      if (model.modulator_visible(slot, global)) rows.push_back(RouteSummary::read(model, slot, global));
  return rows;
}

std::optional<RouteKey> DrawerState::selected_row() const { return selected_row(visible_rows()); }

// A remembered route counts only while it is among the rows. Otherwise the first row stands in,
// without being stored, so there is a selection whenever there are rows. As visible_rows lists the
// look bank first, that is the lowest visible look slot if there is one.
std::optional<RouteKey> DrawerState::selected_row(const std::vector<RouteSummary>& rows) const {
  if (rows.empty()) return std::nullopt;
  if (selected_)
    for (const auto& row : rows)
      if (row.slot == selected_->slot && row.global == selected_->global) return selected_;
  return RouteKey{rows.front().slot, rows.front().global};
}

// Drops a selection whose route has disappeared, then takes over a focus request from the model.
// The request is cleared once taken; if it stayed, it would override the user's own selection on
// each later call.
void DrawerState::consume_focused_modulator() {
  const auto& model = port_.model();
  if (selected_ && !model.modulator_visible(selected_->slot, selected_->global)) selected_.reset();
  if (const auto focus = model.state.focus_modulator) {
    selected_ = RouteKey{*focus, model.state.global_scope};
    port_.dispatch(ov_model::intent::Audio{ov_model::intent::audio::ClearModulatorFocus{}});
  }
}

// The scope has to be set first, since the intent that follows applies to whichever bank is
// current. The scope is not put back afterwards.
void DrawerState::dispatch_scoped(bool global, ov_model::Intent intent) {
  port_.dispatch(general_intent(general::SetModulationScope{global}));
  port_.dispatch(std::move(intent));
}

void DrawerState::set_setting(bool global, std::uint32_t slot, std::string_view field, double value) {
  dispatch_scoped(global, general_intent(general::SetModulator{std::string(field), slot, value}));
}

void DrawerState::set_source(bool global, std::uint32_t slot, std::uint32_t shape,
                             std::optional<std::int32_t> reading) {
  dispatch_scoped(global, general_intent(general::SetModulatorSource{slot, shape, reading}));
}

void DrawerState::set_enabled(std::uint32_t slot, bool global, bool on) {
  dispatch_scoped(global, general_intent(general::SetModulatorEnabled{slot, on}));
}

// Translates knob events into intents. One gesture may be open at a time: a second Begin is
// ignored, and an End counts only if it comes from the knob that began, so each BeginGesture gets
// one EndGesture. The counter gives two drags of the same knob different gesture names.
void DrawerState::knob_event(std::uint32_t slot, bool global, const SmallKnob& knob,
                             const ov_ui::deck::KnobEvent& event) {
  using Kind = ov_ui::deck::KnobEvent::Kind;
  const std::string key = Slot{&port_.model(), slot, global}.key(knob.field);
  switch (event.kind) {
    case Kind::Begin:
      if (knob_gesture_) return;
      ++gesture_counter_;
      knob_gesture_ = std::pair{key, gesture_counter_};
      port_.dispatch(ov_model::intent::BeginGesture{"modulation:" + key + ":" + std::to_string(gesture_counter_)});
      return;
    case Kind::Change: set_setting(global, slot, knob.field, knob.knob_scale.stored(event.value)); return;
    case Kind::End:
      if (!knob_gesture_ || knob_gesture_->first != key) return;
      knob_gesture_.reset();
      port_.dispatch(ov_model::intent::EndGesture{});
      return;
    case Kind::Tick: port_.play_feedback(4); return;
    case Kind::Limit: port_.play_feedback(2); return;
    case Kind::Reset:
      // Both Change and Reset carry knob positions, which the knob's scale converts to the stored
      // value before dispatch.
      set_setting(global, slot, knob.field, knob.knob_scale.stored(knob.reset_position));
      port_.play_feedback(2);
      return;
  }
}

void DrawerState::wheel_amount(std::uint32_t slot, bool global, double step) {
  // A wheel step during a drag is ignored, because its Begin would be refused and its change would
  // end up inside the drag's gesture.
  if (knob_gesture_ || step == 0 || std::isnan(step)) return;
  const auto knob = rack::amount_knob(Slot{&port_.model(), slot, global});
  const double position = slider::wheel_position(knob, step);
  knob_event(slot, global, knob, ov_ui::deck::KnobEvent::begin());
  knob_event(slot, global, knob, ov_ui::deck::KnobEvent::change(position));
  knob_event(slot, global, knob, ov_ui::deck::KnobEvent::end());
}

bool DrawerState::can_duplicate(bool global) const { return free_slot(port_.model(), global).has_value(); }

// Moving needs a vacant slot in the other bank. A look route that targets the "Modulation" group
// may not move to the global bank either.
bool DrawerState::can_move(std::uint32_t slot, bool global) const {
  const auto& model = port_.model();
  if (!free_slot(model, !global)) return false;
  if (!global) {
    const auto* desc = destination(model, round_setting(Slot{&model, slot, global}.value("Target")));
    if (desc && desc->group == "Modulation") return false;
  }
  return true;
}

void DrawerState::route_action(std::uint32_t slot, bool global, std::string_view id) {
  const auto& model = port_.model();
  if (id == "bypass") {
    set_enabled(slot, global, !model.modulator_enabled(slot, global));
  } else if (id == "remove") {
    port_.dispatch(general_intent(general::RemoveModulator{slot, global}));
  } else if (id == "move") {
    dispatch_scoped(global, general_intent(general::MoveModulator{slot}));
  } else if (id == "duplicate") {
    const auto target = free_slot(model, global);
    if (!target) return;
    const std::string prefix = "mod" + std::to_string(slot + 1);
    std::vector<std::pair<std::string, double>> settings;
    for (std::size_t i = 0; i < ov_model::kParameterCount; ++i) {
      const std::string& key = model.core->descriptor(ov_model::param_at(i)).key;
      if (key.size() <= prefix.size() || !key.starts_with(prefix)) continue;
      const char next = key[prefix.size()];
      // The setting name must begin with a capital right after the number. For slot 0 the prefix
      // "mod1" matches "mod1Depth" but also "mod10Depth", whose next character is a digit, so that
      // key is skipped.
      if (next < 'A' || next > 'Z') continue;
      settings.emplace_back(key.substr(prefix.size()), model.modulation_value(key, global));
    }
    // The settings were all read before this first dispatch, so the copy takes the source's values
    // as they stood.
    const auto c = ++gesture_counter_;
    port_.dispatch(ov_model::intent::BeginGesture{"modulation:duplicate:" + std::to_string(slot) + ":" +
                                                  std::to_string(c)});
    // The scope set here also covers the SetModulator intents below, which is why those go out
    // through a plain dispatch. The new modulator is expected in the free slot found above.
    dispatch_scoped(global, general_intent(general::AddModulator{std::nullopt}));
    for (auto& [field, value] : settings)
      port_.dispatch(general_intent(general::SetModulator{std::move(field), *target, value}));
    port_.dispatch(ov_model::intent::EndGesture{});
    selected_ = RouteKey{*target, global};
  }
}

// Closes a gesture that is still open, whichever knob began it. Without this, an interrupted drag
// would block every later Begin and the mouse wheel.
void DrawerState::finish_interactions() {
  if (!knob_gesture_) return;
  knob_gesture_.reset();
  port_.dispatch(ov_model::intent::EndGesture{});
}

void DrawerState::open_overlay(DrawerOverlay overlay) {
  // The destination picker starts fresh each time, with an empty query, no highlight and a request
  // to focus the search field.
  if (overlay.kind == OverlayKind::DestinationPicker) {
    destination_query.clear();
    highlighted.reset();
    focus_search_pending = true;
  }
  overlay_ = overlay;
}

double DrawerState::seconds_since_epoch(Clock::time_point now) const {
  if (now < epoch_) return 0;
  return std::chrono::duration<double>(now - epoch_).count();
}

void DrawerState::sample_readings(const RouteSummary& route, double t) {
  if (!route.sound()) return;
  auto& readings = readings_[RouteKey{route.slot, route.global}];
  const auto& model = port_.model();
  // Nothing is recorded while the route is disabled or has no sound to follow; a listen value of 7
  // counts even with the source off. The history already recorded is kept.
  const bool listens =
      model.modulator_enabled(route.slot, route.global) && (model.state.session.audio_source != "off" || route.listen == 7);
  if (!listens) return;
  const auto& audio = model.perform.audio_state;
  const auto at = [&](const std::vector<double>& values) { return route.slot < values.size() ? values[route.slot] : 0.0; };
  readings.response.sample(t, at(audio.slots));
  readings.sound.sample(t, at(audio.raw_slots));
}

// Decides whether redraws should go on without user input. The cheap checks come first, a hidden
// panel ends the search at once, and one moving route is enough for true.
bool DrawerState::wants_animation(bool song_dragging) const {
  const auto& model = port_.model();
  if (!model.is_panel_showing("modulation")) return false;
  if (rack::audio_flowing(model)) return true;
  const auto& source = model.state.session.audio_source;
  if (source == "file") {
    // A loaded movie with a transport decides this through its own playing flag; in all other
    // cases the song's flag counts.
    const bool playing = model.media.kind == ov_host::MediaKind::Movie && model.transport ? model.transport->playing
                                                                                           : model.perform.song_playing;
    if (song_dragging || playing) return true;
  }
  const auto rows = visible_rows();
  // With no routes the recipe cards are showing, and their previews move.
  if (rows.empty()) return true;
  for (const auto& row : rows) {
    const Slot slot{&model, row.slot, row.global};
    if (row.sound()) {
      if (model.modulator_enabled(row.slot, row.global) && source != "off") return true;
      if (row.listen == 7) return true;
      continue;
    }
    const auto w = wave(slot);
    if (w.running && w.depth != 0 && (!w.per_line || w.scroll != 0)) return true;
  }
  return false;
}

// Wraps an action for storage in a widget. The state is locked on each press, so a handler that
// outlives the drawer does nothing, and an empty action still plays the feedback.
std::function<void()> press(std::weak_ptr<DrawerState> drawer, std::function<void(DrawerState&)> action) {
  return [drawer = std::move(drawer), action = std::move(action)] {
    const auto state = drawer.lock();
    if (!state) return;
    state->port().play_feedback(2);
    if (action) action(*state);
  };
}

}  // namespace ov_views::shell::modulation
