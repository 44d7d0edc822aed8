// Recording undo steps and putting them back, scope by scope.
#include <algorithm>

#include "ov_model/model/model.h"

namespace ov_model::model {

using undo::UndoScope;

// Must run before the edit it covers, because the step it pushes is a copy of the state as it
// stands now.
void Model::record_undo(const std::string& key) {
  if (undo.gesture_depth != 0) return;  // a gesture recorded its step when it began
  // The first edit made while the idle card is up takes the card down and pushes the values, even
  // if no step is recorded below.
  if (launch_finished && idle_card_shown) {
    idle_card_shown = false;
    if (auto pushed = try_push_values(); !pushed) set_problem(pushed.error().message);
  }
  const UndoScope scope = UndoScope::of_key(key);
  // While a performance is recorded, edits become recorded moves instead.
  if ((performance_armed && clock_running()) || perform.recording) return;
  const double now = clock->now();
  // The time is renewed on every call, merged or not, so the window slides: a long drag stays one
  // step as long as no pause between its edits reaches the limit.
  const bool merges = key == undo.last_key && undo.last_key_time && now - *undo.last_key_time < undo::kMergeWindow;
  undo.last_key = key;
  undo.last_key_time = now;
  if (!merges) undo.push(undo_step(scope));
}

// The step is recorded before the depth goes up, since record_undo does nothing inside a group.
// Nested groups therefore add no steps, and each call needs its own end_step_group.
void Model::begin_step_group(const std::string& key) {
  record_undo(key);
  ++undo.gesture_depth;
}

void Model::end_step_group() {
  if (undo.gesture_depth > 0) --undo.gesture_depth;
  undo.last_key.clear();  // the next edit is a step of its own
}

// Both setters run inside one group, so any undo recording they do themselves is ignored and the
// whole list comes back in one undo.
void Model::write_controls(const std::string& undo_key, const std::vector<std::pair<ParamId, double>>& edits,
                           bool base) {
  begin_step_group(undo_key);
  for (const auto& [id, x] : edits) {
    if (base) {
      set_base_parameter(id, std::nullopt, x);
    } else {
      edit_parameter(id, x);
    }
  }
  end_step_group();
}

// Copies the full state whatever the scope; the scope only decides how much of it restore puts
// back. look_index must point to an existing look.
undo::UndoStep Model::undo_step(UndoScope scope) const {
  undo::UndoStep step;
  step.id = ov_host::render::RecordId::fresh();
  step.scope = scope;
  step.base_values = base_values;
  step.macros = macros;
  step.global_values = state.global_values;
  step.global_scope = state.global_scope;
  step.look_id = looks[look_index].id;
  step.look_file = look_file;
  step.cues = state.session.cues;
  step.document = state.session.perform_document;
  step.moves = performance;
  step.selected_cue = state.session.selected_cue_id;
  return step;
}

// The take is ended before the snapshot, so the state handed over for the opposite direction is
// the one finish_take leaves behind.
void Model::undo_or_redo(bool redo) {
  if ((redo ? undo.redo_steps : undo.undo_steps).empty()) return;
  finish_take(std::nullopt);
  undo::UndoStep current = undo_step({UndoScope::Everything});
  auto step = redo ? undo.redo(std::move(current)) : undo.undo(std::move(current));
  if (step) restore(std::move(*step));
}

// The scope decides how far this goes. GlobalModulation stops after the global values,
// RecordedMoves skips straight to the moves, Performance adds cues and document, and Everything
// goes on to the look, base values and macros.
void Model::restore(undo::UndoStep step) {
  const auto scope = step.scope.value;

  if (scope != UndoScope::RecordedMoves) {
    const bool values_equal = state.global_values == step.global_values;
    if (values_equal && state.global_scope == step.global_scope) {
      const bool had_added = !state.kept_global_modulators.empty() || !state.kept_look_modulators.empty();
      state.kept_global_modulators.clear();
      state.kept_look_modulators.clear();
      if (had_added) raise(changes::INTERFACE);
    } else {
      state.global_scope = step.global_scope;
      state.kept_global_modulators.clear();
      state.kept_look_modulators.clear();
      if (!values_equal) {
        state.global_values = step.global_values;
        raise(changes::PARAMETERS);
        if (auto pushed = host->set_global_modulation_values(state.global_values); !pushed)
          set_problem(pushed.error().message);
      }
      raise(changes::INTERFACE);
    }
    if (scope == UndoScope::GlobalModulation) return;
  }

  session::Session& working = state.session;
  if (scope != UndoScope::RecordedMoves) {
    // Compared before the assignments below, which overwrite the old values and move the new ones
    // out of the step.
    if (working.cues != step.cues || working.perform_document != step.document) raise(changes::PERFORMANCE);
    if (scope == UndoScope::Everything) {
      if (working.selected_cue_id != step.selected_cue) raise(changes::PERFORMANCE);
      working.selected_cue_id = step.selected_cue;
    }
    // Read before the document is replaced, so that undoing a performance edit keeps the user in
    // the workspace they are in now, not the one stored with the step.
    const bool arranged = workspace() == Workspace::Arrange;
    working.cues = std::move(step.cues);
    working.perform_document = std::move(step.document);
    if (scope == UndoScope::Performance && working.perform_document)
      working.perform_document->workspace = arranged ? "arrange" : "live";
  }

  schedule_session_autosave();

  // The pointer test spares the deep comparison when both share one object. The serial goes up
  // only if the moves really differ, and this has to come before the move on the next line.
  if (step.moves && step.moves != performance && !same_moves(*step.moves, *performance)) ++pass_serial;
  if (step.moves) performance = std::move(step.moves);
  if (auto updated = try_update_performance_provider(); !updated) set_problem(updated.error().message);

  if (scope != UndoScope::Everything) return;
  const auto found = std::find_if(looks.begin(), looks.end(),
                                  [&](const looks::Look& look) { return look.id == step.look_id; });
  if (found != looks.end()) {
    look_index = static_cast<std::size_t>(found - looks.begin());
  } else {
    // The step's look is no longer in the list, so the current index is kept, held within the
    // list's end.
    look_index = std::min(look_index, looks.size() - 1);
  }
  look_file = std::move(step.look_file);
  base_values = step.base_values;
  macros = step.macros;
  // Comes last because it needs both the restored base values and the restored macros.
  apply_macros();
}

}  // namespace ov_model::model
