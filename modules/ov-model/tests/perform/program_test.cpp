// Holding and resuming the program, the two workspaces, and the sequence
// edits that copy or drop looks into it.
#include "perform_fixture.h"

namespace ov_model::testing {
namespace {

// Drives the model through its public calls and a hand-moved clock, then reads the look on screen,
// the program flags, the sequence steps and the undo count. The tests share that one model state,
// so the order of launches, holds and position changes within a test decides which look wins.
class ProgramTest : public PerformTest {
 protected:
  // Builds a cut at the given time that resolves through its cue id alone. The three empty
  // optionals include the snapshot; a test that needs one sets it afterwards.
  session::LookEvent event(const session::Id& cue, double time) {
    return {session::Id::fresh(), cue, time, "cut", 0, std::nullopt, std::nullopt, std::nullopt};
  }
};

// A hold must freeze the mixed value, not jump to either end. One second into a two-second glide
// the mix is 1/2, so noise stands at from + 0.5 * (3 - from).
TEST_F(ProgramTest, HoldingDuringAGlideStopsThePictureMidway) {
  const session::Id id = pad("Target", "builtin:Clean Slate", {{"noise", 3}});
  const double from = value("noise");
  ASSERT_TRUE(model->launch_pad(id, 2));
  clock->advance(1);
  model->hold_program();
  const double halfway = from + 0.5 * (3 - from);
  EXPECT_DOUBLE_EQ(value("noise"), halfway);
  EXPECT_FALSE(perform().glide.has_value());
  EXPECT_TRUE(perform().program_held);
  // Five more seconds run well past the glide's end, so a glide still alive would have landed on 3
  // at this tick.
  clock->advance(5);
  model->tick_perform();
  EXPECT_DOUBLE_EQ(value("noise"), halfway);
}

// Resuming looks for the selected pad in the sequence: a pad that a step uses continues from that
// step, and any other pad sends the program back to the first step.
TEST_F(ProgramTest, ResumingContinuesTheSequenceOrStartsItAgain) {
  const session::Id a = pad("A");
  const session::Id b = pad("B");
  const session::Id off = pad("Off the sequence");
  const session::Id first = step(a);
  const session::Id second = step(b);

  ASSERT_TRUE(model->launch_pad(b, 0));
  // Sets the flag directly, so the resume is tested with b still the launched pad and without what
  // a hold does besides.
  perform().program_held = true;
  model->resume_program();
  EXPECT_FALSE(perform().program_held);
  EXPECT_EQ(perform().current_step, second);
  EXPECT_EQ(model->state.session.selected_cue_id, b);

  // No step uses this pad, so there is no place to continue from, and both the current step and
  // the selected pad go to the start of the sequence.
  ASSERT_TRUE(model->launch_pad(off, 0));
  model->resume_program();
  EXPECT_EQ(perform().current_step, first);
  EXPECT_EQ(model->state.session.selected_cue_id, a);
}

TEST_F(ProgramTest, TheTimelineNeedsAMovieOrASong) {
  // With no movie or song there is no time to arrange against, so the request only leaves a status
  // text and the workspace stays Live.
  model->activate_program(true);
  EXPECT_EQ(status(), "Load a movie or song before using Timeline");
  EXPECT_EQ(model->workspace(), model::Workspace::Live);

  load_movie(30, 25, false);
  model->activate_program(true);
  EXPECT_EQ(model->workspace(), model::Workspace::Arrange);
  EXPECT_FALSE(perform().program_held);

  perform().recording = true;  // refused while a take records
  model->activate_program(false);
  EXPECT_EQ(model->workspace(), model::Workspace::Arrange);
  perform().recording = false;
  model->activate_program(false);
  EXPECT_EQ(model->workspace(), model::Workspace::Live);
}

// Checks the order of precedence for the look on screen: a pad being edited comes before a held
// program, and a held program before the arranged event at the current position.
TEST_F(ProgramTest, TheArrangedLookOnScreenFollowsThePosition) {
  const session::Id a = pad("A");
  const session::Id b = pad("B");
  load_movie(30, 25, false, 6);
  auto& document = model->document_mut();
  document.events = {event(a, 0), event(b, 5)};
  document.workspace = "arrange";
  // The position starts past 5, so the latest event reached is b's. At 4.9 that event is still
  // ahead and the one at 0 applies.
  EXPECT_EQ(model->on_screen_cue()->id, b);
  model->transport->time = 4.9;
  EXPECT_EQ(model->on_screen_cue()->id, a);
  // The event still names a by id but now carries a renamed copy of b. The snapshot wins over the
  // id, which the name proves.
  document.events[0].snapshot = *model->find_cue(b);
  document.events[0].snapshot->name = "Snapshot";
  EXPECT_EQ(model->on_screen_cue()->name, "Snapshot");

  // At 4.9 the arrangement would give a different look from b, so seeing b shows that the held
  // program overrides the timeline.
  ASSERT_TRUE(model->launch_pad(b, 0));
  perform().program_held = true;
  EXPECT_EQ(model->on_screen_cue()->id, b);
  model->begin_pad_edit(a, std::nullopt);
  EXPECT_EQ(model->on_screen_cue()->id, a);
}

// Whichever way a library look is chosen, it is the one on the output, and
// the session look that was there is no more; undo brings that back.
TEST_F(ProgramTest, ALibraryLookTakesTheOutputFromTheSessionLook) {
  const session::Id a = pad("A");
  // Functions rather than ready intents, so each pass dispatches a freshly built one. One chooses
  // by id, the other steps from the current look, and both must end the same way.
  const std::function<Intent()> chosen[] = {
      [] { return intent::General{intent::general::ApplyLookById{"builtin:CRT RGB"}}; },
      [] { return intent::General{intent::general::StepLook{1}}; },
  };
  for (const auto& choose : chosen) {
    // Relaunching on each pass puts the session look back on screen, as the pass before has
    // changed and then undone it.
    ASSERT_TRUE(model->launch_pad(a, 0));
    ASSERT_EQ(model->on_screen_cue()->id, a);
    const std::size_t before = model->look_index;
    EXPECT_TRUE(model->dispatch(choose()) & changes::PERFORMANCE);
    EXPECT_NE(model->look_index, before);
    EXPECT_FALSE(model->on_screen_cue());
    model->dispatch(intent::Undo{});
    ASSERT_TRUE(model->on_screen_cue());
    EXPECT_EQ(model->on_screen_cue()->id, a);
  }
  // A session look being edited stays the one the controls edit.
  model->begin_pad_edit(a, std::nullopt);
  model->dispatch(intent::General{intent::general::StepLook{1}});
  EXPECT_EQ(model->on_screen_cue()->id, a);
}

// Of 600 events one cannot be resolved, which leaves 599 usable and the cap to cut them to 512.
// The whole copy costs a single undo step.
TEST_F(ProgramTest, CopyingTheTimelineKeepsAtMost512Steps) {
  const session::Id a = pad("A");
  auto& document = model->document_mut();
  for (int i = 0; i < 600; ++i) document.events.push_back(event(a, i * 0.1));
  // A step can only point at a pad, so an event with its own snapshot needs a pad made from it.
  // The copied step is then followed to a pad named Kept.
  document.events[1].snapshot = *model->find_cue(a);
  document.events[1].snapshot->name = "Kept";
  document.events[2].snapshot_id = session::Id::fresh();  // names a snapshot that is gone
  // The selected pad decides where the sequence stands after the copy: the first step that uses a
  // becomes the current one.
  model->state.session.selected_cue_id = a;
  const std::size_t before = undo_steps();

  model->copy_order_to_live();
  const auto& steps = model->document_mut().steps;
  ASSERT_EQ(steps.size(), 512u);
  EXPECT_EQ(undo_steps(), before + 1);
  EXPECT_EQ(steps[0].cue_id, a);
  EXPECT_EQ(model->find_cue(steps[1].cue_id)->name, "Kept");
  EXPECT_EQ(steps[2].cue_id, a);  // the event without its snapshot was skipped
  EXPECT_EQ(steps[0].transition, "cut");
  EXPECT_EQ(perform().current_step, steps[0].id);
}

TEST_F(ProgramTest, DroppingALibraryLookTwiceReusesItsPad) {
  const std::string payload = "library-look:" + model->looks[0].id;
  model->drop_look(payload, true, 0, false, 0);
  // Position 9 is past the single step there, so the drop lands at the end. The new step becomes
  // the selected one and points at the pad the first drop made.
  model->drop_look(payload, true, 9, false, 0);
  ASSERT_EQ(model->state.session.cues->size(), 1u);
  const auto& cue = model->state.session.cues->front();
  EXPECT_EQ(cue.look_id, model->looks[0].id);
  const auto& steps = model->document_mut().steps;
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[1].cue_id, cue.id);
  EXPECT_EQ(perform().selected_step, steps[1].id);
  EXPECT_EQ(undo_steps(), 2u);  // one step per drop

