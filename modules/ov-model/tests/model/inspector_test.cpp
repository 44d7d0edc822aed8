// The inspector's stage edits: Source B, the drift, the ringing bands and
// their solo, and stages reset to neutral.
#include "model_fixture.h"

namespace ov_model::testing {
namespace {

namespace inspector_intent = intent::inspector;

// inspect drops the change flags that dispatch returns, so a test that needs them dispatches
// directly. set_base passes no undo key.
class InspectorTest : public ModelTest {
 protected:
  void inspect(InspectorIntent intent) { model->dispatch(intent::Inspector{std::move(intent)}); }
  void set_base(std::string_view key, double value) {
    model->dispatch(intent::SetBaseParameter{find(key), value, std::nullopt});
  }
  double working(std::string_view key) const { return model->values[index(find(key))]; }
  std::size_t steps() const { return model->undo.undo_steps.size(); }
};

TEST_F(InspectorTest, SourceBIsKeptAbsoluteAndFillsABlackKey) {
  make();
  const Changes changed = model->dispatch(intent::Inspector{inspector_intent::SetSourceB{"b.mov"}});
  ASSERT_EQ(host->loaded.size(), 1u);
  // A relative path is resolved against the current folder before it reaches the host, and the
  // model stores the same absolute path.
  EXPECT_EQ(host->loaded.back(), std::filesystem::current_path() / "b.mov");
  EXPECT_EQ(model->state.source_b_path, host->loaded.back());
  // Loading B moves keyFill to 4 by itself here, but the second load below must not override a
  // fill the user has chosen.
  EXPECT_EQ(working("keyFill"), 4);
  EXPECT_TRUE(changed & changes::MEDIA);

  set_base("keyFill", 2);  // matte: left alone
  inspect(inspector_intent::SetSourceB{"/clips/c.mov"});
  EXPECT_EQ(working("keyFill"), 2);
  inspect(inspector_intent::SetSourceB{std::nullopt});
  EXPECT_FALSE(model->state.source_b_path);
  EXPECT_EQ(host->count("clear_source_b"), 1u);

  host->failures["load_source_b"] = {ov_host::HostErrorKind::NotFound, "no such file"};
  inspect(inspector_intent::SetSourceB{"/clips/gone.mov"});
  EXPECT_EQ(model->status.problem, "no such file");
  // A failed load leaves no path behind, so the session never refers to a clip the host refused.
  EXPECT_FALSE(model->state.source_b_path);
  inspect(inspector_intent::SetSourceB{""});
  // An empty path gets its own message instead of the host's "no such file".
  EXPECT_EQ(model->status.problem, "The file path is empty");
}

TEST_F(InspectorTest, DriftTakesOnlyItsOwnKeysWhileDriftIsActive) {
  make();
  model->dispatch(intent::PickLook{"Clean Slate"});
  inspect(inspector_intent::SetDrift{"feedbackDriftSpeed", 30, true});
  EXPECT_NE(working("feedbackDriftSpeed"), 30);  // drift is off in this look
  // These two edits make drift active. The step count is taken after them, so only the drift edits
  // are measured.
  set_base("feedback", 0.5);
  set_base("feedbackStyle", 1);
  const std::size_t before = steps();
  inspect(inspector_intent::SetDrift{"feedbackDriftSpeed", 30, true});
  inspect(inspector_intent::SetDrift{"feedbackDriftDirection", 900, false});
  inspect(inspector_intent::SetDrift{"noise", 0.5, true});
  inspect(inspector_intent::SetDrift{"feedbackDriftSmooth", NAN, true});
  EXPECT_EQ(working("feedbackDriftSpeed"), 30);
  // 900 ends as 180.
  EXPECT_EQ(working("feedbackDriftDirection"), 180);
  // Only the speed and direction edits add steps. "noise" isn't a drift key and NAN isn't a usable
  // value, so both are dropped without an undo entry.
  EXPECT_EQ(steps(), before + 2);
}

TEST_F(InspectorTest, RingingBandsSoloOnlyWhileNoOutputShowsIt) {
  make();
  set_base("ring2Present", 0);
  inspect(inspector_intent::SoloRingingBand{2});
  EXPECT_FALSE(model->ringing_solo);  // band 2 is not there
  // The band is remembered as the selection even though the solo itself is refused.
  EXPECT_EQ(model->ringing_solo_band, 2u);
  set_base("ring2Present", 1);
  set_base("ring2Enabled", 1);
  inspect(inspector_intent::SoloRingingBand{2});
  EXPECT_TRUE(model->ringing_solo);
  // The solo lives in the preview bank sent to the host: band 1 is muted there.
  EXPECT_EQ((*host->preview)[index(find("ring1Enabled"))], 0);

  // Switching the soloed band off ends the solo.
  inspect(inspector_intent::SetRingingBands{"band 2", {{"ring2Enabled", 0}, {"nope", 1}, {"ring3Enabled", NAN}}});
  EXPECT_FALSE(model->ringing_solo);
  EXPECT_EQ(model->undo.undo_steps.back().scope.value, undo::UndoScope::Everything);
  EXPECT_EQ(working("ring2Enabled"), 0);

  inspect(inspector_intent::SoloRingingBand{7});
  EXPECT_EQ(model->ringing_solo_band, 2u);  // no such band
  // An enabled NDI output counts as live, which blocks the solo with a status text.
  host->output.ndi.enabled = true;
  inspect(inspector_intent::SoloRingingBand{1});
  EXPECT_FALSE(model->ringing_solo);
  EXPECT_EQ(model->status.status, "Live output · solo is available with output off");
  // Switched off again so that the next refusal can come only from the failing recorder query. If
  // the recording state can't be read, solo stays off and the error is shown.
  host->output.ndi.enabled = false;
  host->failures["recording_state"] = {ov_host::HostErrorKind::Unavailable, "no recorder"};
  inspect(inspector_intent::SoloRingingBand{1});
  EXPECT_FALSE(model->ringing_solo);
  EXPECT_EQ(model->status.problem, "no recorder");
}

TEST_F(InspectorTest, StagesResetToNeutralOnlyWhenTheyDiffer) {
  make();
  const std::string stage = shared_core()->descriptor(find("noise")).group;
  // In this look the stage is already neutral, so the reset must leave both the undo history and
  // the status untouched.
  model->dispatch(intent::PickLook{"Clean Slate"});
  const std::size_t before = steps();
  inspect(inspector_intent::ResetStagesToNeutral{{stage}, "Noise"});
  EXPECT_EQ(steps(), before);
  EXPECT_FALSE(model->status.status);

  model->dispatch(intent::EditParameter{0.6, find("noise")});
  model->dispatch(intent::SetMacro{4, 0.3, std::nullopt});
  inspect(inspector_intent::ResetStagesToNeutral{{stage}, "Noise"});
  EXPECT_EQ(working("noise"), model->neutral_values[index(find("noise"))]);
  // The reset clears the macros as well, otherwise macro 4 at 0.3 could still pull the working
  // values away from neutral.
  EXPECT_EQ(model->macros, MacroAmounts{});
  EXPECT_EQ(model->status.status, "Reset Noise to neutral");
}

}  // namespace
}  // namespace ov_model::testing
