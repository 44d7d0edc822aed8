// Pad edits and variants: what the program shows after saving or cancelling,
// the names of variants and variations, and what undo keeps of them.
#include "perform_fixture.h"

namespace ov_model::testing {
namespace {

using perform_controller::PadOrigin;

// Takes a pad edit from begin_pad_edit or make_variant to finish_pad_edit or save_edit_as_new and
// compares the session before and after. The look being edited lives in base_values, so the tests
// change that bank directly and then read the cue's stored parameters to see what was kept. A
// cancel is measured against copies of the document, the cue list and the undo count taken
// beforehand. A variant starts from a sequence step or a timeline event, which then points at the
// new cue.
class PadEditTest : public PerformTest {
 protected:
  // Writes the bank with no intent dispatched, so tuning adds no undo step and the steps counted
  // later come from the pad methods.
  void tune(double noise) { model->base_values[index(find("noise"))] = noise; }
};

TEST_F(PadEditTest, CommittingThePadOnTheProgramKeepsItsNewState) {
  const session::Id id = pad("Chrome", "builtin:Clean Slate", {{"noise", 1}});
  ASSERT_TRUE(model->launch_pad(id, 0));
  model->begin_pad_edit(id, std::nullopt);
  EXPECT_TRUE(model->clock_paused());
  tune(2.5);
  model->finish_pad_edit(true);
  EXPECT_EQ(cue(id).parameters.at("noise"), 2.5);
  // The edited pad is also the one on the program, so its new value stays in the picture.
  EXPECT_EQ(value("noise"), 2.5);
  EXPECT_FALSE(perform().pad_edit.has_value());
  EXPECT_EQ(model->state.session.selected_cue_id, id);
  EXPECT_FALSE(model->clock_paused());
}

TEST_F(PadEditTest, EditingAnotherPadReturnsToThePictureBefore) {
  const session::Id shown = pad("Shown", "builtin:Clean Slate", {{"noise", 1}});
  const session::Id edited = pad("Edited", "builtin:Living Room TV", {{"noise", 3}});
  ASSERT_TRUE(model->launch_pad(shown, 0));
  // A copy, because opening the edit overwrites base_values with the other pad's look.
  const Bank before = model->base_values;
  const std::size_t look = model->look_index;
  // Cancel runs first: a commit stores 0.5 in the pad, and the next round would then open at 0.5
  // instead of 3.
  for (bool commit : {false, true}) {
    SCOPED_TRACE(commit);
    model->begin_pad_edit(edited, std::nullopt);
    EXPECT_EQ(value("noise"), 3);
    EXPECT_EQ(model->state.session.selected_cue_id, edited);
    tune(0.5);
    model->finish_pad_edit(commit);
    EXPECT_EQ(model->base_values, before);
    EXPECT_EQ(model->look_index, look);
    EXPECT_EQ(model->state.session.selected_cue_id, shown);
    EXPECT_EQ(cue(edited).parameters.at("noise"), commit ? 0.5 : 3);
  }
}

TEST_F(PadEditTest, CancellingAVariantPutsEverythingBack) {
  const session::Id source = pad("Chrome", "builtin:Clean Slate", {{"noise", 1}});
  const session::Id target = step(source);
  const session::PerformDocument document = model->document_mut();
  const auto cues = *model->state.session.cues;
  const std::size_t undo_before = undo_steps();

  model->make_variant({PadOrigin::Kind::Step, target});
  ASSERT_TRUE(perform().pad_edit.has_value());
  ASSERT_EQ(model->state.session.cues->size(), 2u);
  const session::Cue& variant = model->state.session.cues->back();
  EXPECT_EQ(variant.name, "Chrome · copy");
  EXPECT_EQ(model->document_mut().steps[0].cue_id, variant.id);
  tune(2);
  // Making the variant and updating it have both touched the undo list by now. The cancel has to
  // shorten it again, or an undo could lead into a variant that is gone.
  model->update_pad(variant.id);
  EXPECT_GT(undo_steps(), undo_before);

  model->finish_pad_edit(false);
  EXPECT_EQ(model->document_mut(), document);
  EXPECT_EQ(*model->state.session.cues, cues);
  EXPECT_EQ(undo_steps(), undo_before);
}

TEST_F(PadEditTest, CancellingAVariantAfterItsSourceWasDeletedKeepsASessionThatSaves) {
  const session::Id source = pad("Chrome");
  const session::Id target = step(source);
  model->make_variant({PadOrigin::Kind::Step, target});
  model->delete_cue(source);
  // Putting the old cue_id back would leave the step naming a deleted cue, so the cancel ends with
  // no step.
  model->finish_pad_edit(false);
  EXPECT_TRUE(model->document_mut().steps.empty());
  EXPECT_TRUE(model->state.session.validate(model->catalog));
}

TEST_F(PadEditTest, CommittingAVariantUndoesAsOneStep) {
  const session::Id source = pad("Chrome", "builtin:Clean Slate", {{"noise", 1}});
  const session::Id target = step(source);
  const session::PerformDocument document = model->document_mut();
  const std::size_t undo_before = undo_steps();
  model->make_variant({PadOrigin::Kind::Step, target});
  tune(2);
  model->update_pad(model->state.session.cues->back().id);
  // A second passes between the updates, yet the commit folds the new variant and both updates
  // into one undo step.
  clock->advance(1);
  tune(3);
  model->update_pad(model->state.session.cues->back().id);
  model->finish_pad_edit(true);
  EXPECT_EQ(undo_steps(), undo_before + 1);
  EXPECT_EQ(model->state.session.cues->back().parameters.at("noise"), 3);

  model->dispatch(intent::Undo{});
  EXPECT_EQ(model->document_mut(), document);
  EXPECT_EQ(model->state.session.cues->size(), 1u);
}

TEST_F(PadEditTest, VariantsOfTimelineEventsAndTheirLimits) {
  const session::Id source = pad(std::string(60, 'v'));
  // The snapshot gets a name of its own to show which of the two the variant copies: the event's
  // snapshot, not the pad it came from.
  session::Cue snapshot = cue(source);
  snapshot.name = "Snapshot";
  const session::Id event = session::Id::fresh();
  model->document_mut().events.push_back({event, source, 1, "cut", 0, snapshot, std::nullopt, std::nullopt});

  model->make_variant({PadOrigin::Kind::Event, event});
  ASSERT_TRUE(perform().pad_edit.has_value());
  const session::LookEvent& edited = model->document_mut().events[0];
  EXPECT_EQ(model->find_cue(edited.cue_id)->name, "Snapshot · copy");
  EXPECT_FALSE(edited.snapshot.has_value());
  model->finish_pad_edit(false);

  const session::Id in_sequence = step(source);
  model->make_variant({PadOrigin::Kind::Step, in_sequence});
  // The suffix takes 7 characters, so the source's 60 are cut to 57 and the name comes to 64.
  EXPECT_EQ(model->state.session.cues->back().name, std::string(57, 'v') + " · copy");
  model->finish_pad_edit(false);

  while (model->state.session.cues->size() < 64) pad("Filler");
  const std::size_t undo_before = undo_steps();
  // With 64 cues in the session no variant is made, and the refusal leaves no undo step.
  model->make_variant({PadOrigin::Kind::Step, in_sequence});
  EXPECT_FALSE(perform().pad_edit.has_value());
  EXPECT_EQ(undo_steps(), undo_before);
}

TEST_F(PadEditTest, SavingAsNewLeavesTheEditedPadAsItWas) {
  const std::string stem(50, 'a');
  // 50 + 2 + 3 = 55 characters. The suffix takes 12, so the three z go and the name comes to 64.
  // Accented letters count as one character each, though they take more than one byte.
  const std::string name = stem + "éézzz";
  const session::Id id = pad(name, "builtin:Clean Slate", {{"noise", 1}});
  model->begin_pad_edit(id, std::nullopt);
  tune(3.5);
  model->save_edit_as_new();
  EXPECT_FALSE(perform().pad_edit.has_value());
  ASSERT_EQ(model->state.session.cues->size(), 2u);
  EXPECT_EQ(cue(id).parameters.at("noise"), 1);
  const session::Cue& added = model->state.session.cues->back();
  EXPECT_EQ(added.name, stem + "éé · variation");
  EXPECT_EQ(added.parameters.at("noise"), 3.5);
  EXPECT_EQ(perform().focused_look, added.id);
}

TEST_F(PadEditTest, QuickUpdatesOfOnePadMakeOneUndoStep) {
  const session::Id id = pad("Chrome");
  const std::size_t before = undo_steps();
  model->update_pad(id);
  // The updates fall at 0, 0.5 and 1.4 seconds: the second joins the first one's undo step, the
  // third starts another.
  clock->advance(0.5);
  model->update_pad(id);
  EXPECT_EQ(undo_steps(), before + 1);
  clock->advance(0.9);
  model->update_pad(id);
  EXPECT_EQ(undo_steps(), before + 2);
  EXPECT_EQ(cue(id).look_only, false);
}

}  // namespace
}  // namespace ov_model::testing
