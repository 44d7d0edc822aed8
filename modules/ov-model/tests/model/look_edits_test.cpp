// Edits of the look's values: single controls with the macros folded in,
// controls under the macros, colours, stages restored, the preview's banks
// and the comparison wipe.
#include <cmath>

#include "model_fixture.h"

namespace ov_model::testing {
namespace {

// Drives look edits through dispatched intents and compares three places with each other: the
// model's base and working banks, its undo steps, and what the fake host received. The helpers
// read one control by key from either bank, so a test can tell the value as set from the value
// with the macros applied on top. Every test calls make() before it touches the model or the host.
// Steps and pushes are compared with a count taken earlier wherever the setup may already have
// added some.
class LookEditTest : public ModelTest {
 protected:
  double working(std::string_view key) const { return model->values[index(find(key))]; }
  double base(std::string_view key) const { return model->base_values[index(find(key))]; }
  std::size_t steps() const { return model->undo.undo_steps.size(); }
  void edit(std::string_view key, double value) { model->dispatch(intent::EditParameter{value, find(key)}); }
  void set_base(std::string_view key, double value) {
    model->dispatch(intent::SetBaseParameter{find(key), value, std::nullopt});
  }
};

TEST_F(LookEditTest, EditingToTheCurrentValueRecordsAndPushesNothing) {
  make();
  // Counted after make(), so pushes sent while starting up stay out of the comparison.
  const std::size_t pushes = host->count("set_program_parameter_values");
  edit("noise", working("noise"));
  // NaN compares unequal to everything, itself included, so a plain check for the same value would
  // let it through as a change.
  edit("noise", NAN);
  EXPECT_EQ(steps(), 0u);
  EXPECT_EQ(host->count("set_program_parameter_values"), pushes);

  edit("noise", 0.25);
  EXPECT_EQ(steps(), 1u);
  EXPECT_EQ(*host->program, model->values);
  EXPECT_EQ(base("noise"), 0.25);
  // Firing times are not edits to undo.
  model->dispatch(intent::EditParameter{12.5, find("degaussAt")});
  EXPECT_EQ(steps(), 1u);
}

TEST_F(LookEditTest, AnEditWithMacrosOnFoldsThemIntoTheControls) {
  make();
  model->dispatch(intent::SetMacro{0, 0.8, std::nullopt});
  model->dispatch(intent::SetMacro{5, -0.5, std::nullopt});
  // Taken before the edit, as the picture that has to survive the fold. The assertion after it
  // makes sure the macros really moved something, since otherwise the rest would pass with nothing
  // folded.
  const Bank shown = model->values;
  ASSERT_NE(shown, model->base_values);
  edit("noise", working("noise") + 0.01);
  EXPECT_EQ(model->macros, MacroAmounts{});
  EXPECT_EQ(model->base_values, model->values);
  EXPECT_EQ(model->status.status, "Macro adjustments incorporated into the controls");
  // The picture does not jump: everything but the edited control stays.
  Bank expected = shown;
  expected[index(find("noise"))] = working("noise");
  EXPECT_EQ(model->values, expected);
}

TEST_F(LookEditTest, BaseEditsAreClampedAndKeepTheMacros) {
  make();
  model->dispatch(intent::SetMacro{0, 0.5, std::nullopt});
  // The limits come from the descriptor, so overshooting by 5 stays out of range whatever the
  // control's range is.
  const ParamDesc& noise = shared_core()->descriptor(find("noise"));
  set_base("noise", noise.maximum + 5);
  EXPECT_EQ(base("noise"), noise.maximum);
  set_base("noise", noise.minimum - 5);
  EXPECT_EQ(base("noise"), noise.minimum);
  EXPECT_EQ(model->macros[0], 0.5);
  // Rebuilds the working bank from the macros and the clamped base. A base edit that skipped this
  // derivation would leave the two banks out of step.
  Bank applied{};
  shared_core()->apply_macros_into(model->macros, model->base_values, applied);
  EXPECT_EQ(model->values, applied);

  // Each control is its own undo step unless a key is given.
  model->dispatch(intent::SetBaseParameter{find("tracking"), 0.3, std::string("grouped")});
  model->dispatch(intent::SetBaseParameter{find("dropouts"), 0.3, std::string("grouped")});
  // The macro and the four base edits are five dispatches but three steps, as the two that share
  // the key "grouped" count once.
  EXPECT_EQ(steps(), 3u);
}

TEST_F(LookEditTest, ResetsGoToTheNeutralOrTheCurrentLook) {
  make();
  edit("noise", 0.33);
  model->dispatch(intent::ResetParameter{find("noise")});
  EXPECT_EQ(working("noise"), model->neutral_values[index(find("noise"))]);
  // The control is moved away again, because the second reset could otherwise pass just by finding
  // the value where the first one left it.
  edit("noise", 0.33);
  model->dispatch(intent::General{intent::general::ResetParameter{find("noise")}});
  EXPECT_EQ(working("noise"), model->looks[model->look_index].values[index(find("noise"))]);
}

TEST_F(LookEditTest, PreviewShowsRingingSoloAndAuditionsWhileTheProgramStays) {
  make();
  model->ringing_solo = true;
  model->ringing_solo_band = 2;
  // The solo fields are set directly rather than by an intent, so the push has to be asked for
  // here.
  ASSERT_TRUE(model->try_push_values());
  EXPECT_EQ((*host->preview)[index(find("ring1Enabled"))], 0);
  EXPECT_EQ((*host->preview)[index(find("ring3Enabled"))], 0);
  EXPECT_EQ(*host->program, model->values);
  model->ringing_solo = false;

  const std::size_t other = *looks::index_named(model->looks, "Clean Slate");
  model->preview_look(other);
  ASSERT_TRUE(model->audition);
  EXPECT_EQ(*host->program, model->values);
  EXPECT_EQ(*host->preview, model->shown_bank(model->looks[other].values));
  edit("noise", 0.41);  // any edit ends it
  EXPECT_FALSE(model->audition);

  // With the output display enabled, asking for a preview starts no audition.
  host->output.display.enabled = true;
  model->preview_look(other);
  EXPECT_FALSE(model->audition);
}

TEST_F(LookEditTest, SplitTellsTheHostOnlyWhenItChanges) {
  make();
  model->state.split_position = 0.3;
  model->set_split(true);
  model->set_split(true);
  model->set_split(false);
  // Three calls give two messages: 0.3 for switching on and -1.0 for switching off. The repeated
  // switch on sends nothing.
  EXPECT_EQ(host->wipe_positions, (std::vector<double>{0.3, -1.0}));
  model->state.compare_values = model->values;
  model->set_compare();
  EXPECT_EQ(host->compare, model->values);
}

TEST_F(LookEditTest, ReplacedValuesNeverKeepAFiredTrigger) {
  make();
  Bank fired = model->values;
  // The incoming bank carries a firing time, and -1.0 is expected in its place, so applying a
  // stored bank does not bring an old trigger back.
  fired[index(find("degaussAt"))] = 3.5;
  model->dispatch(intent::ReplaceValues{"Fired", fired});
  EXPECT_EQ(base("degaussAt"), -1.0);
  EXPECT_EQ(model->status.status, "Applied look · Fired");
}

TEST_F(LookEditTest, ColoursMoveTogetherAndTinyChangesAreNoChange) {
  make();
  set_base("keyMode", 2);  // chroma key: its colour controls are active
  ASSERT_FALSE(model->inactive[index(find("keyChromaHue"))]);
  const std::size_t before = steps();
  const ColorSource key = *ColorSource::parameter("keyChromaHue");
  const auto set_color = [&](double h, double s, double v) {
    model->dispatch(intent::General{intent::general::SetColor{key, h, s, v, false}});
  };
  // A hue shift of 1e-8 counts as no change, so rounding in a colour editor does not fill the undo
  // list.
  set_color(working("keyChromaHue") + 1e-8, working("keyChromaSaturation"), working("keyChromaValue"));
  EXPECT_EQ(steps(), before);

  const double match = working("keyChromaMatch");
  set_color(working("keyChromaHue") + 40, working("keyChromaSaturation"), working("keyChromaValue"));
  EXPECT_EQ(steps(), before + 1);
  EXPECT_EQ(working("keyChromaMatch"), match);  // a hue alone is matched by hue

  // Time passes between the two colour edits, which are expected as separate steps.
  clock->advance(5);
  // Saturation and value change here, not the hue, and that also sets the match control to 1.0.
  // Both belong to one step, so the single undo below brings back the old match too.
  set_color(working("keyChromaHue"), 0.35, 0.6);
  EXPECT_EQ(steps(), before + 2);  // one step for the match and the colour
  EXPECT_EQ(working("keyChromaMatch"), 1.0);
  EXPECT_EQ(working("keyChromaSaturation"), 0.35);
  EXPECT_EQ(working("keyChromaValue"), 0.6);
  model->dispatch(intent::Undo{});
  EXPECT_EQ(working("keyChromaMatch"), match);
}

TEST_F(LookEditTest, ColourIntentsOfThePaletteEditors) {
  make();
  namespace general = intent::general;
  set_base("colorizer", 4);  // duotone
  set_base("colorizerHue", 30);
  set_base("colorizerHue2", -120);
  model->dispatch(intent::General{general::SwapDuotoneColors{}});
  EXPECT_EQ(working("colorizerHue"), -120);
  EXPECT_EQ(working("colorizerHue2"), 30);

  const ColorGradient gradient{{{1, 0, 10, 1, 1}, {2, 1, 150, 0.5, 0.8}}, true};
  model->dispatch(intent::General{general::SetGradient{gradient, PaletteSource::Colorizer, true}});
  // Setting the gradient moves the mode from 4 to 5, the second stop's hue of 150 lands in its own
  // control, and the gradient's flag becomes 1.
  EXPECT_EQ(base("colorizer"), 5);
  EXPECT_EQ(base("colorizerGradient2Hue"), 150);
  EXPECT_EQ(base("colorizerGradientSpace"), 1);
  const std::size_t before = steps();
  // A gradient of a single stop is refused whole, so no step appears.
  model->dispatch(intent::General{general::SetGradient{{{gradient.stops[0]}, true}, PaletteSource::Colorizer, true}});
  EXPECT_EQ(steps(), before);

  model->dispatch(intent::General{general::ResetColors{palette_keys(PaletteSource::Colorizer), true}});
  EXPECT_EQ(base("colorizerGradient2Hue"), model->neutral_values[index(find("colorizerGradient2Hue"))]);
  EXPECT_EQ(base("colorizer"), 5);  // the mode stays
}

TEST_F(LookEditTest, RestoringStagesPutsBackTheLooksControls) {
  make();
  const std::string stage = shared_core()->descriptor(find("noise")).group;
  const std::size_t before = steps();
  // Nothing differs from the look yet, and the next stage name matches no control, so neither
  // restore may leave a step.
  model->dispatch(intent::General{intent::general::RestoreStages{{stage}, "Noise"}});
  model->dispatch(intent::General{intent::general::RestoreStages{{"No Such Stage"}, "None"}});
  EXPECT_EQ(steps(), before);

  edit("noise", 0.77);
  // The macro is on when the stage is restored. The working value must still be the look's own
  // number, so the restore has to clear the macros as well.
  model->dispatch(intent::SetMacro{3, 0.4, std::nullopt});
  model->dispatch(intent::General{intent::general::RestoreStages{{stage}, "Noise"}});
  EXPECT_EQ(working("noise"), model->looks[model->look_index].values[index(find("noise"))]);
  EXPECT_EQ(model->macros, MacroAmounts{});
  EXPECT_EQ(model->status.status, "Restored Noise to Living Room TV");
}

}  // namespace
}  // namespace ov_model::testing
