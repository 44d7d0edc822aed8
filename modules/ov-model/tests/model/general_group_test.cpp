// The A/B comparison, live triggers and the glitch hold, and the interface
// commands shared by the palette, agents and keys.
#include <cmath>

#include "model_fixture.h"

namespace ov_model::testing {
namespace {

namespace general = intent::general;
namespace interface = intent::interface;

// general_intent wraps an arm in intent::General, so the group's tests enter through dispatch.
// working reads model->values, which macros and the glitch hold change while base_values can stay
// as it was.
class GeneralGroupTest : public ModelTest {
 protected:
  Changes general_intent(ExtensionIntent intent) { return model->dispatch(intent::General{std::move(intent)}); }
  double working(std::string_view key) const { return model->values[index(find(key))]; }
  std::size_t steps() const { return model->undo.undo_steps.size(); }
};

TEST_F(GeneralGroupTest, HoldingSwappingAndClearingTheComparison) {
  make();
  const std::size_t before = steps();
  general_intent(general::SwapAB{});
  EXPECT_EQ(steps(), before);  // nothing held yet

  model->dispatch(intent::EditParameter{4.5, find("degaussAt")});
  model->dispatch(intent::EditParameter{0.625, find("noise")});
  general_intent(general::HoldB{});
  EXPECT_EQ(model->state.compare_label, "Living Room TV (tweaked)");
  // The held bank carries -1 for this trigger, the same resting value clear_live_triggers leaves,
  // not the 4.5 sent above.
  EXPECT_EQ((*model->state.compare_values)[index(find("degaussAt"))], -1);
  EXPECT_EQ(host->compare, model->state.compare_values);
  EXPECT_TRUE(model->state.split_on);

  // Copied because the swap overwrites compare_values with the other side.
  const Bank held = *model->state.compare_values;
  model->dispatch(intent::EditParameter{0.125, find("noise")});
  // The macro makes the working values differ from the base values, so the swap must show which of
  // the two it hands over.
  model->dispatch(intent::SetMacro{1, 0.5, std::nullopt});
  const Bank working_now = model->values;
  general_intent(general::SwapAB{});
  EXPECT_EQ(model->base_values, held);
  EXPECT_EQ(model->macros, MacroAmounts{});
  // The side that goes into B is the computed bank, macro included. After the second swap it
  // returns as base values, so the macro's effect is now baked in.
  EXPECT_EQ(*model->state.compare_values, working_now);
  general_intent(general::SwapAB{});
  EXPECT_EQ(model->base_values, working_now);

  general_intent(general::ClearB{});
  EXPECT_FALSE(model->state.compare_values || model->state.compare_label || host->compare);
}

TEST_F(GeneralGroupTest, TheWipeMovesWithinItsRangeAndReachesTheHostOnlyInSplitView) {
  make();
  general_intent(general::SetSplitPosition{-0.3});
  EXPECT_EQ(model->state.split_position, 0);
  // With split off, -0.3 is clamped to 0 and only stored. Switching split on then sends that 0, 7
  // is clamped and sent as 1, and NAN neither moves the wipe nor adds a third entry.
  EXPECT_TRUE(host->wipe_positions.empty());
  general_intent(general::SetSplit{true});
  general_intent(general::SetSplitPosition{7});
  general_intent(general::SetSplitPosition{NAN});
  EXPECT_EQ(model->state.split_position, 1);
  EXPECT_EQ(host->wipe_positions, (std::vector<double>{0, 1}));
}

TEST_F(GeneralGroupTest, FiringTriggers) {
  make();
  host->clock = 12.5;
  general_intent(general::Fire{find("degaussAt")});
  EXPECT_EQ(model->base_values[index(find("degaussAt"))], 12.5);
  // Two clocks are involved: the parameter takes the host's 12.5, while the release is scheduled
  // four units ahead on the test clock.
  EXPECT_EQ(model->state.trigger_releases.at(find("degaussAt")), clock->time + 4);
  EXPECT_EQ(host->program, model->values);

  const Bank values = model->values;
  general_intent(general::Fire{find("noise")});  // not a trigger
  general_intent(general::Fire{find("feedbackResetAt")});
  EXPECT_EQ(model->values, values);
  // This trigger becomes a host call and leaves the bank alone, and the plain control before it
  // does nothing.
  EXPECT_EQ(host->count("reset_feedback"), 1u);

  // While a performance records, the hit is recorded and plays back from there.
  model->performance_armed = true;
  model->media.kind = ov_host::MediaKind::Movie;
  model->transport = ov_host::TransportState{3, 10, 25, true, false};
  // Model and host get the same transport, so the hit lands at 3 whichever of them is read.
  host->transport = model->transport;
  const std::uint64_t generation = model->pass_serial;
  general_intent(general::Fire{find("syncKickAt")});
  ASSERT_EQ(model->performance->hits.size(), 1u);
  EXPECT_EQ(model->performance->hits[0].time, 3);
  EXPECT_EQ(model->performance->hits[0].parameter, index(find("syncKickAt")));
  EXPECT_EQ(model->pass_serial, generation + 1);
  // An armed hit goes into the performance only. Unlike the first Fire, it writes no time into the
  // live bank.
  EXPECT_EQ(model->values, values);

  // Releasing live triggers puts every fired one back.
  model->clear_live_triggers();
  EXPECT_EQ(model->base_values[index(find("degaussAt"))], -1);
  EXPECT_TRUE(model->state.trigger_releases.empty());
}

TEST_F(GeneralGroupTest, GlitchHoldAppliesTheGlitchMacroOnce) {
  make();
  const Bank plain = model->values;
  // Counted after make(), so pushes made during setup don't matter. The repeated hold must add
  // none, hence exactly one more.
  const std::size_t pushes = host->count("set_program_parameter_values");
  general_intent(general::SetGlitchHold{true});
  general_intent(general::SetGlitchHold{true});
  EXPECT_EQ(host->count("set_program_parameter_values"), pushes + 1);
  EXPECT_NE(model->values, plain);
  EXPECT_EQ(model->macros[2], 0);  // held, not stored
  general_intent(general::SetGlitchHold{false});
  EXPECT_EQ(model->values, plain);

  EXPECT_TRUE(general_intent(general::SetMidiLearning{true}) & changes::INTERFACE);
  EXPECT_TRUE(model->state.midi_learning);
  general_intent(general::SetMidiLearn{false});
  EXPECT_FALSE(model->state.midi_learning);
}

TEST_F(GeneralGroupTest, NudgingMovesOneStepOfTheControlsRange) {
  make();
  const auto nudge = [&](std::string_view key, std::int32_t direction, bool coarse) {
    model->dispatch(intent::Interface{interface::NudgeParameter{find(key), direction, coarse}});
    return working(key);
  };
  model->dispatch(intent::EditParameter{1, find("saturation")});  // range 0 … 2
  // A coarse step is a tenth of the range and a fine one a hundredth: 1 + 0.2, then 1.2 - 0.02.
  // Only the sign of the direction counts, or 3 would give 1.6.
  EXPECT_DOUBLE_EQ(nudge("saturation", 3, true), 1.2);
  EXPECT_DOUBLE_EQ(nudge("saturation", -1, false), 1.18);
  model->dispatch(intent::EditParameter{2, find("saturation")});
  EXPECT_EQ(nudge("saturation", 1, false), 2);  // stays at the top
  const double toggle = working("flatScreen");
  // A toggle flips on a nudge whatever the direction, even 0.
  EXPECT_EQ(nudge("flatScreen", 0, false), toggle == 0 ? 1 : 0);
  model->dispatch(intent::EditParameter{2.5, find("keyFill")});
  EXPECT_EQ(nudge("keyFill", 1, false), 4);  // 2.5 rounds away from zero, then one up
  const double trigger = working("degaussAt");
  // Nudging must not fire a trigger, so its value stays put.
  EXPECT_EQ(nudge("degaussAt", 1, true), trigger);
}

TEST_F(GeneralGroupTest, RevealingAControlOpensWhereItIsShown) {
  make();
  model->preview_look(0);
  ASSERT_TRUE(model->audition);
  model->dispatch(intent::Interface{interface::RevealParameter{find("mod2Rate")}});
  // Revealing ends the running audition first.
  EXPECT_FALSE(model->audition);
  EXPECT_TRUE(model->is_panel_showing("modulation"));
  model->dispatch(intent::Interface{interface::RevealParameter{find("noise")}});
  EXPECT_EQ(*model->state.layout.at(prefs::Key::uiMode).get_if<std::string>(), prefs::kFullInterfaceMode);

  // Compared with ==, so a problem text may report no change flag besides TEXTS.
  EXPECT_EQ(model->dispatch(intent::Interface{interface::ShowProblem{"Careful"}}), changes::TEXTS);
  EXPECT_EQ(model->status.problem, "Careful");
}

}  // namespace
}  // namespace ov_model::testing
