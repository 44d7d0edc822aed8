/*
 * Condenses the model, and the few facts that only the window knows, into one MenuState value.
 * capture() fills it in a single pass, and small helpers read stored preferences, each with its
 * own answer for a missing or mistyped value. The result is compared with the last one by
 * MenuBars::refresh(), which rebuilds the menus when they differ, so anything added here that
 * changes often makes the menus rebuild as often.
 */
#include "ov_views/shell/menus/menu_state.h"

#include <algorithm>

#include "ov_model/model/model.h"

namespace ov_views::shell::menus {
namespace {

using ov_prefs::Key;

// Null when the key has no entry. The pointer leads into the model's own map, so it must not be
// kept beyond a change to that entry.
const ov_prefs::PrefValue* cached(const ov_model::model::Model& model, Key key) {
  const auto found = model.state.layout.find(key);
  return found == model.state.layout.end() ? nullptr : &found->second;
}

// A missing value or one of another type counts as false, the opposite of sound_on() below.
bool cached_true(const ov_model::model::Model& model, Key key) {
  const auto* value = cached(model, key);
  const bool* flag = value ? value->get_if<bool>() : nullptr;
  return flag && *flag;
}

// A stored truth value; anything else, unreadable or absent, is on.
bool sound_on(const ov_model::model::Model& model) {
  if (!model.prefs) return true;
  auto stored = model.prefs->get(Key::soundEnabled);
  // Two layers are tested: the read itself may fail, and a read that works may find nothing
  // stored. Either way sound counts as on.
  if (!stored || !*stored) return true;
  const bool* flag = (*stored)->get_if<bool>();
  return !flag || *flag;
}

// Asks about the current look. An index past the end of the looks, as with an empty list, gives
// false before the look is read.
bool is_favourite(const ov_model::model::Model& model) {
  const auto* value = cached(model, Key::favouriteLooks);
  const auto* ids = value ? value->get_if<ov_prefs::StringArray>() : nullptr;
  if (!ids || model.look_index >= model.looks.size()) return false;
  const auto& id = model.looks[model.look_index].id;
  return std::find(ids->begin(), ids->end(), id) != ids->end();
}

}  // namespace

// Simple is the fallback: nothing stored, a value that is not text, or any text other than the
// full mode's name all give true.
bool is_simple(const ov_model::model::Model& model) {
  const auto* value = cached(model, Key::uiMode);
  const auto* text = value ? value->get_if<std::string>() : nullptr;
  return !text || *text != ov_prefs::kFullInterfaceMode;
}

bool has_media(const ov_model::model::Model& model) {
  return model.media.kind != ov_host::MediaKind::None || model.sources.live.live;
}

// A movie with no initial look and no look changes gives "Export Movie"; one change is enough for
// "Export Timeline". The menu adds the ellipsis.
std::string export_label(const ov_model::model::Model& model) {
  const auto summary = model.export_summary();
  if (!summary.is_movie) return "Save Frame";
  return summary.has_initial_look || summary.look_changes != 0 ? "Export Timeline" : "Export Movie";
}

PerformMenu perform_menu(const ov_model::model::Model& model) {
  PerformMenu menu;
  const auto& session = model.state.session;
  if (session.cues) {
    menu.session_look_count = session.cues->size();
    for (const auto& cue : *session.cues) {
      // The list stops at nine looks while session_look_count keeps the full number: twelve cues
      // give nine items and a count of 12.
      if (menu.session_looks.size() == 9) break;
      menu.session_looks.push_back({cue.name, session.selected_cue_id == cue.id});
    }
  }
  const bool exporting = model.services.export_running;
  menu.can_edit = model.can_edit_perform();
  menu.hold_available = !model.perform.pad_edit && !exporting;
  menu.play_set_available = model.can_play_set();
  // Judged from the stored preferences; capture() corrects it when the library is not on screen.
  if (cached_true(model, Key::showsLibrary)) {
    const auto* tab = cached(model, Key::sidebarTab);
    const auto* text = tab ? tab->get_if<std::string>() : nullptr;
    menu.session_looks_shown = text && *text == "saved";
  }
  menu.launch_available = !exporting && !model.is_recording();
  return menu;
}

MenuState capture(const ov_model::model::Model& model, const CaptureContext& context) {
  MenuState state;
  state.recent_sessions = model.state.recent_sessions;
  state.unsaved_changes = model.state.session_dirty;
  state.recovery_available = model.state.recovery_pending;
  state.export_label = export_label(model);
  state.export_enabled = has_media(model) && !model.services.export_running;
  state.perform = perform_menu(model);
  state.split = model.state.split_on;
  state.b_held = model.state.compare_values.has_value();
  // Left empty for any other medium, which is how the Playback menu knows to grey its items.
  // Without a transport the movie counts as paused.
  if (model.media.kind == ov_host::MediaKind::Movie)
    state.movie = MovieState{model.transport && model.transport->playing, model.state.session.looping};
  state.updater_available = context.updater_available;
  state.can_undo = !model.undo.undo_steps.empty();
  state.can_redo = !model.undo.redo_steps.empty();
  state.finder_open = context.finder_open;
  state.simple_mode = is_simple(model);
  // What the window reports wins over the stored preference, which is used when the window reports
  // nothing.
  state.library_shown = context.library_on_screen.value_or(cached_true(model, Key::showsLibrary));
  // Must follow both perform_menu() and the line above, as it overrides the first with the result
  // of the second.
  if (!state.library_shown) state.perform.session_looks_shown = false;
  state.modulation_shown = model.is_panel_showing("modulation");
  state.control_sounds = sound_on(model);
  state.larger_controls = cached_true(model, Key::comfortableControls);
  state.viewer_open = context.viewer_open;
  state.midi_learn = model.state.midi_learning;
  state.favourite = is_favourite(model);
  return state;
}

}  // namespace ov_views::shell::menus
