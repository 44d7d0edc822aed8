// Edits of the live sequence: steps inserted, the timeline's order copied
// into it, looks dropped onto it or onto the timeline.
#include <algorithm>

#include "document_uses.h"
#include "ov_model/model/model.h"

namespace ov_model::model {
namespace {

constexpr std::string_view kCuePayload = "perform-cue:";
// A library payload may carry an id of any length, while a pad's must be exactly kIdLength
// characters after its prefix.
constexpr std::string_view kLibraryPayload = "library-look:";
constexpr std::size_t kIdLength = 36;

// Compares only what shapes the picture; name, id and triggers may differ. Both sides should come
// from frozen_cue, or a look-only cue with empty maps would not match its written-out equal.
bool same_state(const session::Cue& a, const session::Cue& b) {
  return a.look_id == b.look_id && a.parameters == b.parameters && a.macros == b.macros &&
         a.modulation_targets == b.modulation_targets;
}

}  // namespace

// All refusals come before the undo step, so a rejected insert leaves none. An index past the end
// appends, and the new step is selected.
void Model::insert_step(const session::Id& cue, std::size_t index) {
  if (!can_edit_perform() || !find_cue(cue) || document_mut().steps.size() >= session::kMaxSequenceSteps) return;
  structural_undo("sequence-insert");
  auto& steps = document_mut().steps;
  const session::PerformStep step{session::Id::fresh(), cue, std::nullopt, std::nullopt};
  steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(std::min(index, steps.size())), step);
  perform.select_step(step.id, document_mut());
}

void Model::copy_order_to_live() {
  if (!can_edit_perform()) return;
  const auto& document = state.session.perform_document;
  if (!document || document->events.empty()) return;
  structural_undo("timeline-copy");
  // A copy of the whole document, so the loop reads a fixed order and fixed snapshots while
  // import_cue changes the session.
  const session::PerformDocument source = *document;
  std::vector<session::PerformStep> steps;
  for (const session::LookEvent& event : source.events) {
    if (steps.size() == session::kMaxSequenceSteps) break;
    session::PerformStep step{session::Id::fresh(), event.cue_id, event.transition, event.duration};
    // An event with its own picture may differ from the pad it names, so that picture becomes a
    // new session look for the step to use. An event whose snapshot cannot be found is skipped.
    if (event.snapshot || event.snapshot_id) {
      const session::Cue* snapshot = event_snapshot(source, event);
      if (!snapshot) continue;
      const auto imported = import_cue(*snapshot);
      if (!imported) break;  // Session Looks is full
      step.cue_id = *imported;
    }
    steps.push_back(std::move(step));
  }
  const auto& selected = state.session.selected_cue_id;
  // The new steps have new ids, so the old current step would match nothing. The first step
  // showing the selected look takes its place, if there is one.
  perform.current_step.reset();
  if (selected)
    for (const session::PerformStep& step : steps)
      if (step.cue_id == *selected) {
        perform.current_step = step.id;
        break;
      }
  document_mut().steps = std::move(steps);
}

void Model::drop_look(std::string_view payload, bool to_sequence, std::size_t position, bool to_timeline,
                      double time) {
  std::optional<session::Id> cue;
  std::optional<std::size_t> library;
  // The payload is checked in full before the undo step below, so a malformed or outdated drop
  // changes nothing.
  if (payload.starts_with(kCuePayload) && payload.size() == kCuePayload.size() + kIdLength) {
    auto id = session::Id::parse(payload.substr(kCuePayload.size()));
    if (!id || !find_cue(*id)) return;
    cue = *id;
  } else if (payload.starts_with(kLibraryPayload)) {
    library = looks::index_of_id(looks, payload.substr(kLibraryPayload.size()));
    if (!library) return;
  } else {
    return;
  }

  structural_undo(to_sequence ? "sequence-drop" : "timeline-drop");
  // The drop is one undo step, whatever it adds on the way.
  ++undo.gesture_depth;
  if (library) {
    const looks::Look& look = looks[*library];
    // Emptying the values and setting look_only makes frozen_cue take everything from the library
    // look, not from the picture now on screen.
    session::Cue reference = current_cue(look.name);
    reference.look_id = look.id;
    reference.parameters.clear();
    reference.macros.clear();
    reference.modulation_targets.clear();
    reference.look_only = true;
    const session::Cue frozen = frozen_cue(reference);
    // Dropping the same library look twice reuses the first pad. Both sides are frozen for the
    // comparison, so a pad that was only renamed still matches.
    if (state.session.cues)
      for (const session::Cue& existing : *state.session.cues)
        if (same_state(frozen_cue(existing), frozen)) {
          cue = existing.id;
          break;
        }
    // Empty when Session Looks is full, in which case nothing is placed below.
    if (!cue) cue = import_cue(reference);
  }
  if (cue) {
    if (to_sequence) {
      insert_step(*cue, position);
    } else if (to_timeline) {
      add_event(*cue, time);
    }
  }
  // Has to balance the increment above, so no return may be added between the two. Clearing the
  // key then keeps the next edit from joining this undo step.
  --undo.gesture_depth;
  undo.last_key.clear();
}

}  // namespace ov_model::model
