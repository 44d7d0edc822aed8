// Takes through the record key and the review: what a press starts, what the
// review says, and a take of knob moves replayed as the set.
#include <QAccessible>
#include <QApplication>
#include <gtest/gtest.h>

#include "perform_view_fixture.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/knob_motion.h"
#include "ov_ui/keys.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/spoken.h"
#include "ov_ui_testing/whole_texts.h"
#include "ov_views/perform/perform.h"
#include "ov_views/perform/take.h"

namespace ov_views::shell::perform::take {
namespace {

namespace pi = ov_model::perform_controller::intent;
using ov_schema::ParamId;
using ov_ui::deck::KnobEvent;

// Sets up media by writing the state of the model directly, and reads the keys through their
// accessible interface, as a screen reader would.
class TakeTest : public perform::testing::PerformViewTest {
 protected:
  // Makes the model look as if a ten-second movie at 30 frames a second were open, at time 0. Just
  // the path is set; no file is written here. Calling it again rewinds the transport.
  void movie(const std::string& path = "clip.mov") {
    const ov_host::TransportState transport{0, 10, 30, false, false};
    // The host and the model get the same transport, so the two agree on the time and length.
    host->transport = transport;
    model().media.kind = ov_host::MediaKind::Movie;
    model().media.duration = 10;
    model().media.frame_rate = 30;
    model().transport = transport;
    model().media_path = (folder / path).string();
  }
  // The child must exist: the result of findChild is used unchecked.
  QString name(QWidget& view, const char* id) {
    return QAccessible::queryAccessibleInterface(view.findChild<QWidget*>(id))->text(QAccessible::Name);
  }
  bool disabled(QWidget& view, const char* id) {
    return QAccessible::queryAccessibleInterface(view.findChild<QWidget*>(id))->state().disabled;
  }
};

// One look change is singular, 0 and 3 are plural. Times are minutes, seconds and milliseconds:
// 65.25 s gives 1:05.250. A take of control events alone never says that it replaces the set, even
// when the last argument is true.
TEST(TakeTexts, TitlesSpansAndTimes) {
  EXPECT_EQ(review_title(1, true), "RECORDED SET \u00b7 1 LOOK CHANGE");
  EXPECT_EQ(review_title(0, true), "RECORDED SET \u00b7 0 LOOK CHANGES");
  EXPECT_EQ(review_title(3, false), "CONTROL EVENTS \u00b7 3 LOOK CHANGES");
  EXPECT_EQ(span_line(0, 65.25, true, false), "0:00.000 \u2013 1:05.250 \u00b7 look changes and moves");
  EXPECT_EQ(span_line(0, 1, true, true), "0:00.000 \u2013 0:01.000 \u00b7 replaces the current set \u00b7 Undo restores it");
  EXPECT_EQ(span_line(0, 1, false, true), "0:00.000 \u2013 0:01.000 \u00b7 control events only");
  EXPECT_EQ(take_time(600.5), "10:00.500");
}

TEST_F(TakeTest, TheRecordKeyStartsAtOnceOnlyForAnEditableTake) {
  RecordControl control(shared);
  // A press that cannot start a take opens the options instead of doing nothing.
  control.press();  // no movie or song: the options say why
  ASSERT_EQ(control.view(), RecordControl::View::Options);
  EXPECT_FALSE(model().perform.recording);
  control.close();

  movie();
  // Each obstacle is set alone and then removed, so each check has a single cause. The last one
  // confirms that nothing else stands in the way.
  model().sources.live.live = true;  // a camera: control events only
  EXPECT_FALSE(editable_take(model()));
  model().sources.live.live = false;
  model().state.session.audio_source = "input";
  EXPECT_FALSE(editable_take(model()));
  model().state.session.audio_source = "off";
  ASSERT_TRUE(editable_take(model()));

  // The model was changed by hand, so the control is rendered before the press to take up the
  // movie.
  control.render();
  control.press();
  EXPECT_TRUE(model().perform.recording);
  // No popover opens when the take starts at once.
  EXPECT_FALSE(control.view());
  control.render();
  EXPECT_EQ(name(control, "perform/record-take"), "Stop");
  model().services.export_running = true;
  control.render();
  EXPECT_TRUE(disabled(control, "perform/record-take"));
}

TEST_F(TakeTest, StartingFromTheOptionsAsksBeforeReplacingAHeldTake) {
  RecordControl control(shared);
  control.press();
  // The take lives inside the perform document, so the document is created first. Both appear
  // after the options have opened, which leaves the question to start().
  model().state.session.perform_document.emplace();
  model().state.session.perform_document->take.emplace();
  control.start();
  EXPECT_EQ(control.view(), RecordControl::View::Replace);
  // Asking is not yet recording: the held take must still be there to keep if the user backs out.
  EXPECT_FALSE(model().perform.recording);
  control.close();
  EXPECT_FALSE(control.view());
}

TEST_F(TakeTest, ThePopoversSentencesWrapInsideItInEachView) {
  window = std::make_unique<QWidget>();
  window->resize(1100, 700);
  auto* control = new RecordControl(shared, window.get());
  control->move(40, 600);
  ov_ui_testing::show_active(window.get());
  // Arranging and opening are functions because the cases share one model and control, and each
  // changes them just before its own turn.
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::function<void()> open;
    const char* heading;  // what a screen reader hears it headed by
  };
  const Case cases[] = {
      {"capture scope, with the reason it cannot start", [] {}, [control] { control->press(); }, "Capture scope"},
      {"a live input, with the processed output", [this] { model().sources.live.live = true; },
       [control] { control->press(); }, "Capture scope"},
      {"replacing a held take",
       [this] {
         // Takes back the live input of the case before, since the model carries over from one
         // case to the next.
         model().sources.live.live = false;
         model().state.session.perform_document.emplace();
         model().state.session.perform_document->take.emplace();
       },
       [control] {
         control->press();
         control->start();
       },
       "Replace the previous recorded set?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    c.open();
    // Laying out wrapped text can post further events, so the queue is run several times before
    // anything is measured.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    QWidget* popover = nullptr;
    // More than one widget may carry this name, for instance one left from an earlier view, so
    // hidden and zero-width ones are passed over.
    for (QWidget* found : window->findChildren<QWidget*>("perform/record-options"))
      if (found->isVisible() && found->width() > 0) popover = found;
    ASSERT_NE(popover, nullptr);
    // The width is the same in every view, so longer sentences must wrap and add height instead.
    EXPECT_EQ(popover->width(), 328);
    EXPECT_EQ(ov_ui_testing::cut_texts(*popover), std::vector<std::string>{});
    const auto heard = ov_ui_testing::spoken(popover, {QAccessible::Heading});
    EXPECT_EQ(heard, (std::vector<ov_ui_testing::Spoken>{{QAccessible::Heading, c.heading}}));
    control->close();
    // Lets the closing finish, so that the next case does not find this popover.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
}

// Runs the whole path of a take: record, stop, hold for review, accept, then ask the resulting
// performance for the values at the recorded times.
TEST_F(TakeTest, ATakeOfKnobMovesReviewedAndUsedReplaysTheSameValues) {
  movie();
  RecordControl control(shared);
  RecordedReview review(shared);
  control.press();
  ASSERT_TRUE(model().perform.recording);

  const struct {
    double time, value;
  } moves[] = {{0.5, 0.2}, {1.0, 0.7}, {2.25, 0.4}, {3.0, 0.9}};
  for (const auto& m : moves) {
    // The knob calls carry no time, so the transport is moved first. Begin, change and end then
    // happen at the same instant, one complete gesture per move.
    model().transport->time = m.time;
    model_host->knob(ParamId::intensity, KnobEvent::begin());
    model_host->knob(ParamId::intensity, KnobEvent::change(m.value));
    model_host->knob(ParamId::intensity, KnobEvent::end());
  }
  model().transport->time = 4;
  // Stopped against another movie the take is held for review.
  model().media_path = (folder / "other.mov").string();
  control.render();
  control.press();
  ASSERT_FALSE(model().perform.recording);
  ASSERT_TRUE(model().state.session.perform_document->take);
  review.render();
  EXPECT_FALSE(review.isHidden());
  // The take belongs to the movie it was recorded against, so it cannot be used while another one
  // is open.
  EXPECT_TRUE(disabled(review, "perform/use-take"));

  movie();  // the recorded movie is back
  review.render();
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&review)->text(QAccessible::Name),
            "RECORDED SET \u00b7 0 LOOK CHANGES");
  // Asserted before the click, because a disabled key would ignore it and the failure would show
  // up later, further from its cause.
  ASSERT_FALSE(disabled(review, "perform/review-take"));
  ov_ui::click(review.findChild<QWidget*>("perform/review-take"), ov_ui::ClickSource::Enter);
  // Accepting moves the take out of the document and leaves a performance to replay.
  ASSERT_FALSE(model().state.session.perform_document->take);
  ASSERT_TRUE(model().performance);

  const auto& replay = *model().performance;
  for (const auto& m : moves) {
    // A fresh, zeroed bank for each time, so a value from the round before cannot pass for this
    // one.
    ov_model::Bank out{};
    replay.values_into(false, model().base_values, ov_model::MacroAmounts{}, 2, {}, *model().core, out, m.time,
                       m.time);
    // Compared exactly: at 0.5 s the intensity must be the recorded 0.2, neither smoothed nor
    // blended with the next move.
    EXPECT_EQ(out[ov_model::index(ParamId::intensity)], m.value) << m.time;
  }
  // With no take held any more, the review hides itself at its next render.
  review.render();
  EXPECT_TRUE(review.isHidden());
}

}  // namespace
}  // namespace ov_views::shell::perform::take
