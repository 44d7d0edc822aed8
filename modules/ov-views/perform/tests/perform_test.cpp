// The one dispatch road and its modal gate, the MIDI actions keys are learnt
// as, and what a dragged text may carry.
#include <QWidget>
#include <gtest/gtest.h>

#include "model_host_fixture.h"
#include "ov_model/model/model.h"
#include "ov_views/perform/perform.h"

namespace ov_views::shell::perform {
namespace {

namespace intent = ov_model::intent;
namespace pi = ov_model::perform_controller::intent;

class PerformDispatch : public model_host::testing::ModelHostTest {
 protected:
  const std::vector<ov_model::session::Cue>& add_looks(std::initializer_list<const char*> names) {
    for (const char* name : names) model_host->dispatch_system(intent::General{intent::general::AddCue{name}});
    return *model().state.session.cues;
  }
};

TEST_F(PerformDispatch, AModalDialogDropsEverythingButACommittingScrubEnd) {
  make();
  const auto tempo = [this] { return model().perform.bpm; };
  QWidget dialog;
  ASSERT_TRUE(model_host->claim_modal(&dialog, model_host::modal::Dialog{}));
  EXPECT_EQ(dispatch(*model_host, pi::SetManualTempo{97}), 0u);
  EXPECT_NE(tempo(), 97);

  model_host->release_modal(&dialog);
  EXPECT_NE(dispatch(*model_host, pi::SetManualTempo{97}), 0u);
  EXPECT_EQ(tempo(), 97);

  EXPECT_TRUE(passes_modal(pi::EndScrub{true}));
  EXPECT_FALSE(passes_modal(pi::EndScrub{false}));
  EXPECT_FALSE(passes_modal(pi::TapTempo{}));
}

TEST_F(PerformDispatch, KeysAreLearntByTheirIntentsAction) {
  make();
  const auto& looks = add_looks({"Verse", "Chorus", "Bridge"});
  ASSERT_EQ(looks.size(), 3u);
  const struct {
    PerformIntent intent;
    std::optional<std::string> action;
  } cases[] = {
      {pi::TapTempo{}, "tap"},
      {pi::RestartBar{}, "restartBar"},
      {pi::Step{-1}, "previous"},
      {pi::Step{1}, "next"},
      {pi::Step{2}, std::nullopt},
      {pi::HoldProgram{}, "hold"},
      {pi::ResumeProgram{}, "resume"},
      {pi::ShowSessionLook{looks[1].id}, "pad2"},
      {pi::ShowSessionLook{ov_model::session::Id::fresh()}, std::nullopt},  // no longer in the session
      {pi::PlaySet{}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(midi_action(looks, c.intent), c.action) << c.intent.value.index();
  EXPECT_EQ(learn_id("perform/tap"), "perform/tap/learn");
}

TEST(LookDragPayload, OnlyTheTwoFormsOfTextAreTaken) {
  const struct {
    std::string_view text;
    bool taken;
  } cases[] = {
      {"perform-cue:6f1c2d3e-0000-4000-8000-000000000001", true},
      {"library-look:17", true},
      {"library-look", false},
      {"perform-cue", false},
      {"file:///tmp/x.png", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(LookDragPayload::from_text(c.text).has_value(), c.taken) << c.text;
}

}  // namespace
}  // namespace ov_views::shell::perform
