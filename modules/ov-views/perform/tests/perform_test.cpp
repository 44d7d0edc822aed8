// The one dispatch road and its modal gate, the MIDI actions keys are learnt
// as, and what a dragged text may carry.
#include <QWidget>
#include <clocale>
#include <gtest/gtest.h>

#include "model_host_fixture.h"
#include "ov_model/model/model.h"
#include "ov_views/perform/clock_rules.h"
#include "ov_views/perform/perform.h"
#include "ov_views/perform/settings_panel.h"
#include "ov_views/perform/take.h"
#include "ov_ui_testing/decimal_comma.h"

namespace ov_views::shell::perform {
namespace {

namespace intent = ov_model::intent;
namespace pi = ov_model::perform_controller::intent;

// Each test calls make() first, since add_looks and the tests go straight to model_host. Looks are
// added with dispatch_system, while the intents under test go through the free dispatch(), which
// asks the modal gate.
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
  // dispatch() answers 0 for an intent the gate dropped, and the tempo is read back to show the
  // model was left alone. The check needs 97 to differ from the tempo the model starts with.
  EXPECT_EQ(dispatch(*model_host, pi::SetManualTempo{97}), 0u);
  EXPECT_NE(tempo(), 97);

  model_host->release_modal(&dialog);
  EXPECT_NE(dispatch(*model_host, pi::SetManualTempo{97}), 0u);
  EXPECT_EQ(tempo(), 97);

  // passes_modal() is asked about the intent alone, so no dialog is needed here. Both kinds of
  // scrub end are the same type; the flag decides.
  EXPECT_TRUE(passes_modal(pi::EndScrub{true}));
  EXPECT_FALSE(passes_modal(pi::EndScrub{false}));
  EXPECT_FALSE(passes_modal(pi::TapTempo{}));
}

TEST_F(PerformDispatch, KeysAreLearntByTheirIntentsAction) {
  make();
  const auto& looks = add_looks({"Verse", "Chorus", "Bridge"});
  ASSERT_EQ(looks.size(), 3u);
  // nullopt marks an intent that no key can be learnt for. A look's pad follows from its place in
  // the list, counted from one: looks[1] is pad2, and an id not found in the list has no pad.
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


// The application takes its locale from the environment; a decimal comma
// there must not reach the numbers the views show.
TEST(PerformNumbers, ReadTheSameUnderADecimalCommaLocale) {
  ov_ui_testing::DecimalCommaLocale locale;
  const char* comma = locale.name();
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma is installed";
  // Proves that the locale took effect; otherwise the rows below could pass without ever having
  // met a comma.
  ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));
  // The texts are made while this table is filled, with the comma locale still in force. 65.25
  // seconds, for one, is a full minute and 5.250 more, hence 1:05.250.
  const struct {
    std::string shown;
    const char* expected;
  } cases[] = {
      {clock::tempo_text(128), "128.0"},
      {clock::sensitivity_text(1.5), "1.50\u00d7"},
      {clock::gap_text(0.15), "150 ms"},
      {take::take_time(65.25), "1:05.250"},
      {take::take_time(5.5), "0:05.500"},
  };
  locale.restore();
  for (const auto& c : cases) EXPECT_EQ(c.shown, c.expected) << comma;
}

}  // namespace
}  // namespace ov_views::shell::perform
