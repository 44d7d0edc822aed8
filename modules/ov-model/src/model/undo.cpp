/*
 * Keeps two stacks of steps, with the newest at the back, and moves steps between them on undo and
 * redo. Each step carries an id that survives the move, which lets a checkpoint taken earlier
 * recognise it later. The scope derived from an edit's key decides which steps outlive the end of
 * a variant.
 */
#include "ov_model/model/undo.h"

#include <algorithm>

namespace ov_model::undo {

// Matches by prefix, so "sequence-" followed by anything is Performance. A key that fits no prefix
// gets the widest scope, Everything.
UndoScope UndoScope::of_key(std::string_view key) {
  if (key.starts_with("recorded-moves:")) return {RecordedMoves};
  if (key.starts_with("global-mod:")) return {GlobalModulation};
  if (key.starts_with("sequence-") || key.starts_with("timeline-") || key.starts_with("take-promote:"))
    return {Performance};
  return {Everything};
}

void UndoHistory::push(UndoStep step) {
  // At the limit the oldest step is dropped, and any new step makes the redo steps void.
  if (undo_steps.size() >= kMaxSteps) undo_steps.pop_front();
  undo_steps.push_back(std::move(step));
  redo_steps.clear();
}

namespace {

std::optional<UndoStep> exchange(std::deque<UndoStep>& from, std::deque<UndoStep>& to, UndoStep current,
                                 std::string& last_key) {
  if (from.empty()) return std::nullopt;
  UndoStep step = std::move(from.back());
  from.pop_back();
  // The state being left takes the id and scope of the step it replaces. An edit undone and redone
  // is thus still the same step to a checkpoint.
  current.id = step.id;
  current.scope = step.scope;
  to.push_back(std::move(current));
  last_key.clear();
  return step;
}

}  // namespace

std::optional<UndoStep> UndoHistory::undo(UndoStep current) {
  return exchange(undo_steps, redo_steps, std::move(current), last_key);
}

std::optional<UndoStep> UndoHistory::redo(UndoStep current) {
  return exchange(redo_steps, undo_steps, std::move(current), last_key);
}

// Holds the ids on the undo side only; steps waiting for redo are not included.
Checkpoint UndoHistory::checkpoint() const {
  Checkpoint ids;
  for (const UndoStep& step : undo_steps) ids.insert(step.id.value);
  return ids;
}

// Say the checkpoint holds 1 and 2, and since then came 3, a global modulation step 4 and the
// marked step 5. With keep the undo side ends as 1, 2, 4, 5, without it as 1, 2, 4. The redo side
// ignores the checkpoint and keeps only global modulation.
void UndoHistory::finish_variant(const Checkpoint& checkpoint, std::optional<ov_host::render::RecordId> mark,
                                 bool keep) {
  std::erase_if(undo_steps, [&](const UndoStep& step) {
    const bool kept = checkpoint.contains(step.id.value) || step.scope.value == UndoScope::GlobalModulation ||
                      (keep && mark && step.id == *mark);
    return !kept;
  });
  std::erase_if(redo_steps, [](const UndoStep& step) { return step.scope.value != UndoScope::GlobalModulation; });
  last_key.clear();
}

}  // namespace ov_model::undo
