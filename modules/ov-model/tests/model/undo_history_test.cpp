// The undo stacks on their own: cap, redo clearing, exchange, scopes and
// variant folding.
#include <gtest/gtest.h>

#include "ov_model/model/undo.h"

namespace ov_model::undo {
namespace {

// Exercises an UndoHistory directly, with hand-made steps and no model around it. A helper gives
// each step a fresh id and a marker number in its first base value, so a test can tell which step
// came back and from which stack. Undo and redo take the present state as an argument and exchange
// it for the stored one, moving an entry between the two stacks. The variant case closes a run of
// steps that began at a marked step.
UndoStep step(UndoScope::Value scope = UndoScope::Everything, double marker = 0) {
  UndoStep s;
  s.id = ov_host::render::RecordId::fresh();
  s.scope = {scope};
  s.base_values[0] = marker;
  return s;
}

TEST(UndoScope, DerivesFromTheKeyPrefix) {
  struct Case {
    std::string_view key;
    UndoScope::Value scope;
  };
  // The colon is part of the match: "global-mod:" alone is GlobalModulation while "global-mod" is
  // Everything, and "take-promote:12" differs from "take-promote" in the same way. Keys that match
  // no prefix, the empty one included, fall back to Everything.
  const Case cases[] = {
      {"recorded-moves:edit", UndoScope::RecordedMoves},
      {"global-mod:enable-all", UndoScope::GlobalModulation},
      {"global-mod:", UndoScope::GlobalModulation},
      {"sequence-move", UndoScope::Performance},
      {"timeline-remove", UndoScope::Performance},
      {"take-promote:12", UndoScope::Performance},
      {"take-promote", UndoScope::Everything},
      {"pad-add", UndoScope::Everything},
      {"global-mod", UndoScope::Everything},
      {"", UndoScope::Everything},
  };
  for (const Case& c : cases) EXPECT_EQ(UndoScope::of_key(c.key).value, c.scope) << c.key;
}

TEST(UndoHistory, KeepsTheNewest200Steps) {
  UndoHistory history;
  // Markers 0 to 200 make 201 pushes, one over the cap, so marker 0 falls off the front.
  for (int i = 0; i < 201; ++i) history.push(step(UndoScope::Everything, i));
  ASSERT_EQ(history.undo_steps.size(), kMaxSteps);
  EXPECT_EQ(history.undo_steps.front().base_values[0], 1);
  EXPECT_EQ(history.undo_steps.back().base_values[0], 200);
}

TEST(UndoHistory, UndoAndRedoExchangeStepsKeepingIdentityAndScope) {
  UndoHistory history;
  const UndoStep pushed = step(UndoScope::GlobalModulation, 1);
  history.push(pushed);
  history.last_key = "p:noise";

  // The present state (2) goes in and the stored one (1) comes out. The redo entry takes its id
  // and scope from the undone step, so the Everything passed here is ignored.
  auto undone = history.undo(step(UndoScope::Everything, 2));
  ASSERT_TRUE(undone);
  EXPECT_EQ(undone->base_values[0], 1);
  EXPECT_TRUE(history.last_key.empty());
  ASSERT_EQ(history.redo_steps.size(), 1u);
  EXPECT_EQ(history.redo_steps.back().id, pushed.id);
  EXPECT_EQ(history.redo_steps.back().scope.value, UndoScope::GlobalModulation);
  EXPECT_EQ(history.redo_steps.back().base_values[0], 2);

  EXPECT_FALSE(history.undo(step()));  // empty: nothing changes
  EXPECT_EQ(history.redo_steps.size(), 1u);

  auto redone = history.redo(step(UndoScope::Everything, 3));
  ASSERT_TRUE(redone);
  EXPECT_EQ(redone->base_values[0], 2);
  EXPECT_EQ(history.undo_steps.back().scope.value, UndoScope::GlobalModulation);

  // Refills the redo stack, so that the push below has something to clear.
  history.undo(step());
  ASSERT_FALSE(history.redo_steps.empty());
  history.push(step());
  EXPECT_TRUE(history.redo_steps.empty());  // a new step ends the redo chain
}

TEST(UndoHistory, FinishingAVariantFoldsOrDiscardsItsSteps) {
  UndoHistory history;
  const UndoStep before = step();
  history.push(before);
  const Checkpoint checkpoint = history.checkpoint();
  const UndoStep mark = step();
  history.push(mark);
  history.push(step(UndoScope::GlobalModulation));
  history.push(step());

  // A copy lets the same four steps be finished both ways.
  UndoHistory kept = history;
  // Keeping leaves the mark and the global modulation step but folds the later Everything step
  // away, so four steps become three.
  kept.finish_variant(checkpoint, mark.id, true);
  ASSERT_EQ(kept.undo_steps.size(), 3u);
  EXPECT_EQ(kept.undo_steps[0].id, before.id);
  EXPECT_EQ(kept.undo_steps[1].id, mark.id);
  EXPECT_EQ(kept.undo_steps[2].scope.value, UndoScope::GlobalModulation);

  history.redo_steps.push_back(step());
  history.redo_steps.push_back(step(UndoScope::GlobalModulation));
  history.last_key = "k";
  // Discarding with an empty checkpoint drops even the step before the mark; global modulation
  // steps survive on both stacks.
  history.finish_variant({}, mark.id, false);
  ASSERT_EQ(history.undo_steps.size(), 1u);
  EXPECT_EQ(history.undo_steps[0].scope.value, UndoScope::GlobalModulation);
  ASSERT_EQ(history.redo_steps.size(), 1u);
  EXPECT_EQ(history.redo_steps[0].scope.value, UndoScope::GlobalModulation);
  EXPECT_TRUE(history.last_key.empty());
}

}  // namespace
}  // namespace ov_model::undo
