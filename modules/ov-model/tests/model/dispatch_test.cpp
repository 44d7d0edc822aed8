// The dispatch cycle: change flags, text expiry, the inspector audition, pass
// bookkeeping, the sound-analysis configuration and snapshot publishing.
#include <cmath>

#include "model_fixture.h"
#include "ov_model/model/inspector_order.h"

namespace ov_model::testing {
namespace {

using namespace changes;

// Drives a model from the fixture through single dispatch calls and checks the change flags
// returned, the snapshot published and the calls that reach the fake host. Several tests set model
// or evaluator fields by hand and then dispatch Pause, which changes nothing by itself here, so
// what follows comes from the upkeep that runs with any intent. Time moves only through the
// fixture's clock, and expired texts go at the next dispatch, not when the clock moves. Each test
// calls make() before it touches the model, and the table tests call it again for each row.
class DispatchTest : public ModelTest {
 protected:
  // Holding the returned pointer keeps that snapshot alive, so comparing two pointers tells
  // reliably whether something was published in between.
  std::shared_ptr<const model::RenderSnapshot> snapshot() const { return model->render_snapshot->load(); }

  // The current working values as a bank to apply, with one value changed.
  Bank bank_with(std::string_view key, double value) const {
    // Starting from base_values keeps the rest of the bank as the model has it, so a PARAMETERS
    // flag can only come from the one changed entry.
    Bank bank = model->base_values;
    bank[index(find(key))] = value;
    return bank;
  }
};

TEST_F(DispatchTest, ChangeFlagsOfEachIntent) {
  struct Case {
    // A function rather than a ready intent, so that a row can run statements first, as the bank
    // with an infinite value does.
    const char* name;
    std::function<Intent()> intent;
    Changes expected;
  };
  // The expected flags are compared for equality, so one flag too many fails as well as one
  // missing. A refused macro raises nothing, while a refused bank raises TEXTS because it leaves a
  // problem text.
  const Case cases[] = {
      {"macro", [] { return intent::SetMacro{0, 0.5, std::nullopt}; }, PARAMETERS | LOOK | SESSION | HISTORY},
      {"macro not finite", [] { return intent::SetMacro{0, std::nan(""), std::nullopt}; }, 0},
      {"macro out of range", [] { return intent::SetMacro{40, 0.5, std::nullopt}; }, 0},
      {"undo with nothing to undo", [] { return intent::Undo{}; }, 0},
      {"redo with nothing to redo", [] { return intent::Redo{}; }, 0},
      {"gesture begins", [] { return intent::BeginGesture{"p:noise"}; }, HISTORY},
      {"gesture ends", [] { return intent::EndGesture{}; }, 0},
      {"launch finished", [] { return intent::FinishLaunch{}; }, 0},
      {"values not finite",
       [] {
         Bank bank{};
         bank[3] = INFINITY;
         return intent::ReplaceValues{"Odd", bank};
       },
       TEXTS},
      {"layout", [] { return intent::General{intent::general::SetPreference{prefs::Key::showsLibrary, pv(false)}}; },
       INTERFACE},
      {"not handled here", [] { return intent::Play{}; }, 0},
  };
  for (const Case& c : cases) {
    // A fresh model for each row: the first macro row leaves an undo step, and without this the
    // undo row would find something to undo.
    make();
    EXPECT_EQ(model->dispatch(c.intent()), c.expected) << c.name;
  }
}

TEST_F(DispatchTest, AnIntentThatChangesNothingPublishesNothing) {
  make();
  const auto published = snapshot();
  EXPECT_EQ(model->dispatch(intent::Pause{}), 0u);
  // Compares the pointers, not the contents: publishing an equal snapshot again would fail here
  // too.
  EXPECT_EQ(snapshot(), published);
  EXPECT_EQ(model->dispatch(intent::Transport{intent::transport::GoToStart{}}), 0u);  // no movie before or after
}

TEST_F(DispatchTest, NegativeZeroIsNoChangeOtherBitsAre) {
  make();
  // A number at 0 in the start look that can also be 0.25.
  std::string key;
  for (ParamId id : ParamId::all()) {
    const ParamDesc& desc = model->core->descriptor(id);
    // The parameter must stand at 0 and accept 0.25, so that neither test value lies outside its
    // range and only the comparison of old and new decides.
    if (desc.kind == ParamKind::Number && model->values[index(id)] == 0 && desc.minimum <= 0 && desc.maximum >= 0.25) {
      key = desc.key;
      break;
    }
  }
  // Stops the test if the table has no such parameter, instead of looking up an empty key.
  ASSERT_FALSE(key.empty());
  // -0.0 and 0.0 differ in their sign bit but compare equal. Only PARAMETERS is tested, since
  // applying a look also sets a status text and may raise other flags.
  EXPECT_FALSE(model->dispatch(intent::ReplaceValues{"Same", bank_with(key, -0.0)}) & PARAMETERS);
  const auto before = snapshot();
  EXPECT_TRUE(model->dispatch(intent::ReplaceValues{"Other", bank_with(key, 0.25)}) & PARAMETERS);
  const auto after = snapshot();
  ASSERT_NE(after, before);
  EXPECT_EQ(after->values, model->values);
  // Revisions come from the same counter as pass numbers, so the newest snapshot carries last_pass
  // and later ones are always greater.
  EXPECT_EQ(after->revision, model->last_pass);
  EXPECT_GT(after->revision, before->revision);
}

TEST_F(DispatchTest, StatusLastsSixSecondsProblemTwenty) {
  make();
  model->dispatch(intent::ReplaceValues{"First", model->base_values});
  EXPECT_EQ(model->status.status, "Applied look · First");
  clock->advance(3);
  model->dispatch(intent::ReplaceValues{"Second", model->base_values});  // a new text restarts the time
  // Now 8.9 s after the first text but 5.9 s after the second: if the new text had kept the old
  // time, it would have gone at 6 s.
  clock->advance(5.9);
  model->dispatch(intent::Pause{});
  EXPECT_EQ(model->status.status, "Applied look · Second");
  // Exactly six seconds after the second text, so the limit itself already counts as expired.
  clock->advance(0.1);
  EXPECT_TRUE(model->dispatch(intent::Pause{}) & TEXTS);
  EXPECT_FALSE(model->status.status);

  Bank odd{};
  odd[0] = NAN;
  model->dispatch(intent::ReplaceValues{"Odd", odd});
  EXPECT_EQ(model->status.problem, "Could not apply Odd: every value must be finite");
  clock->advance(19.9);
  model->dispatch(intent::Pause{});
  EXPECT_TRUE(model->status.problem);
  clock->advance(0.1);
  // Equality, not a bit test: the expiry of a problem text must raise TEXTS and nothing else. As
  // with the status, it goes at exactly the limit, here 20 s.
  EXPECT_EQ(model->dispatch(intent::Pause{}), TEXTS);
  EXPECT_FALSE(model->status.problem);
}

TEST_F(DispatchTest, SoloedRingingBandEndsWhenItsBandIsOff) {
  struct Case {
    std::uint64_t band;
    double enabled, present;
    bool ends;
  };
  // The first band has no Present switch to consult: the last row has present 0 and the solo still
  // goes on. For band 2 either switch at 0 ends it.
  const Case cases[] = {{2, 0, 1, true}, {2, 1, 0, true}, {2, 1, 1, false}, {1, 0, 0, true}, {1, 1, 0, false}};
  for (const Case& c : cases) {
    make();
    model->ringing_solo = true;
    model->ringing_solo_band = c.band;
    // Written to values, not base_values: the solo follows the values in effect, whatever brought
    // them there.
    model->values[index(find(inspector::ringing_key("Enabled", c.band)))] = c.enabled;
    if (c.band > 1) model->values[index(find(inspector::ringing_key("Present", c.band)))] = c.present;
    // Taken just before the dispatch so that calls made while the model was built are not counted.
    const std::size_t cleared = host->count("clear_audition_history");
    const Changes changed = model->dispatch(intent::Pause{});
    EXPECT_EQ(model->ringing_solo, !c.ends) << c.band << " " << c.enabled << " " << c.present;
    EXPECT_EQ((changed & INTERFACE) != 0, c.ends);
    EXPECT_EQ(host->count("clear_audition_history") - cleared, c.ends ? 1u : 0u);
  }
}

TEST_F(DispatchTest, PassesOpenWhileABaseIsHeldAndCloseAfterwards) {
  make();
  // A held base is put in by hand; the next dispatch finds it and opens a pass, with no intent
  // that asks for one.
  model->held_base_values = model->base_values;
  model->held_macros = model->macros;
  const std::size_t invalidated = host->count("invalidate_preview");
  EXPECT_TRUE(model->dispatch(intent::Pause{}) & PERFORMANCE);
  ASSERT_TRUE(model->recording_pass);
  EXPECT_EQ(host->count("invalidate_preview"), invalidated + 1);
  const std::uint64_t pass = *model->recording_pass;
  // While the pass runs, the snapshot carries the block of values from before it together with its
  // number, which the preview evaluator needs to end the pass by itself.
  ASSERT_TRUE(snapshot()->pass_block);
  EXPECT_EQ(snapshot()->current_pass, pass);

  // Letting go of the base is enough to close the pass, although held_macros is still set.
  model->held_base_values.reset();
  EXPECT_TRUE(model->dispatch(intent::Pause{}) & PERFORMANCE);
  EXPECT_FALSE(model->recording_pass);
  EXPECT_EQ(eval->highest_closed(), pass);
  EXPECT_FALSE(snapshot()->pass_block);
}

TEST_F(DispatchTest, DisarmingClosesTheRecordedPassWhereTheEvaluatorWas) {
  make();
  EXPECT_TRUE(model->dispatch(intent::SetPerformanceArmed{true}) & PERFORMANCE);
  EXPECT_TRUE(model->performance_armed);
  // Pass 4 is put in by hand as running, with last_pass raised to match so that it counts as
  // handed out.
  model->last_pass = 4;
  model->recording_pass = 4;
  eval->last_evaluated_time = 2.5;
  model->dispatch(intent::SetPerformanceArmed{false});
  EXPECT_FALSE(model->performance_armed);
  EXPECT_FALSE(model->recording_pass);
  EXPECT_EQ(eval->highest_closed(), 4u);
}

TEST_F(DispatchTest, EndingPassesOnlyEverRaisesTheHighestClosedPass) {
  struct Case {
    std::optional<std::uint64_t> recording;
    std::uint64_t pass;
    std::optional<std::uint64_t> closed;
  };
  const Case cases[] = {
      {std::nullopt, 3, 3},             // an earlier pass, none running
      {std::nullopt, 9, std::nullopt},  // never handed out
      {5, 5, 5},                        // the running pass ends
      {5, 6, std::nullopt},             // not smaller than the running one
  };
  for (const Case& c : cases) {
    make();
    // Passes up to 7 count as handed out, which is why ending 3 is accepted and ending 9 is
    // ignored.
    model->last_pass = 7;
    model->recording_pass = c.recording;
    if (c.recording) model->held_base_values = model->base_values;  // keeps a running pass open
    // kNone stands for no closed pass yet, and highest_closed() then gives an empty optional,
    // which is what the ignored rows expect.
    eval->highest_closed_pass = model::EvalState::kNone;
    model->dispatch(intent::EndRecordedPass{c.pass, 1.5});
    EXPECT_EQ(eval->highest_closed(), c.closed) << c.pass;
  }

  // The evaluator's report of a loop wrap is handled before the intent.
  make();
  model->last_pass = 7;
  eval->highest_closed_pass = 1;
  eval->end_time = 4.0;
  // Stored last and with release order, so that a reader who acquires the pass number also sees
  // the end time written before it.
  eval->pass_to_end.store(2, std::memory_order_release);
  model->dispatch(intent::Pause{});
  EXPECT_EQ(eval->highest_closed(), 2u);
}

TEST_F(DispatchTest, SoundAnalysisIsConfiguredOnlyWhenWantedAndChanged) {
  make();
  model->dispatch(intent::Pause{});
  EXPECT_EQ(host->count("configure_audio_analysis"), 0u);

  model->set_panel_window_open();  // the live panel shows
  model->dispatch(intent::Pause{});
  ASSERT_EQ(host->count("configure_audio_analysis"), 1u);
  EXPECT_EQ(host->analysis, std::make_pair(true, true));
  model->dispatch(intent::Pause{});
  // The settings equal those last sent, so the second dispatch does not bother the host again.
  EXPECT_EQ(host->count("configure_audio_analysis"), 1u);

  model->perform.hit_gap = 0.3;
  // The refused call still counts, as the second. It is not remembered as sent, so the next
  // dispatch tries again without any new change and makes the third.
  host->failures = {{"configure_audio_analysis", {ov_host::HostErrorKind::Unavailable, "analysis off"}}};
  model->dispatch(intent::Pause{});
  EXPECT_EQ(model->status.problem, "analysis off");
  host->failures.clear();
  model->dispatch(intent::Pause{});
  EXPECT_EQ(host->count("configure_audio_analysis"), 3u);
  ASSERT_TRUE(model->sent_analysis);
  EXPECT_EQ(model->sent_analysis->hit_gap, 0.3);
}

// A sound-driven route reads the analysis of the slot settings the host was
// given: it needs them although no performance wants the analysis.
TEST_F(DispatchTest, AListeningModulatorHasTheAnalysisConfiguredWithItsSettings) {
  make();
  model->dispatch(intent::General{intent::general::AddAudioStarter{0}});
  ASSERT_EQ(host->count("configure_audio_analysis"), 1u);
  // The second flag is false here, where the open live panel made it true: the route alone asks
  // for the analysis.
  EXPECT_EQ(host->analysis, std::make_pair(true, false));
  EXPECT_EQ(host->analysis_values, model->values);
  model->dispatch(intent::Pause{});
  EXPECT_EQ(host->count("configure_audio_analysis"), 1u);

  // Listening to something else: the host hears the new settings.
  model->dispatch(intent::General{intent::general::SetModulatorSource{0, 6, 3}});
  // The analysis was already on; the changed slot settings alone are reason to configure it again.
  EXPECT_EQ(host->count("configure_audio_analysis"), 2u);
  EXPECT_EQ(host->analysis_values, model->values);
}

TEST_F(DispatchTest, UndoThatEmptiesTheStackRaisesHistory) {
  make();
  model->dispatch(intent::SetMacro{1, 0.2, std::nullopt});
  const Changes changed = model->dispatch(intent::Undo{});
  // The undo takes the only step off the stack, so what can be undone changes along with the
  // values.
  EXPECT_TRUE(changed & HISTORY);
  EXPECT_TRUE(changed & PARAMETERS);
  EXPECT_TRUE(model->undo.undo_steps.empty());
}

}  // namespace
}  // namespace ov_model::testing
