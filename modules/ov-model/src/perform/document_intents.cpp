// The performance intents that act on the performance as a whole: the
// document, the arrange timeline's events and loop, the recorded moves, the
// take and the recorded set.
#include <algorithm>
#include <cmath>

#include "document_uses.h"
#include "ov_model/model/model.h"
#include "ov_model/session/recorded_moves.h"

namespace ov_model::model {

// Validation runs before anything is changed, so a false return leaves the session and the program
// as they were. An empty document is accepted and means that a new one is built from the session's
// looks.
bool Model::replace_document(std::optional<session::PerformDocument> document, bool keep_workspace) {
  // A document from outside must be one the session can save.
  if (document && !document->validate(state.session.cues.value_or(std::vector<session::Cue>{}), catalog)) return false;
  // These three are read before the swap, because the code below overwrites the document and the
  // program state that keep_workspace has to carry over.
  const bool arranged = workspace() == Workspace::Arrange;
  const bool held = perform.program_held;
  const std::optional<session::Id> step = perform.current_step;
  perform.recording = false;
  perform.take_moves = {};
  state.session.perform_document = std::move(document);
  // Looks flagged to cycle become the steps, in session order. Each step gets a fresh id and
  // leaves its optional fields unset.
  if (!state.session.perform_document) {
    std::vector<session::PerformStep> steps;
    if (state.session.cues)
      for (const session::Cue& cue : *state.session.cues)
        if (cue.cycles.value_or(false)) steps.push_back({session::Id::fresh(), cue.id, std::nullopt, std::nullopt});
    document_mut().steps = std::move(steps);
  }
  session::PerformDocument& now = document_mut();
  if (keep_workspace) {
    now.workspace = arranged ? "arrange" : "live";
    perform.program_held = held;
    // The current step survives only if the new document has a step with the same id. Steps
    // rebuilt from the looks have fresh ids, so after an empty document it is cleared here.
    const bool kept = step && std::any_of(now.steps.begin(), now.steps.end(),
                                          [&](const session::PerformStep& s) { return s.id == *step; });
    perform.current_step = kept ? step : std::nullopt;
  } else {
    // Without keep_workspace the current step is found through the selected look instead: the
    // first step showing it, or none.
    perform.program_held = false;
    const auto& selected = state.session.selected_cue_id;
    const session::PerformStep* current = selected ? step_of(now, *selected) : nullptr;
    perform.current_step = current ? std::optional(current->id) : std::nullopt;
  }
  perform.selected_step.reset();
  perform.event_anchor.reset();
  perform.selected_events.clear();
  perform.hits_gate = true;
  perform.loop_wrapped = false;
  return true;
}

// Times must be finite and not negative, whether or not the loop is on. A range of 8 to 4 is kept
// while disabled but refused when enabled, and so is an enabled range of 4 to 4.
void Model::set_loop_range(double start, double end, bool enabled) {
  if (!std::isfinite(start) || !std::isfinite(end) || start < 0 || end < 0) return;
  // An enabled loop that ends before it starts could never be saved.
  if (enabled && !(start < end)) return;
  const session::LoopRange range{enabled, start, end};
  const auto& document = state.session.perform_document;
  // An unchanged range returns before an undo step is made for it.
  if (document && document->loop_range == range) return;
  structural_undo("timeline-loop");
  document_mut().loop_range = range;
}

void Model::set_event_transition(const session::Id& event, double duration,
                                 perform_controller::Transition transition) {
  if (!can_edit_perform() || !std::isfinite(duration)) return;
  record_undo("timeline-transition:" + event.text());
  for (session::LookEvent& e : document_mut().events) {
    if (e.id != event) continue;
    e.transition = perform_controller::transition_name(transition);
    // A duration of 75 becomes 60 and -1 becomes 0. NaN has to be turned away at the top, as clamp
    // would pass it through.
    e.duration = std::clamp(duration, 0.0, 60.0);
    // prepare_timeline() reads its start offset and starting look from the continuation. Without
    // one, the change starts at offset 0 from whatever the timeline shows at that time.
    e.continuation.reset();
    break;
  }
}

// Ids that match no event are ignored, and when none match the call ends before an undo step is
// made.
void Model::remove_events(const std::set<session::Id>& events) {
  auto& document = state.session.perform_document;
  if (!can_edit_perform() || !document ||
      std::none_of(document->events.begin(), document->events.end(),
                   [&](const session::LookEvent& e) { return events.contains(e.id); }))
    return;
  structural_undo("timeline-remove");
  std::erase_if(document->events, [&](const session::LookEvent& e) { return events.contains(e.id); });
  // Removed events must leave the selection too, or it would name ids the document no longer has.
  std::set<session::Id> remaining = perform.selected_events;
  for (const session::Id& id : events) remaining.erase(id);
  select_events(remaining, perform.event_anchor);
}

void Model::replace_recorded_moves(ov_host::render::Performance moves) {
  if (!can_edit_perform()) return;
  // Moves from outside must be ones the session can save.
  session::Session check = state.session;
  // The moves are converted to their saved form inside a copy of the session, so validate() judges
  // them together with everything else and a refusal leaves the live state alone.
  check.lanes = session::recorded_lanes(moves.lanes, *core, false, 0);
  check.hits = session::recorded_hits(moves.hits);
  if (!check.validate(catalog)) return;
  structural_undo("recorded-moves:edit");
  // The recorded moves are swapped for a new const object and not edited in place, so a holder of
  // the old pointer still reads the old moves. Each swap here also advances pass_serial.
  performance = std::make_shared<const ov_host::render::Performance>(std::move(moves));
  ++pass_serial;
}

void Model::clear_recorded_moves() {
  if (!can_edit_perform() || (performance->lanes.empty() && performance->hits.empty())) return;
  structural_undo("recorded-moves:clear");
  performance = std::make_shared<const ov_host::render::Performance>();
  ++pass_serial;
}

// The take lives in two places, the document and the moves gathered in perform, and both have to
// go. Look events and recorded moves stay.
void Model::discard_take() {
  if (!can_edit_perform()) return;
  structural_undo("take-discard");
  document_mut().take.reset();
  perform.take_moves = {};
}

// Empties the timeline, the take and the recorded moves. The document's steps and loop range, and
// the session's own looks, are left in place.
void Model::clear_set() {
  if (!can_edit_perform() || !has_recorded_set()) return;
  structural_undo("set-clear");
  if (workspace() == Workspace::Arrange) {
    // The program is held while workspace() still answers Arrange; the switch to live comes after.
    hold_program();
    document_mut().workspace = "live";
  }
  session::PerformDocument& document = document_mut();
  document.events.clear();
  document.initial.reset();
  document.snapshots.reset();
  document.take.reset();
  perform.take_moves = {};
  perform.selected_events.clear();
  perform.event_anchor.reset();
  performance = std::make_shared<const ov_host::render::Performance>();
  ++pass_serial;
}

// The start time is read first, because a successful use_take() leaves the document without its
// take. A take that is still there afterwards counts as a refusal, and then nothing is rewound.
void Model::use_take_and_rewind() {
  const auto& document = state.session.perform_document;
  const double start = document && document->take ? document->take->start_time.value_or(0) : 0;
  use_take();
  if (state.session.perform_document && state.session.perform_document->take) return;
  activate_program(true);
  seek_perform(start);
  if (media.kind == ov_host::MediaKind::Movie) {
    pause();
  } else if (auto stopped = host->set_audio_file_playing(false); !stopped) {
    set_problem(stopped.error().message);
  }
}

// The flag follows the host: when the host refuses, song_playing keeps its old value and the
// problem is reported.
void Model::set_song_playing(bool playing) {
  if (auto told = host->set_audio_file_playing(playing); !told) {
    set_problem(told.error().message);
    return;
  }
  perform.song_playing = playing;
}

}  // namespace ov_model::model
