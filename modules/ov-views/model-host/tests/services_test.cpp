// Knob gestures and their sounds, control and recording feedback, the finish,
// the preview's window and surround, and the forwards after shut-down.
#include <QWidget>

#include "model_host_fixture.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/knob_motion.h"

namespace ov_views::model_host::testing {
namespace {

namespace intent = ov_model::intent;
using Kind = ov_ui::deck::KnobEvent::Kind;
using ov_prefs::Key;

// Starts each test with a model host already made and no sound setting stored, so the sound is on.
// The tests drive the host through knob events and direct calls, then compare what reached the
// fake engine host. Haptics and sounds are taken out as they are read, so each check covers the
// steps since the last one.
class ServicesTest : public ModelHostTest {
 protected:
  void SetUp() override {
    ModelHostTest::SetUp();
    make();
  }
  // Turns the bloom knob. The value matters for Change; the other kinds are sent with 0.
  void knob(Kind kind, double value = 0) { model_host->knob(param("bloom"), {kind, value}); }
  // Haptics and sounds since the last call.
  std::pair<std::vector<std::uint8_t>, std::vector<int>> feedback() {
    // Haptics come first and sounds second. Both lists are left empty for the next check.
    return {std::exchange(host->haptics, {}), std::exchange(host->sounds, {})};
  }
  using Feedback = std::pair<std::vector<std::uint8_t>, std::vector<int>>;
};

// The spacing is measured from the last tick that played, not from the last one asked for. The
// ticks at 0, 25 and 50 ms play; the one at 10 ms is too close to 0 and the one at 40 ms is 15 ms
// after 25. The tick at 50 ms plays although another was asked for 10 ms before it.
TEST_F(ServicesTest, TicksCloserThan22MillisecondsPlayOnce) {
  for (const double at : {0.0, 0.010, 0.025, 0.040, 0.050}) {
    clock->time = 100 + at;
    knob(Kind::Tick);
  }
  EXPECT_EQ(feedback(), Feedback({1, 1, 1}, {0, 0, 0}));
  // A control's steps share the spacing with the knobs.
  clock->time = 100.060;
  // Control 4 makes the same tick as a knob, and at 60 ms it falls 10 ms after the last one
  // played, so it is dropped.
  model_host->play_control_feedback(4);
  EXPECT_EQ(feedback(), Feedback({}, {}));
}

TEST_F(ServicesTest, AKnobChangesItsParameterAndAResetClicksOnlyWhenItMovedTheValue) {
  const auto at = ov_model::index(param("bloom"));
  const double look_value = model().values[at];
  // The parameter still has the look's value, so there is nothing to reset and no click.
  knob(Kind::Reset);
  EXPECT_EQ(feedback(), Feedback({}, {}));

  knob(Kind::Begin);
  knob(Kind::Change, look_value + 1);
  knob(Kind::End);
  EXPECT_EQ(model().values[at], look_value + 1);
  knob(Kind::Reset);
  EXPECT_EQ(model().values[at], look_value);
  EXPECT_EQ(feedback(), Feedback({0}, {2}));

  QWidget dialog;
  ASSERT_TRUE(model_host->claim_modal(&dialog, modal::Dialog{}));
  // Under a dialog the knob neither changes the value nor gives feedback, not even at its limit.
  knob(Kind::Change, look_value + 2);
  knob(Kind::Limit);
  EXPECT_EQ(model().values[at], look_value);
  EXPECT_EQ(feedback(), Feedback({}, {}));
}

// The setting is changed in the store behind the host's back, so the host has to read it again for
// each feedback. A text counts as on here, although the same kind of value refuses the host at
// creation.
TEST_F(ServicesTest, WithTheSoundOffOnlyTheHapticsRemain) {
  prefs->values.insert_or_assign(Key::soundEnabled, pv(false));
  knob(Kind::Limit);
  EXPECT_EQ(feedback(), Feedback({2}, {}));
  prefs->values.insert_or_assign(Key::soundEnabled, pv("unreadable"));
  knob(Kind::Limit);
  EXPECT_EQ(feedback(), Feedback({2}, {1}));
}

TEST_F(ServicesTest, AFailingSoundOutputIsToldOnceAndStaysSilent) {
  host->failures["play_pcm"] = {ov_host::HostErrorKind::Unavailable, "no sound server"};
  ::testing::internal::CaptureStderr();
  // Both the haptic and the sound are tried. The fake notes the sound before refusing it, which is
  // why one sound shows up in the check below.
  knob(Kind::Limit);
  // The output would work again from here on, yet the later sounds are not even tried: the first
  // failure turns them off for the run. The haptics go on.
  host->failures.erase("play_pcm");
  knob(Kind::Limit);
  model_host->recording_feedback(RecordingAction::Start);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "orvelune: feedback: the deck's sounds are off for this run: no sound output (no sound server)\n");
  EXPECT_EQ(feedback(), Feedback({2, 2, 2}, {1}));