  const std::size_t before = undo_steps();
  // Four ways to be refused: an id that does not parse, a well-formed id that no pad has, a
  // library look that does not exist, and an unknown prefix. None may change the sequence or leave
  // an undo step.
  for (const std::string& refused : {std::string("perform-cue:not-an-id"), "perform-cue:" + session::Id::fresh().text(),
                                     std::string("library-look:user:missing"), std::string("look:x")})
    model->drop_look(refused, true, 0, false, 0);
  EXPECT_EQ(undo_steps(), before);
  EXPECT_EQ(steps.size(), 2u);

  // A pad that already exists is used as it is. Dropped at position 0, its new step goes in front
  // of the other two.
  model->drop_look("perform-cue:" + cue.id.text(), true, 0, false, 0);
  EXPECT_EQ(model->document_mut().steps.front().cue_id, cue.id);
  EXPECT_EQ(model->document_mut().steps.size(), 3u);
}

// The same call toggles, so the second one closes what the first opened. A name that is not a
// panel shows nothing.
TEST_F(ProgramTest, ThePerformDrawerOpensAndClosesItsPanel) {
  model->show_perform_drawer("timeline");
  EXPECT_TRUE(model->is_panel_showing("timeline"));
  model->show_perform_drawer("timeline");
  EXPECT_FALSE(model->is_panel_showing("timeline"));
  model->show_perform_drawer("elsewhere");
  EXPECT_FALSE(model->is_panel_showing("elsewhere"));
}

}  // namespace
}  // namespace ov_model::testing
