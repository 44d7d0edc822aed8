// The performance intents that edit the sequence, the session looks and
// their OSC triggers, and put a session look on the program.
#include <algorithm>
#include <cmath>

#include "ov_model/model/model.h"

namespace ov_model::model {
namespace {

// The refusal in add_osc_trigger spells this number out, so the two change together.
constexpr std::size_t kMaxTriggers = 8;

// Id and timing are left out on purpose: two triggers with the same address and host would answer
// the same message.
bool duplicates(const session::OscLookTrigger& a, const session::OscLookTrigger& b) {
  return a.address == b.address && a.host == b.host;
}

// An emptied list is no list at all.
void drop_triggers(session::Cue& cue, auto gone) {
  if (!cue.osc_triggers) return;
  std::erase_if(*cue.osc_triggers, gone);
  if (cue.osc_triggers->empty()) cue.osc_triggers.reset();
}

}  // namespace

// The index is a gap in the list as it stands before the move, and the moved steps keep their
// order among themselves. An index past the end means the end.
void Model::move_steps(const std::set<session::Id>& moved, std::size_t index) {
  const std::vector<session::PerformStep> list = document_mut().steps;
  const std::size_t i = std::min(index, list.size());
  std::vector<session::PerformStep> picked;
  std::vector<session::PerformStep> rest;
  std::size_t before = 0;
  for (std::size_t n = 0; n < list.size(); ++n) {
    if (moved.contains(list[n].id)) {
      picked.push_back(list[n]);
      if (n < i) ++before;
    } else {
      rest.push_back(list[n]);
    }
  }
  // Moved steps ahead of the target no longer take up room there. Moving A to index 3 in A B C D
  // gives before = 1 and a rest of B C D, so A goes in at 2: B C A D.
  const std::size_t at = std::min(rest.size(), i - before);
  rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(at), picked.begin(), picked.end());
  // A drop in the same place returns before the undo step is recorded.
  if (rest == list) return;
  structural_undo("sequence-move");
  document_mut().steps = std::move(rest);
}

void Model::remove_step(const session::Id& step) {
  structural_undo("sequence-remove");
  if (perform.current_step == step) {
    // Removing the step on screen holds its picture instead of jumping to another one. The hold
    // comes before the step is forgotten.
    hold_program();
    perform.current_step.reset();
  }
  std::erase_if(document_mut().steps, [&](const session::PerformStep& s) { return s.id == step; });
  if (perform.selected_step == step) perform.selected_step.reset();
}

// The undo key has no serial, so repeated changes to one step share a key, unlike the structural
// edits. An empty argument clears the step's own setting, and a duration of 75 is stored as 60.
void Model::set_step_timing(const session::Id& step, std::optional<double> duration,
                            std::optional<perform_controller::Transition> transition) {
  record_undo("sequence-transition:" + step.text());
  for (session::PerformStep& s : document_mut().steps) {
    if (s.id != step) continue;
    s.transition = transition ? std::optional(std::string(perform_controller::transition_name(*transition)))
                              : std::nullopt;
    s.duration = duration ? std::optional(std::clamp(*duration, 0.0, 60.0)) : std::nullopt;
    break;
  }
}

void Model::set_sequence_membership(const session::Id& cue, bool in_sequence) {
  if (!state.session.cues) return;
  // Finds the look only when its mark differs from the request, so asking for the present state
  // records no undo step and adds no second step.
  const auto found = std::find_if(state.session.cues->begin(), state.session.cues->end(), [&](const session::Cue& c) {
    return c.id == cue && c.cycles.value_or(false) != in_sequence;
  });
  if (found == state.session.cues->end()) return;
  structural_undo("sequence-membership");
  // Leaving the sequence clears the mark instead of storing false; readers treat both alike
  // through value_or(false).
  found->cycles = in_sequence ? std::optional(true) : std::nullopt;
  auto& steps = document_mut().steps;
  if (!in_sequence) {
    // A look may stand in several steps, and all of them go.
    std::erase_if(steps, [&](const session::PerformStep& s) { return s.cue_id == cue; });
    return;
  }
  if (steps.size() >= session::kMaxSequenceSteps) return;
  steps.push_back({session::Id::fresh(), cue, std::nullopt, std::nullopt});
  perform_controller::Intent select = perform_controller::intent::SelectStep{steps.back().id};
  apply_perform(select);
}