  host->failures["haptic"] = {ov_host::HostErrorKind::InvalidArgument, "unknown pattern"};
  ::testing::internal::CaptureStderr();
  // With kNoSound just the haptic is asked for, so its error is the one line printed.
  model_host->play_feedback(9, kNoSound);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "orvelune: haptic: unknown pattern\n");
}

TEST_F(ServicesTest, ControlAndRecordingSoundsByWhatTheViewReports) {
  // Pairs a control code with the haptic and the sound it should give. Code 200 gets the same tick
  // as 4.
  const struct {
    std::uint8_t control;
    Feedback expected;
  } controls[] = {
      {2, {{0}, {2}}}, {0, {{2}, {2}}}, {1, {{2}, {3}}}, {3, {{2}, {3}}}, {4, {{1}, {0}}}, {200, {{1}, {0}}},
  };
  for (const auto& c : controls) {
    // Moves past the tick spacing; otherwise the tick of code 200 would be swallowed by that of
    // code 4 just before it.
    clock->advance(1);
    model_host->play_control_feedback(c.control);
    EXPECT_EQ(feedback(), c.expected) << int(c.control);
  }
  // These are played one after another with the clock standing still, so the tick spacing doesn't
  // apply to them. Finish has a sound but no haptic.
  const std::pair<RecordingAction, Feedback> recordings[] = {
      {RecordingAction::Start, {{2}, {4}}},
      {RecordingAction::Finish, {{}, {5}}},
      {RecordingAction::Failure, {{2}, {6}}},
  };
  for (const auto& [action, expected] : recordings) {
    model_host->recording_feedback(action);
    EXPECT_EQ(feedback(), expected) << int(action);
  }
}

TEST_F(ServicesTest, TheFinishIsStoredOnceAndAnnounced) {
  ASSERT_TRUE(model_host->set_finish("black"));
  EXPECT_EQ(prefs->values.at(Key::finish), pv("black"));
  EXPECT_EQ(taken_events(), std::vector<ModelEvent>{event::FinishChanged{}});

  const int writes = prefs->writes;
  // True means that the finish is as asked, even when nothing had to be written or announced.
  EXPECT_TRUE(*model_host->set_finish("black"));
  EXPECT_EQ(prefs->writes, writes);
  EXPECT_TRUE(taken_events().empty());

  QWidget dialog;
  ASSERT_TRUE(model_host->claim_modal(&dialog, modal::Dialog{}));
  taken_events();
  // Under a dialog the answer is false rather than an error, and the stored finish stays.
  EXPECT_FALSE(*model_host->set_finish("silver"));
  EXPECT_EQ(prefs->values.at(Key::finish), pv("black"));
  model_host->release_modal(&dialog);

  // A stored value of the wrong type is reported instead of being overwritten.
  prefs->values.insert_or_assign(Key::finish, pv(std::int64_t{1}));
  EXPECT_EQ(model_host->set_finish("silver").error().text(), "finish is not a String");
}

