// The program picture: which pad is on screen, holding and resuming it, and
// moving between the live and the arrange workspace.
#include "document_uses.h"
#include "ov_model/model/model.h"

namespace ov_model::model {

using prefs::Key;
using prefs::PrefValue;

// An export, a running take or an open pad edit blocks edits outright. An armed performance blocks
// them only while the media plays, so pausing is enough to edit again.
bool Model::can_edit_perform() const {
  return !services.export_running && !perform.recording && !perform.pad_edit &&
         !(performance_armed && media_plays());
}

// Three sources are tried in order: the pad being edited, the timeline event at the playhead, then
// the selected pad. The result is a copy, so it stays valid when the session's looks change, and
// it is empty when the chosen source names a look that no longer exists.
std::optional<session::Cue> Model::on_screen_cue() const {
  if (perform.pad_edit) {
    const session::Cue* edited = find_cue(perform.pad_edit->cue);
    return edited ? std::optional(*edited) : std::nullopt;
  }
  const auto& document = state.session.perform_document;
  if (document && workspace() == Workspace::Arrange && !perform.program_held) {
    const double position = perform_position();
    const session::LookEvent* shown = nullptr;
    // Stopping at the first later event relies on the events being in time order. With events at
    // 0, 4 and 9 and the playhead at 5, the loop stops at 9 and shows the one at 4. Ahead of the
    // first event nothing is found and the selected pad answers.
    for (const session::LookEvent& event : document->events) {
      if (event.time > position) break;
      shown = &event;
    }
    if (shown) {
      // The event's own snapshot comes before the pad it names, so editing or deleting that pad
      // does not change the answer.
      if (const session::Cue* snapshot = event_snapshot(*document, *shown)) return *snapshot;
      const session::Cue* cue = find_cue(shown->cue_id);
      return cue ? std::optional(*cue) : std::nullopt;
    }
  }
  const session::Cue* selected = state.session.selected_cue_id ? find_cue(*state.session.selected_cue_id) : nullptr;
  return selected ? std::optional(*selected) : std::nullopt;
}

// The serial gives each call a key of its own, such as "pad-delete:7" and then "pad-delete:8", so
// two edits of the same sort never share an undo key.
void Model::structural_undo(const std::string& key) { record_undo(key + ":" + std::to_string(++edit_serial)); }

void Model::hold_program() {
  const bool taking = perform.recording;
  // Read before the glide is dropped, because the snapshot at the end depends on it.
  const bool gliding = perform.glide.has_value();
  advance_glide();
  perform.glide.reset();
  if (taking) {
    perform.program_held = true;
    perform.hold_in_take = true;
  } else if (workspace() == Workspace::Arrange) {
    // The timeline's picture goes on first and the flag is set after it, so what is held is the
    // picture at the playhead.
    apply_timeline_picture();
    perform.program_held = true;
  } else {
    perform.program_held = true;
  }
  perform.pending_launch.reset();
  // A glide cut short leaves a picture that no pad holds, so the take stores it as a cut of zero
  // length. With no pad selected the entry gets a fresh id.
  if (gliding && taking) {
    const auto& selected = state.session.selected_cue_id;
    record_take_snapshot(current_cue("Held picture"), selected ? *selected : session::Id::fresh(),
                         perform_controller::Transition::Cut, 0);
  }
}

void Model::resume_program() {
  perform.hold_in_take = false;
  perform.clock_paused = false;
  perform.next_advance.reset();
  perform.hits_gate = true;
  const bool arranged = workspace() == Workspace::Arrange;
  // In Arrange the hold stays while a take is recorded, so the timeline does not replace the
  // picture being performed. In the live workspace it is released in every case.
  perform.program_held = arranged && perform.recording;
  if (arranged) return;  // the tick shows the timeline
  const auto& document = state.session.perform_document;
  if (!document) {
    perform.current_step.reset();
    return;
  }
  const auto& selected = state.session.selected_cue_id;
  const session::PerformStep* current = selected ? step_of(*document, *selected) : nullptr;
  perform.current_step = current ? std::optional(current->id) : std::nullopt;
  // Off the sequence, it starts again from the top.
  if (!current && !document->steps.empty()) {
    // A copy, so that the step handed to fire_pad does not depend on the document's list staying
    // as it is.
    const session::PerformStep first = document->steps.front();
    fire_pad(first.cue_id, first);
  }
}

void Model::activate_program(bool timeline) {
  if (!can_edit_perform()) return;
  const bool was_arranged = workspace() == Workspace::Arrange;
  if (timeline) {
    // A live picture or a still has no position of its own, so without a song there is nothing to
    // place events against. The workspace is left as it was.
    if (media.kind != ov_host::MediaKind::Movie && state.session.audio_source != "file") {
      status.status = "Load a movie or song before using Timeline";
      return;
    }
    perform.pending_launch.reset();
    document_mut().workspace = "arrange";
  } else {
    perform.pending_launch.reset();
    document_mut().workspace = "live";
    if (was_arranged) {
      const auto& selected = state.session.selected_cue_id;
      const session::PerformStep* current = selected ? step_of(document_mut(), *selected) : nullptr;
      perform.current_step = current ? std::optional(current->id) : std::nullopt;
    }
  }
  resume_program();
  // The same conditions as after a seek: a held program, a take or a pad edit owns the picture,
  // and the timeline must not overwrite it.
  if (workspace() == Workspace::Arrange && !perform.program_held && !perform.recording && !perform.pad_edit)
    apply_timeline_picture();
}

void Model::take_picture_from_set() {
  if (workspace() == Workspace::Arrange && can_edit_perform()) document_mut().workspace = "live";
}

// Live tuning needs the hold because the timeline would otherwise keep setting the picture in
// Arrange.
void Model::prepare_live_tuning() {
  if (workspace() == Workspace::Arrange && !perform.program_held && !perform.pad_edit) hold_program();
}

// Works as a toggle: asking for the panel already showing closes it by emptying the list of open
// panels. Names other than these three are ignored.
void Model::show_perform_drawer(std::string_view name) {
  if (name != "live" && name != "timeline" && name != "modulation") return;
  if (is_panel_showing(name)) {
    apply(intent::General{intent::general::SetPreference{Key::openPanelWindows, PrefValue::of_string_array({})}});
    return;
  }
  apply(intent::General{intent::general::SetPreference{Key::drawerTab, PrefValue::of_string(std::string(name))}});
  set_panel_window_open();
}

}  // namespace ov_model::model
