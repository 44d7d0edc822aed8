// Modulators in the two scopes: adding, editing, moving and removing slots,
// the audio starters, and the read-outs (waves, sweeps, summaries).
#include "model_fixture.h"
#include "orvelune/modulation.h"
#include "ov_model/model/modulator_wave.h"

namespace ov_model::testing {
namespace {

namespace general = intent::general;
using prefs::Key;

// Slots are numbered from 0 but parameter keys from 1, so slot 2 is read back through the mod3
// keys.
class ModulatorTest : public ModelTest {
 protected:
  // A look without modulators, scope This Look.
  void start() {
    make();
    // The model starts with the values of Living Room TV, so another look is picked, and the loop
    // below makes sure it leaves all eight slots free.
    model->dispatch(intent::PickLook{"Clean Slate"});
    for (ModulatorSlot slot = 0; slot < 8; ++slot) ASSERT_FALSE(model->modulator_visible(slot, false)) << slot;
  }
  void general_intent(ExtensionIntent intent) { model->dispatch(intent::General{std::move(intent)}); }
  void scope(bool global) { general_intent(general::SetModulationScope{global}); }
  // Edits whichever scope is current, so scope() decides which bank the value lands in.
  void set(ModulatorSlot slot, const std::string& suffix, double value) {
    general_intent(general::SetModulator{suffix, slot, value});
  }
  double look_value(std::string_view key) const { return model->modulation_value(key, false); }
  double global_value(std::string_view key) const { return model->modulation_value(key, true); }
  // Gives the number a Target parameter holds for a destination, which is its position in the
  // schema's list. A key that is not in the list gives the list's size, which names no
  // destination.
  static double destination(std::string_view key) {
    const auto& keys = shared_core()->schema().modulation_destination_keys;
    return static_cast<double>(std::find(keys.begin(), keys.end(), key) - keys.begin());
  }
  // A depth other than zero is enough for a slot to count as in use. The scope is left switched to
  // the one that was filled.
  void fill_slots(bool global) {
    scope(global);
    for (ModulatorSlot slot = 0; slot < 8; ++slot) set(slot, "Depth", 0.1);
  }
  std::size_t steps() const { return model->undo.undo_steps.size(); }
  std::string layout_text(Key key) const { return *model->state.layout.at(key).get_if<std::string>(); }
};

TEST_F(ModulatorTest, AddingFillsTheLowestFreeSlotAndOpensTheDrawer) {
  start();
  general_intent(general::AddModulator{"bloom"});
  // All slots were free, so the new modulator lands in slot 0 and its settings appear under mod1.
  EXPECT_EQ(look_value("mod1Target"), destination("bloom"));
  EXPECT_EQ(look_value("mod1Depth"), 0.25);
  EXPECT_EQ(look_value("mod1AudioMode"), 1);
  EXPECT_EQ(model->state.focus_modulator, 0u);
  EXPECT_EQ(layout_text(Key::drawerTab), "modulation");
  EXPECT_TRUE(model->is_panel_showing("modulation"));

  // Without a destination in Every Look: one step, listed although it drives nothing.
  scope(true);
  const std::size_t before = steps();
  general_intent(general::AddModulator{});
  EXPECT_EQ(steps(), before + 1);
  EXPECT_EQ(model->undo.undo_steps.back().scope.value, undo::UndoScope::GlobalModulation);
  EXPECT_TRUE(model->modulator_visible(0, true));
  // The slot has no target, so it is remembered here to keep it in the list.
  EXPECT_TRUE(model->state.kept_global_modulators.contains(0));
  EXPECT_EQ(global_value("mod1Target"), 0);
  // The host must have been given the same bank that the model holds.
  EXPECT_EQ(*host->global, model->state.global_values);

  // A destination switches to This Look even when nothing can be added.
  general_intent(general::AddModulator{"not a destination"});
  EXPECT_FALSE(model->state.global_scope);
}

TEST_F(ModulatorTest, AFullScopeTakesNoMoreModulators) {
  start();
  fill_slots(false);
  // With all eight slots in use, neither way of adding may change the values or leave an undo
  // step.
  const std::size_t before = steps();
  const Bank values = model->values;
  general_intent(general::AddModulator{});
  general_intent(general::AddModulator{"bloom"});
  EXPECT_EQ(steps(), before);
  EXPECT_EQ(model->values, values);
  general_intent(general::AddAudioStarter{0});
  EXPECT_EQ(model->status.status, "All modulator slots are in use. Remove one before adding an audio starter.");
}

TEST_F(ModulatorTest, GlobalEditsSkipRepeatsAndModulatorDestinations) {
  start();
  scope(true);
  set(0, "Target", destination("bloom"));
  set(0, "Depth", 0.3);
  const std::size_t pushes = host->count("set_global_modulation_values");
  const std::size_t before = steps();
  // The depth already is 0.3 and "nope" names no parameter, so there is nothing to undo and
  // nothing to send to the host.
  model->global_changes({{"mod1Depth", 0.3}, {"nope", 0}}, "same");
  EXPECT_EQ(steps(), before);
  EXPECT_EQ(host->count("set_global_modulation_values"), pushes);

  // A global modulator may not drive a modulator setting; the rest applies.
  model->global_changes({{"mod1Target", destination("mod2Rate")}, {"mod1Depth", 0.6}, {"noise", 0.5}}, "batch");
  // The refused target keeps its earlier value while the depth from the same batch is applied.
  // Noise is no modulator setting, so it keeps its default.
  EXPECT_EQ(global_value("mod1Target"), destination("bloom"));
  EXPECT_EQ(global_value("mod1Depth"), 0.6);
  EXPECT_EQ(global_value("noise"), shared_core()->descriptor(find("noise")).default_value);
  set(0, "Depth", 7);
  EXPECT_EQ(global_value("mod1Depth"), 1);  // clamped
  // Out of range slots and keys that name nothing change nothing.
  const Bank globals = model->state.global_values;
  set(8, "Depth", 0.5);
  set(0, "Nope", 0.5);
  set(0, "Depth", NAN);
  // Slots run from 0 to 7, so 8 is out of range. An unknown suffix and a NaN are ignored too,
  // whereas the 7 above was a usable number and was clamped to 1.
  EXPECT_EQ(model->state.global_values, globals);
}

TEST_F(ModulatorTest, MovingASlotCarriesItsSettingsToTheOtherScope) {
  start();
  set(0, "Target", destination("bloom"));
  set(0, "Depth", 0.4);
  set(0, "Rate", 2);
  // Kept from before the move, to compare with what undo brings back.
  const Bank look = model->values;
  general_intent(general::MoveModulator{0});
  // The scope and the focus follow the modulator to its new bank, and the slot it left is emptied.
  EXPECT_TRUE(model->state.global_scope);
  EXPECT_EQ(model->status.status, "Modulator moved to the Every Look bank.");
  EXPECT_EQ(global_value("mod1Target"), destination("bloom"));
  EXPECT_EQ(global_value("mod1Rate"), 2);
  EXPECT_EQ(look_value("mod1Depth"), 0);
  EXPECT_FALSE(model->modulator_visible(0, false));
  EXPECT_EQ(model->state.focus_modulator, 0u);

  model->dispatch(intent::Undo{});  // one step puts both banks back
  EXPECT_EQ(model->base_values, look);
  EXPECT_EQ(global_value("mod1Depth"), shared_core()->descriptor(find("mod1Depth")).default_value);
  EXPECT_FALSE(model->state.global_scope);

  // A modulator driving a modulator setting stays in This Look.
  set(1, "Target", destination("mod3Rate"));
  set(1, "Depth", 0.2);
  const Bank globals = model->state.global_values;
  general_intent(general::MoveModulator{1});
  // The move is refused as a whole: nothing is copied to the other bank and the scope does not
  // switch.
  EXPECT_EQ(model->state.global_values, globals);
  EXPECT_FALSE(model->state.global_scope);

  // Nor does anything move into a full scope.
  fill_slots(true);
  // Filling the other bank left the scope on Every Look, so it has to be switched back for the
  // move to start from This Look.
  scope(false);
  const Bank values = model->values;
  general_intent(general::MoveModulator{0});
  EXPECT_EQ(model->values, values);
}

TEST_F(ModulatorTest, AudioStartersInEachScope) {
  start();
  // With the sound off, the starter is still added, but its message asks for a source.
  model->state.session.audio_source = "off";
  general_intent(general::AddAudioStarter{1});
  EXPECT_EQ(model->status.status, "Ringing on hits added. Choose a sound source in Session Audio.");
  EXPECT_EQ(look_value("mod1Target"), destination("enhance"));
  EXPECT_EQ(look_value("mod1Shape"), 6);
  EXPECT_EQ(look_value("mod1Audio"), 6);
  EXPECT_EQ(look_value("mod1Depth"), 0.22);
  EXPECT_EQ(look_value("mod1Release"), 0.25);
  EXPECT_EQ(look_value("ring1Enabled"), 1);
  // The starter writes only its slot and the ring settings, and the macros stay at zero changes
  // from their defaults.
  EXPECT_EQ(model->macros, MacroAmounts{});
  EXPECT_EQ(layout_text(Key::drawerTab), "modulation");

  // With a source chosen the message no longer asks for one, and in Every Look it says that the
  // modulator outlives a change of look.
  model->state.session.audio_source = "movie";
  scope(true);
  general_intent(general::AddAudioStarter{0});
  EXPECT_EQ(model->status.status, "Glow on bass added to Every Look. It keeps running when looks change.");
  EXPECT_EQ(global_value("mod1Target"), destination("bloom"));
  EXPECT_EQ(global_value("mod1Attack"), 0.02);
  EXPECT_EQ(model->undo.undo_steps.back().scope.value, undo::UndoScope::GlobalModulation);

  const std::string status = *model->status.status;
  // This starter adds nothing here, so the message of the one before must still be standing.
  general_intent(general::AddAudioStarter{3});
  EXPECT_EQ(model->status.status, status);
}

TEST_F(ModulatorTest, SourcesEnablingAndRemoval) {
  start();
  set(2, "Depth", 0.5);
  general_intent(general::SetModulatorSource{2, 6, 3});
  // The intent carries the slot, the shape and the audio reading, so slot 2 gets shape 6 and
  // reading 3.
  EXPECT_EQ(look_value("mod3Shape"), 6);
  EXPECT_EQ(look_value("mod3Audio"), 3);
  const std::size_t before = steps();
  const std::optional<std::int32_t> refused_readings[] = {8, -1};
  for (auto reading : refused_readings) general_intent(general::SetModulatorSource{2, 1, reading});
  general_intent(general::SetModulatorSource{2, 7, std::nullopt});
  general_intent(general::SetModulatorSource{2, 6, 3});  // already so
  // None of the four requests may leave an undo step: readings 8 and -1 are refused, shape 7 comes
  // without a reading, and the last repeats what is already set.
  EXPECT_EQ(steps(), before);

  general_intent(general::SetModulatorEnabled{2, false});
  EXPECT_FALSE(model->modulator_enabled(2, false));
  EXPECT_EQ(model->undo.last_key, "mod-enable:2");
  set(4, "Depth", -0.5);
  general_intent(general::SetAllModulatorsEnabled{false});
  // This slot's depth is negative, and it still counts as in use and is switched along with the
  // others.
  EXPECT_FALSE(model->modulator_enabled(4, false));
  general_intent(general::SetAllModulatorsEnabled{true});
  EXPECT_TRUE(model->modulator_enabled(2, false) && model->modulator_enabled(4, false));
  EXPECT_TRUE(model->modulator_enabled(6, false));  // not listed: left as it was

  general_intent(general::RemoveModulator{2, false});
  // Removing a slot resets its settings, and with a depth of 0 it no longer counts as in use.
  EXPECT_EQ(look_value("mod3Depth"), 0);
  EXPECT_EQ(look_value("mod3Shape"), 0);
  EXPECT_FALSE(model->modulator_visible(2, false));
  EXPECT_EQ(model->modulators_for("bloom"), std::vector<ModulatorSlot>{});
  set(5, "Target", destination("bloom"));
  // The target alone puts a slot in this list, as slot 5 was given no depth here.
  EXPECT_EQ(model->modulators_for("bloom"), std::vector<ModulatorSlot>{5});
}

TEST_F(ModulatorTest, ShowingModulationKeepsOrSetsTheScope) {
  start();
  // Leaving out the scope keeps the current one, while leaving out the slot, as further down,
  // clears the focus.
  general_intent(general::ShowModulation{3, std::nullopt});
  EXPECT_FALSE(model->state.global_scope);
  EXPECT_EQ(model->state.focus_modulator, 3u);
  general_intent(general::ShowModulation{std::nullopt, true});
  EXPECT_TRUE(model->state.global_scope);
  EXPECT_FALSE(model->state.focus_modulator);
  EXPECT_TRUE(model->is_panel_showing("modulation"));
}

TEST_F(ModulatorTest, WavesAreTheEnginesWaves) {
  // At rate 1 the saw is a quarter of the way through its cycle, and 2 × 0.25 − 1 = −0.5.
  EXPECT_EQ(modulator_wave(2, 0, 1, 0.25), -0.5);
  EXPECT_EQ(modulator_wave(3, 0, 2, 0.25), -1);  // f = 0.5
  // Compared exactly and without a tolerance, over negative and large times as well, so the
  // model's wave cannot drift from the engine's even by rounding.
  for (std::uint32_t shape = 0; shape <= 7; ++shape)
    for (double t : {0.0, 0.37, 1.9, 12345.678, -3.3})
      for (std::uint32_t seed : {81u, 253u})
        EXPECT_EQ(modulator_wave(shape, seed, 1.7, t), orvelune::modulatorValue(static_cast<int>(shape), 1.7, t, seed))
            << shape << " " << t;
  // The angle is 2π × rate 1 × 0.1 s = 0.2π, and the result is rounded to float before it is
  // compared.
  EXPECT_EQ(modulator_wave(0, 0, 1, 0.1), static_cast<float>(std::sin(0.2 * std::numbers::pi)));
}

TEST_F(ModulatorTest, SweepsStayInsideTheControlsRange) {
  start();
  const ParamDesc& bloom = shared_core()->descriptor(find("bloom"));
  const double span = bloom.maximum - bloom.minimum;
  EXPECT_FALSE(model->modulation_sweep(find("bloom")));
  set(0, "Target", destination("bloom"));
  set(0, "Depth", 0.5);
  set(0, "Enabled", 0);
  // A slot that has a target and a depth but is disabled gives no sweep.
  EXPECT_FALSE(model->modulation_sweep(find("bloom")));

  // Puts the control itself at 3, the middle of the sweep worked out below.
  model->dispatch(intent::EditParameter{3, find("bloom")});
  set(0, "Enabled", 1);
  set(0, "Shape", 2);
  set(0, "Rate", 1);
  host->clock = 0.25;  // the saw is at −0.5
  auto sweep = model->modulation_sweep(find("bloom"));
  ASSERT_TRUE(sweep);
  // The sweep holds the lowest, highest and current value. A depth of 0.5 reaches a quarter of the
  // span to either side, and the saw at −0.5 puts the current value half of that below 3.
  EXPECT_DOUBLE_EQ((*sweep)[0], 3 - span * 0.25);
  EXPECT_DOUBLE_EQ((*sweep)[1], 3 + span * 0.25);
  EXPECT_DOUBLE_EQ((*sweep)[2], 3 - span * 0.125);

  // An audio slot of Every Look follows its reading; the sum is clamped.
  scope(true);
  set(1, "Target", destination("bloom"));
  set(1, "Shape", 6);
  set(1, "Depth", 1);
  // The second entry is the reading of slot 1. An audio slot only adds here, from nothing up to
  // the full span at depth 1, so the low end stays put, the high end hits the maximum, and a
  // reading of 0.5 raises the current value by half the span.
  model->perform.audio_state.slots = {0, 0.5};
  sweep = model->modulation_sweep(find("bloom"));
  ASSERT_TRUE(sweep);
  EXPECT_DOUBLE_EQ((*sweep)[0], 3 - span * 0.25);
  EXPECT_EQ((*sweep)[1], bloom.maximum);
  EXPECT_DOUBLE_EQ((*sweep)[2], std::min(3 - span * 0.125 + span * 0.5, bloom.maximum));
}

TEST_F(ModulatorTest, SessionLookSummaries) {
  start();
  session::Cue plain;
  plain.id = session::Id::fresh();
  // Neither of these targets counts as an assignment.
  plain.modulation_targets = {{"mod1Target", ""}, {"mod2Target", "none"}};
  session::Cue routed;
  routed.id = session::Id::fresh();
  routed.modulation_targets = {{"mod1Target", "bloom"}, {"mod4Target", "enhance"}, {"mod5Target", "saturation"}};
  // Three slots have targets. The first has no enabled setting and counts as on, the second is off
  // and the third is on, which gives 2 of 3.
  routed.parameters = {{"mod4Enabled", 0}, {"mod5Enabled", 1}};
  model->state.session.cues = std::vector<session::Cue>{plain, routed};
  EXPECT_EQ(model->saved_look_modulation_summary(plain.id), "Effects + macros · no modulators assigned");
  EXPECT_EQ(model->saved_look_modulation_summary(routed.id), "Effects + macros · 2/3 modulators enabled");
  // An id that belongs to no cue gives an empty summary and not the text for a look without
  // modulators.
  EXPECT_EQ(model->saved_look_modulation_summary(session::Id::fresh()), "");
}

}  // namespace
}  // namespace ov_model::testing
