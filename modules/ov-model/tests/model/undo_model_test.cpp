// Undo in the model: merging, gestures, when nothing is recorded, and what
// each scope puts back.
#include "model_fixture.h"

namespace ov_model::testing {
namespace {

using namespace changes;

// Runs undo through a whole model, by dispatching intents or by calling record_undo and then
// editing the state by hand. A recorded step holds the state from before an edit, so record_undo
// has to come ahead of the change it covers. The fixture's clock moves only when a test advances
// it, which decides whether edits under one key merge. The later tests change state inside and
// outside a step's scope and check that undo puts back the first and leaves the second.
class UndoTest : public ModelTest {
 protected:
  // With no key given, the model picks one that differs by macro index, so repeated edits of one
  // macro can merge while an edit of another starts a new step.
  void macro(std::uint32_t index, double value, std::optional<std::string> key = std::nullopt) {
    model->dispatch(intent::SetMacro{index, value, std::move(key)});
  }
  std::size_t steps() const { return model->undo.undo_steps.size(); }
};

TEST_F(UndoTest, EditsUnderOneKeyMergeWhileTheyFollowWithinTheWindow) {
  make();
  macro(0, 0.1);
  clock->advance(0.5);
  macro(0, 0.2);
  clock->advance(0.5);
  macro(0, 0.3);  // the window restarts with every edit
  EXPECT_EQ(steps(), 1u);
  // The third edit came 1.0 s after the first and still merged, because it was 0.5 s after the
  // second. A gap of 0.9 s is past the window.
  clock->advance(0.9);
  macro(0, 0.4);
  EXPECT_EQ(steps(), 2u);
  macro(1, 0.4);  // another key
  EXPECT_EQ(steps(), 3u);

  // Undo takes the count from 3 to 2, and the next edit brings it back to 3. Had that edit merged
  // into the old run, the count would have stayed at 2 and the redo step would have survived.
  model->dispatch(intent::Undo{});
  macro(1, 0.5);  // the undo ended the run of the key
  EXPECT_EQ(steps(), 3u);
  EXPECT_TRUE(model->undo.redo_steps.empty());
}

TEST_F(UndoTest, AGestureIsOneStepBackToWhereItBegan) {
  make();
  const Bank before = model->values;
  model->dispatch(intent::BeginGesture{"m:4"});
  for (int i = 1; i <= 50; ++i) {
    clock->advance(1);  // well past the merge window
    // Without the gesture these fifty edits, a second apart, would be fifty steps.
    macro(4, i / 50.0);
  }
  model->dispatch(intent::EndGesture{});
  EXPECT_EQ(steps(), 1u);
  // The clock has not moved since the last edit, so it is the end of the gesture, not the window,
  // that keeps this one apart.
  macro(4, 0.1);  // straight after the gesture: a step of its own
  EXPECT_EQ(steps(), 2u);
  // The first undo takes back 0.1, the second the whole gesture, from 1 down to 0.
  model->dispatch(intent::Undo{});
  model->dispatch(intent::Undo{});
  EXPECT_EQ(model->macros[4], 0);
  EXPECT_EQ(model->values, before);

  model->dispatch(intent::EndGesture{});  // unmatched: stays at 0
  EXPECT_EQ(model->undo.gesture_depth, 0u);
}

TEST_F(UndoTest, UndoThenRedoReturnsToTheSameState) {
  make();
  macro(2, 0.6);
  const Bank edited = model->values;
  const MacroAmounts amounts = model->macros;
  model->dispatch(intent::Undo{});
  // Makes sure the undo changed something, or the comparison after the redo would prove nothing.
  EXPECT_NE(model->values, edited);
  model->dispatch(intent::Redo{});
  EXPECT_EQ(model->values, edited);
  EXPECT_EQ(model->macros, amounts);
  EXPECT_EQ(steps(), 1u);
}

TEST_F(UndoTest, TheOldestOf201StepsIsDropped) {
  make();
  // The clock stands still here, so a distinct key for each edit is what stops them from merging.
  for (int i = 0; i < 201; ++i) macro(static_cast<std::uint32_t>(i % 29), (i % 7) / 10.0 + 0.05, "k" + std::to_string(i));
  EXPECT_EQ(steps(), undo::kMaxSteps);
  for (int i = 0; i < 200; ++i) model->dispatch(intent::Undo{});
  EXPECT_EQ(steps(), 0u);
  // The state before the first edit is gone; the first edit remains.
  MacroAmounts first{};
  // Edit 0 set macro 0 to 0.05. The step that could take it back was the one dropped, so 200 undos
  // end just after that edit.
  first[0] = 0.05;
  EXPECT_EQ(model->macros, first);
}

TEST_F(UndoTest, NothingIsRecordedWhileAPerformanceIsRecorded) {
  make();
  model->perform.recording = true;  // a take records
  macro(0, 0.3);
  EXPECT_EQ(steps(), 0u);
  model->perform.recording = false;

  // The second way to suppress recording: no take is running, but the performance is armed while a
  // movie plays. Stopping playback is enough to record steps again, even though it stays armed.
  model->performance_armed = true;
  model->media.kind = ov_host::MediaKind::Movie;
  model->transport = ov_host::TransportState{1, 10, 25, true, false};
  macro(0, 0.4);
  EXPECT_EQ(steps(), 0u);
  model->transport->playing = false;
  macro(0, 0.5);
  EXPECT_EQ(steps(), 1u);
}

TEST_F(UndoTest, ResetToTheDefaultLookStartsAFreshHistory) {
  make();
  macro(0, 0.2);
  // Left open on purpose, so that the reset has a gesture depth and a key to clear.
  model->dispatch(intent::BeginGesture{"g"});
  model->dispatch(intent::ResetToDefaultLook{});
  EXPECT_EQ(steps(), 0u);
  EXPECT_EQ(model->undo.gesture_depth, 0u);
  EXPECT_TRUE(model->undo.last_key.empty());
  EXPECT_FALSE(model->undo.last_key_time);
}

TEST_F(UndoTest, GlobalModulationStepsPutBackOnlyGlobalModulation) {
  make();
  // Taken before the globals are edited by hand, since the step must hold their old values.
  model->record_undo("global-mod:depth");
  const Bank globals = model->state.global_values;
  model->state.global_values[5] += 1;
  model->state.global_scope = true;
  model->state.kept_global_modulators = {3};
  // A key of its own puts this edit in a separate step on top of the global one, so the first undo
  // reaches the macro and the second the globals.
  macro(0, 0.5, "other");
  const MacroAmounts amounts = model->macros;
  model->dispatch(intent::Undo{});  // the macro edit
  model->dispatch(intent::Undo{});  // the global step
  EXPECT_EQ(model->state.global_values, globals);
  EXPECT_FALSE(model->state.global_scope);
  EXPECT_TRUE(model->state.kept_global_modulators.empty());
  // The undo also has to reach the host, not just the model's own state.
  EXPECT_EQ(host->global, globals);
  EXPECT_EQ(model->macros, MacroAmounts{});  // from the first undo, not the second
  EXPECT_NE(amounts, MacroAmounts{});
  // Redone as a global step too.
  model->dispatch(intent::Redo{});
  EXPECT_EQ(model->undo.undo_steps.back().scope.value, undo::UndoScope::GlobalModulation);
  EXPECT_NE(model->state.global_values, globals);
}

TEST_F(UndoTest, RecordedMovesStepsPutBackOnlyTheMoves) {
  make();
  model->record_undo("recorded-moves:edit");
  const auto original = model->performance;
  auto edited = std::make_shared<ov_host::render::Performance>();
  edited->hits.push_back({ov_host::render::RecordId{1}, 2.0, 0});
  model->performance = edited;
  // This edit and the cues below lie outside the scope of the moves, so the undo must leave them
  // alone.
  model->state.global_values[0] += 1;
  model->state.session.cues = std::vector<session::Cue>{};
  const std::uint64_t generation = model->pass_serial;
  const Changes changed = model->dispatch(intent::Undo{});
  // Compares pointers: the step gives back the earlier performance object itself, not a copy of
  // it.
  EXPECT_EQ(model->performance, original);
  EXPECT_EQ(model->pass_serial, generation + 1);
  EXPECT_TRUE(model->state.session.cues);  // untouched
  EXPECT_NE(model->state.global_values[0], shared_core()->descriptor(param_at(0)).default_value);
  EXPECT_TRUE(changed & SESSION);
  EXPECT_TRUE(model->state.session_dirty);

  // Moves equal in content do not count as a change.
  model->record_undo("recorded-moves:same");
  // A new object with equal content. Comparing pointers would see a change and raise pass_serial;
  // comparing content does not.
  model->performance = std::make_shared<ov_host::render::Performance>(*model->performance);
  const std::uint64_t now = model->pass_serial;
  model->dispatch(intent::Undo{});
  EXPECT_EQ(model->pass_serial, now);
}

TEST_F(UndoTest, SequenceStepsKeepTheWorkspaceInForce) {
  make();
  session::Cue cue;
  cue.id = session::Id::fresh();
  cue.name = "Pad";
  cue.look_id = "builtin:Clean Slate";
  model->state.session.cues = std::vector<session::Cue>{cue};
  model->state.session.perform_document->steps.push_back({session::Id::fresh(), cue.id, std::nullopt, std::nullopt});
  model->record_undo("sequence-remove");
  model->state.session.perform_document->steps.clear();
  // The workspace is changed after the step was recorded, so the undo brings back the removed step
  // but keeps "arrange".
  model->state.session.perform_document->workspace = "arrange";
  const auto selected = session::Id::fresh();
  model->state.session.selected_cue_id = selected;
  const Changes changed = model->dispatch(intent::Undo{});
  EXPECT_EQ(model->state.session.perform_document->steps.size(), 1u);
  EXPECT_EQ(model->state.session.perform_document->workspace, "arrange");
  EXPECT_EQ(model->state.session.selected_cue_id, selected);  // only everything-steps restore it
  EXPECT_TRUE(changed & PERFORMANCE);
}

TEST_F(UndoTest, AStepWhoseLookWasDeletedRestoresValuesOntoTheCurrentIndex) {
  make();
  // The added look is selected before the macro edit, so the recorded step refers to a look that
  // is gone by the time of the undo.
  model->looks.push_back(looks::Look::user("Mine", model->values, folder / "Mine.json"));
  model->look_index = model->looks.size() - 1;
  macro(3, 0.7);
  model->looks.pop_back();
  // The index has to follow the removal, or it would point past the end of the list.
  model->look_index = model->looks.size() - 1;
  model->dispatch(intent::Undo{});
  EXPECT_EQ(model->look_index, model->looks.size() - 1);
  EXPECT_EQ(model->macros[3], 0);
}

TEST_F(UndoTest, PersistingAWrongTypeLeavesTheTypeProblem) {
  make();
  const int writes = prefs->writes;
  // An integer for a String key is refused before the store is touched, so the write count stays
  // the same.
  model->persist_pref(prefs::Key::ndiName, pv(std::int64_t{4}));
  EXPECT_EQ(prefs->writes, writes);
  EXPECT_EQ(model->status.problem, "ndiName is not a String");
  // A failing store reports through the same status field and replaces the earlier type problem.
  prefs->failure = "store closed";
  model->persist_pref(prefs::Key::ndiName, pv("Studio"));
  EXPECT_EQ(model->status.problem, "store closed");
}

}  // namespace
}  // namespace ov_model::testing