// The stored number holds the colour in its low 24 bits, one byte a channel, each divided by 255:
// 0x336699 gives 51, 102 and 153, so 0.2, 0.4 and 0.6. Higher bits are ignored, and a text or no
// value gives black.
TEST_F(ServicesTest, ThePictureOnlySurroundComesFromTheViewerBackground) {
  const ov_host::PlatformSurface view = ov_host::X11Window{7};
  const struct {
    const char* name;
    std::optional<ov_prefs::PrefValue> stored;
    Rgb expected;
  } cases[] = {
      {"a colour", pv(std::int64_t{0x336699}), {0.2, 0.4, 0.6}},
      {"high bits beyond the colour", pv(std::int64_t{0x7F000000 | 0x336699}), {0.2, 0.4, 0.6}},
      {"a text", pv("#336699"), {0, 0, 0}},
      {"nothing", std::nullopt, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    prefs->values.erase(Key::viewerBackgroundRGB);
    if (c.stored) prefs->values.insert_or_assign(Key::viewerBackgroundRGB, *c.stored);
    // Going back to the main window first makes the next call a real change of window, so the
    // surround is worked out again from this row's value.
    ASSERT_TRUE(model_host->attach_preview(false, view));
    ASSERT_TRUE(model_host->attach_preview(true, view));
    EXPECT_EQ(host->surrounds.back(), c.expected) << c.name;
  }
  // The first colour pushed was for the main window, which has a fixed surround that doesn't
  // depend on the preference.
  EXPECT_EQ(host->surrounds.front(), (Rgb{0.043, 0.034, 0.027}));
}

TEST_F(ServicesTest, ThePreviewMovesBetweenWindowsAndItsSurroundIsPushedOnlyWhenNew) {
  const ov_host::PlatformSurface view = ov_host::X11Window{7};
  ASSERT_TRUE(model_host->attach_preview(false, view));
  // Attaching to the window it is already in doesn't attach again but does make the preview
  // visible again, hence one attach and two visibility calls.
  ASSERT_TRUE(model_host->attach_preview(false, view));
  EXPECT_EQ(host->count("attach"), 1u);
  EXPECT_EQ(host->count("set_preview_visible"), 2u);
  EXPECT_EQ(model_host->preview_window(), PreviewWindow::Main);
  ASSERT_TRUE(model_host->update_preview_surround(false));
  ASSERT_TRUE(model_host->update_preview_surround(true));  // not where the preview is
  EXPECT_EQ(host->surrounds.size(), 1u);
  ASSERT_TRUE(model_host->set_preview_frame({0, 0, 64, 48, 2}));
  ASSERT_TRUE(model_host->set_preview_frame({0, 0, 64, 48, 2}));
  EXPECT_EQ(host->count("set_preview_frame"), 1u);

  ASSERT_TRUE(model_host->attach_preview(true, view));
  ASSERT_TRUE(model_host->attach_preview(false, view));
  EXPECT_EQ(host->count("move_to_window"), 2u);
  // Every attachment starts afresh: the same colour and frame go out again.
  EXPECT_EQ(host->surrounds.size(), 3u);
  EXPECT_EQ(host->surrounds[2], host->surrounds[0]);
  ASSERT_TRUE(model_host->set_preview_frame({0, 0, 64, 48, 2}));
  EXPECT_EQ(host->count("set_preview_frame"), 2u);

  // A refused colour is not remembered: the next call tries again.
  host->failures["set_surround_color"] = {ov_host::HostErrorKind::Internal, "no preview"};
  // The move itself goes through and the colour after it is refused, so the call fails although
  // the preview is now in the other window. That is why the update below applies to the picture
  // window.
  EXPECT_FALSE(model_host->attach_preview(true, view));
  host->failures.erase("set_surround_color");
  ASSERT_TRUE(model_host->update_preview_surround(true));
  EXPECT_EQ(host->surrounds.size(), 4u);
  EXPECT_EQ(model_host->preview_window(), PreviewWindow::PictureOnly);

  host->failures["move_to_window"] = {ov_host::HostErrorKind::NotFound, "gone"};
  EXPECT_EQ(model_host->attach_preview(false, view).error().message, "gone");
  // A refused move leaves the preview recorded where it was.
  EXPECT_EQ(model_host->preview_window(), PreviewWindow::PictureOnly);
}

TEST_F(ServicesTest, ADetachedPreviewIsAttachedNowhereAndStartsAfreshWhenAttachedAgain) {
  const ov_host::PlatformSurface view = ov_host::X11Window{7};
  ASSERT_TRUE(model_host->detach_preview());
  EXPECT_EQ(host->count("detach"), 0u) << "attached nowhere: nothing to take out";
  ASSERT_TRUE(model_host->attach_preview(false, view));
  ASSERT_TRUE(model_host->set_preview_frame({0, 0, 64, 48, 2}));
  host->failures["detach"] = {ov_host::HostErrorKind::Internal, "no view"};
  // When the engine refuses, the preview still counts as attached, so detaching can be tried
  // again.
  EXPECT_EQ(model_host->detach_preview().error().message, "no view");
  EXPECT_EQ(model_host->preview_window(), PreviewWindow::Main);
  host->failures.erase("detach");
  ASSERT_TRUE(model_host->detach_preview());
  EXPECT_EQ(model_host->preview_window(), PreviewWindow::None);
  ASSERT_TRUE(model_host->attach_preview(true, view));
  // After a detach there is no window to move from, so this is a full attach even though the other
  // window was used before.
  EXPECT_EQ(host->count("attach"), 2u) << "attached, not moved";
  ASSERT_TRUE(model_host->set_preview_frame({0, 0, 64, 48, 2}));
  EXPECT_EQ(host->count("set_preview_frame"), 2u) << "the frame goes out again";
}

TEST_F(ServicesTest, AfterShutDownThePreviewAndRenderRequestsAreRefusedAndTheirRepliesDropped) {
  model_host->shutdown();
  const ov_host::HostError refused{ov_host::HostErrorKind::Cancelled, "model host is shut down"};
  EXPECT_EQ(model_host->attach_preview(false, ov_host::X11Window{7}).error(), refused);
  EXPECT_EQ(model_host->set_preview_frame({}).error(), refused);

  // Tells whether a callback is still kept somewhere: each lambda below holds a share of it, so
  // once the test drops its own, the weak pointer expires if no lambda is left.
  auto reply = std::make_shared<int>(0);
  std::weak_ptr<int> watch = reply;
  bool answered = false;
  const ov_host::Values sets[1] = {};
  EXPECT_EQ(model_host->render_thumbnails(sets, 32, 24, [&answered, reply](auto) { answered = true; }).error(), refused);
  EXPECT_EQ(model_host->render_current_frame(sets, 32, 24, [&answered, reply](auto) { answered = true; }).error(),
            refused);
  EXPECT_EQ(model_host->pick_thumbnail_source([&answered, reply](auto) { answered = true; }).error(), refused);
  reply.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(answered);
  // The requests are turned away by the model host itself and don't get as far as the engine host.
  EXPECT_EQ(host->count("render_thumbnails") + host->count("pick_thumbnail_source"), 0u);
}

TEST_F(ServicesTest, TheBetaChoiceIsKeptAndAFailedWriteIsPrinted) {
  // The choice goes to the preference store, and a write that fails there is reported on the error
  // output.
  model_host->updater_set_beta_updates(true);
  EXPECT_EQ(prefs->values.at(Key::betaUpdates), pv(true));
  prefs->failure = "the disk is full";
  ::testing::internal::CaptureStderr();
  model_host->updater_set_beta_updates(false);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "orvelune: updates: the disk is full\n");
}

}  // namespace
}  // namespace ov_views::model_host::testing