// Turns a library look into a pad of its own. An unknown name is ignored before anything is
// recorded. The emptied, look-only reference makes the frozen copy hold the library's values and
// none of the current picture's.
void Model::add_library_look(const std::string& name) {
  const auto found = looks::index_named(looks, name);
  if (!found) return;
  structural_undo("pad-add");
  session::Cue reference = current_cue(name);
  reference.look_id = looks[*found].id;
  reference.parameters.clear();
  reference.macros.clear();
  reference.modulation_targets.clear();
  reference.look_only = true;
  import_cue(frozen_cue(reference));
}

void Model::show_session_look(const session::Id& cue) {
  if (perform.pad_edit) return;
  record_undo("cue:" + cue.text());
  clear_live_triggers();
  // Launched with zero duration. When the launch fails, nothing is written to the take.
  if (!launch_pad(cue, 0)) return;
  // A look shown by a click on its pad is a look change of the take too,
  // as one launched by its key is.
  if (perform.recording)
    if (const session::Cue* pad = find_cue(cue))
      record_take_snapshot(frozen_cue(*pad), cue, perform_controller::Transition::Cut, 0);
}

// Switches an editable Arrange workspace to live first, so the timeline does not take the picture
// back. The hold is set after the launch and so stands whatever the launch did to it.
void Model::fire_pad_held(const session::Id& cue) {
  take_picture_from_set();
  fire_pad(cue, std::nullopt);
  perform.program_held = true;
  if (perform.recording) perform.hold_in_take = true;
}

// Returns false, with nothing changed in the session, when the edit is refused. With replaces set,
// the named trigger gives way to the new one.
bool Model::add_osc_trigger(const session::OscLookTrigger& trigger, const session::Id& cue,
                            const std::optional<session::Id>& replaces) {
  if (!can_edit_perform() || !trigger.is_valid() || !find_cue(cue)) return false;
  std::vector<session::OscLookTrigger> kept;
  if (const auto& own = find_cue(cue)->osc_triggers)
    for (const session::OscLookTrigger& t : *own)
      if (!(replaces && t.id == *replaces) && !duplicates(t, trigger)) kept.push_back(t);
  // Counted after the replaced and duplicate triggers are left out, so changing one of eight
  // works: seven are kept and the new one makes eight.
  if (kept.size() >= kMaxTriggers) {
    status.status = "This look already has eight external triggers";
    return false;
  }
  structural_undo("sequence-osc-triggers");
  // One address and host launch one look only.
  for (session::Cue& c : *state.session.cues)
    drop_triggers(c, [&](const session::OscLookTrigger& t) { return duplicates(t, trigger); });
  // The kept triggers were copied before the removal, so the loop above cannot disturb them. The
  // finished list then replaces the look's own.
  kept.push_back(trigger);
  for (session::Cue& c : *state.session.cues)
    if (c.id == cue) {
      c.osc_triggers = std::move(kept);
      break;
    }
  return true;
}

// No timing means delete. The result tells only whether editing was allowed: an unknown look or
// trigger still returns true.
bool Model::edit_osc_trigger(const session::Id& cue, const session::Id& trigger,
                             std::optional<session::Timing> timing) {
  if (!can_edit_perform()) return false;
  structural_undo("sequence-osc-triggers");
  if (!state.session.cues) return true;
  for (session::Cue& c : *state.session.cues) {
    if (c.id != cue || !c.osc_triggers) continue;
    if (!timing) {
      drop_triggers(c, [&](const session::OscLookTrigger& t) { return t.id == trigger; });
    } else {
      for (session::OscLookTrigger& t : *c.osc_triggers)
        if (t.id == trigger) {
          t.timing = *timing;
          break;
        }
    }
    break;
  }
  return true;
}

}  // namespace ov_model::model
