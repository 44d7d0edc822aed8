// The transport strip over a real model host and model on the offscreen
// platform: what each key and the scrub gesture ask of the engine host.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QVBoxLayout>

#include "model_host_fixture.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/paints.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/shell/deck_layout.h"
#include "ov_views/shell/monitor/transport.h"
#include "ov_views/shell/monitor/transport_deck.h"

namespace ov_views::shell::monitor::transport {
namespace {

using model_host::testing::ModelHostTest;

// What assistive technology reads of a widget.
std::string accessible(QWidget* widget, QAccessible::Text text) {
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
  return node ? node->text(text).toStdString() : std::string();
}

// Holds a window with the deck in it, over a fake host that records calls and seeks. Tests change
// the state of host or model, act on widgets found by object name, call settle, and then read the
// host's records, the model or the widgets.
class TransportViewTest : public ModelHostTest {
 public:
  void SetUp() override {
    ov_ui_testing::kit();
    ModelHostTest::SetUp();
    make();
    // The deck takes a shared pointer while the fixture's own pointer keeps ownership, so the
    // deleter does nothing. This pointer does not keep the host alive, which is why TearDown drops
    // window and shared before the base goes on.
    shared = std::shared_ptr<model_host::ModelHost>(model_host.get(), [](model_host::ModelHost*) {});
    movie = ov_host::TransportState{30, 120, 25, false, false};
    // Model and host get the same state, because the strip shows the host's answer or, while a
    // seek is under way, the model's snapshot.
    model().transport = movie;
    host->transport = movie;
    window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    deck = new TransportDeck(shared, window.get());
    column->addWidget(deck);
    window->resize(640, 40);
    ov_ui_testing::show_active(window.get());
    settle();
  }
  void TearDown() override {
    window.reset();
    shared.reset();
    ModelHostTest::TearDown();
  }

  // Handles waiting events, lets the fake scheduler run what is due without moving time on, then
  // handles the events which that work posted.
  void settle() {
    QApplication::processEvents();
    run_for(std::chrono::milliseconds(0));
    QApplication::processEvents();
  }
  QWidget* find(const char* id) const { return window->findChild<QWidget*>(id); }
  QWidget* bar() const { return find("transport/scrub"); }
  // A point on the bar a fraction of its width in.
  QPoint on_bar(double fraction) const { return QPoint(int(bar()->width() * fraction), bar()->height() / 2); }
  // A missing key ends this helper with a recorded failure, but the calling test runs on.
  void click(const char* id) {
    QWidget* key = find(id);
    ASSERT_NE(key, nullptr) << id;
    ov_ui_testing::mouse_click(key, key->rect().center());
    settle();
  }
  bool scrub_open() { return model().perform.scrub.has_value(); }

  std::shared_ptr<model_host::ModelHost> shared;
  ov_host::TransportState movie;
  std::unique_ptr<QWidget> window;
  TransportDeck* deck = nullptr;
};

TEST_F(TransportViewTest, EachKeyAsksTheHostForItsMove) {
  struct Case {
    const char* key;
    const char* call;
  } cases[] = {
      {"transport/start", "seek"},
      {"transport/previous", "step_frames"},
      {"transport/play", "play"},
      {"transport/next", "step_frames"},
  };
  for (const auto& c : cases) {
    // Counting from the present size leaves the calls of earlier cases out; other calls beside the
    // expected one are allowed.
    const std::size_t from = host->calls.size();
    click(c.key);
    const auto calls = host->calls_since(from);
    EXPECT_NE(std::find(calls.begin(), calls.end(), c.call), calls.end()) << c.key;
  }
  EXPECT_EQ(host->seeks.back(), 0);
}

// Paused on the first frame there is nothing to step back or go back to:
// those keys say they are unavailable there and ask nothing; playing, they
// still act.
TEST_F(TransportViewTest, TheKeysBackAreUnavailableOnlyWhilePausedOnTheFirstFrame) {
  // The limit is one frame at 25 a second, 0.04 s: 0.039 * 25 is 0.975, still frame 0, while 0.04
  // reaches frame 1.
  struct Case {
    double time;
    bool playing;
    bool unavailable;
  } cases[] = {
      {0, false, true},
      {0.039, false, true},  // still the first frame at 25 a second
      {0.04, false, false},
      {0, true, false},
      {30, false, false},
  };
  const struct {
    const char* key;
    const char* call;
  } keys[] = {{"transport/previous", "step_frames"}, {"transport/start", "seek"}};
  for (const auto& k : keys) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << k.key << " " << c.time << (c.playing ? " playing" : " paused"));
      ov_host::TransportState state = movie;
      state.time = c.time;
      state.playing = c.playing;
      model().transport = state;
      host->transport = state;
      // A fresh deck is built after the state is written, so it starts from that state and nothing
      // carries over from the last case. Deleting the old one also takes it out of the window's
      // layout.
      delete deck;
      deck = new TransportDeck(shared, window.get());
      window->layout()->addWidget(deck);
      settle();
      QWidget* key = find(k.key);
      ASSERT_NE(key, nullptr);
      EXPECT_EQ(bool(QAccessible::queryAccessibleInterface(key)->state().disabled), c.unavailable);
      const std::size_t from = host->calls.size();
      click(k.key);
      const auto calls = host->calls_since(from);
      // Holds both ways: an available key must make the call and an unavailable one must not.
      EXPECT_EQ(std::find(calls.begin(), calls.end(), k.call) != calls.end(), !c.unavailable);
    }
  }
}

TEST_F(TransportViewTest, LoopKeySwitchesTheWholeMovieLoopAndLightsWithIt) {
  const bool before = model().state.session.looping;
  // Two presses, so both texts are seen whatever the starting value, and the loop ends as it
  // began.
  for (bool expected : {!before, before}) {
    click("transport/loop");
    EXPECT_EQ(model().state.session.looping, expected);
    EXPECT_EQ(accessible(find("transport/loop"), QAccessible::Value), expected ? "On" : "Off");
    EXPECT_EQ(accessible(find("transport/loop"), QAccessible::Description), "Loop Whole Movie (L)");
  }
}

TEST_F(TransportViewTest, KeysAreDroppedUnderADialog) {
  // The dialog itself is not shown; its address is what claims and releases the modal state.
  QWidget dialog;
  const bool looping = model().state.session.looping;
  ASSERT_TRUE(model_host->claim_modal(&dialog, model_host::modal::Dialog{}));
  const std::size_t from = host->calls.size();
  click("transport/play");
  click("transport/loop");
  EXPECT_TRUE(host->calls_since(from).empty());
  EXPECT_EQ(model().state.session.looping, looping);
  model_host->release_modal(&dialog);
}

TEST_F(TransportViewTest, ScrubSeeksUnderThePointerUntilItEnds) {
  // Every way a scrub ends closes the model's scrub once.
  struct Ending {
    const char* name;
    std::function<void(TransportViewTest&)> end;
  } endings[] = {
      {"release on the bar", [](TransportViewTest& t) { ov_ui_testing::mouse_release(t.bar(), t.on_bar(0.5)); }},
      {"release outside", [](TransportViewTest& t) { ov_ui_testing::mouse_release(t.bar(), QPoint(-300, 90)); }},
      {"move without the button", [](TransportViewTest& t) { ov_ui_testing::mouse_move(t.bar(), t.on_bar(0.6)); }},
      {"window deactivated",
       [](TransportViewTest& t) {
         QEvent deactivate(QEvent::WindowDeactivate);
         QApplication::sendEvent(t.window.get(), &deactivate);
       }},
      {"deck settles", [](TransportViewTest& t) { t.deck->finish_interactions(); }},
  };
  for (const auto& ending : endings) {
    host->seeks.clear();
    ov_ui_testing::mouse_press(bar(), on_bar(0.25));
    settle();
    EXPECT_TRUE(deck->clock_readouts().scrubbing()) << ending.name;
    EXPECT_TRUE(scrub_open()) << ending.name;
    // The button has to be passed here, since a move without it is one of the endings above.
    ov_ui_testing::mouse_move(bar(), on_bar(0.5), Qt::LeftButton);
    settle();
    // One seek for the press and one for the move; the count is asserted because the next lines
    // index into the list. A quarter of 120 s is 30 and half is 60. The tolerance of 1 s takes up
    // the whole-pixel rounding in on_bar: on a bar 400 px wide, one pixel is 0.3 s.
    ASSERT_EQ(host->seeks.size(), 2u) << ending.name;
    EXPECT_NEAR(host->seeks[0], 30, 1) << ending.name;
    EXPECT_NEAR(host->seeks[1], 60, 1) << ending.name;
    ending.end(*this);
    settle();
    EXPECT_FALSE(deck->clock_readouts().scrubbing()) << ending.name;
    EXPECT_FALSE(scrub_open()) << ending.name;
  }
}

TEST_F(TransportViewTest, ReleasingTheViewMidScrubEndsIt) {
  ov_ui_testing::mouse_press(bar(), on_bar(0.25));
  settle();
  ASSERT_TRUE(scrub_open());
  // Deleting a child widget takes it from its parent, so the window does not delete it again in
  // TearDown. The deck pointer must not be used after this.
  delete deck;
  settle();
  EXPECT_FALSE(scrub_open());
}

TEST_F(TransportViewTest, ScrubOfAMovieWithoutDurationSeeksToTheStart) {
  movie.duration = 0;
  model().transport = movie;
  host->transport = movie;
  // Makes the strip take up the new duration before the press. The seeks are cleared after it, so
  // the one counted below is the press's own.
  model_host->dispatch_system(ov_model::intent::Transport{ov_model::intent::transport::GoToStart{}});
  settle();
  host->seeks.clear();
  ov_ui_testing::mouse_press(bar(), on_bar(0.75));
  settle();
  ASSERT_EQ(host->seeks.size(), 1u);
  EXPECT_EQ(host->seeks[0], 0);
  // Ends the scrub that the press opened, since no release was sent.
  deck->finish_interactions();
}

TEST_F(TransportViewTest, ABarNeverPaintedDoesNotSeek) {
  // Outside any shown window the bar never paints, so it has no bounds.
  ClockReadouts readouts(shared);
  host->seeks.clear();
  // Without bounds the pointer position cannot become a time, so nothing is sought; the scrub
  // still opens and has to be ended.
  readouts.begin_scrub(40);
  EXPECT_TRUE(host->seeks.empty());
  EXPECT_TRUE(scrub_open());
  readouts.end_scrub();
  EXPECT_FALSE(scrub_open());
}

TEST_F(TransportViewTest, ReadoutsDropOutAsTheStripNarrows) {
  auto& readouts = deck->clock_readouts();
  struct Case {
    int width;
    bool time, duration;
  } cases[] = {{900, true, true}, {260, true, false}, {180, true, false}, {166, true, false}, {165, false, false},
               {120, false, false}};
  for (const auto& c : cases) {
    // The width is set on the readouts, not on the window, so the limits are met to the pixel: the
    // time goes between 166 and 165. The end clock needs its own width plus 218, so at 260 it
    // would have to fit in 42 px.
    readouts.setFixedWidth(c.width);
    settle();
    EXPECT_EQ(find("transport/time")->isVisible(), c.time) << c.width;
    EXPECT_EQ(find("transport/duration")->isVisible(), c.duration) << c.width;
  }
}

// The deck leaves its centre column at least this wide whatever the side
// columns ask for: there the strip keeps every readout, the end clock too,
// for a movie of any length up to a hundred hours.
TEST_F(TransportViewTest, TheCentreColumnsLeastWidthKeepsEveryReadout) {
  // Measured in the deck's own faces.
  const auto fonts = ov_ui::deck::register_fonts();
  ASSERT_TRUE(fonts.ok()) << fonts.error();
  window->resize(int(kCentreReserve), 40);
  // The longest is half a second past 99:59:59, just short of the hour count taking a third digit
  // and widening the clock.
  for (const double duration : {20.0, 3599.0, 99 * 3600.0 + 3599.5}) {
    SCOPED_TRACE(duration);
    host->transport = ov_host::TransportState{1, duration, 25, false, false};
    const bool looping = model().state.session.looping;
    // The loop is flipped just to make the readouts render with the host's new state.
    model_host->dispatch_system(ov_model::intent::Transport{ov_model::intent::transport::SetLoop{!looping}});
    settle();
    EXPECT_TRUE(find("transport/time")->isVisible());
    EXPECT_TRUE(find("transport/duration")->isVisible());
    const QWidget* bar = find("transport/scrub");
    // The bar's right end in window coordinates; beyond the window's width it would be cut off.
    EXPECT_LE(bar->mapTo(window.get(), QPoint(bar->width(), 0)).x(), window->width());
  }
}

TEST_F(TransportViewTest, ShowsTheHostsTimeAndDuration) {
  host->transport = ov_host::TransportState{65.5, 120, 25, false, false};
  // Any change of the transport redraws the readouts.
  const bool looping = model().state.session.looping;
  model_host->dispatch_system(ov_model::intent::Transport{ov_model::intent::transport::SetLoop{!looping}});
  settle();
  // Half a second at 25 frames is 12.5, and the frame field drops the fraction.
  EXPECT_EQ(accessible(find("transport/time"), QAccessible::Name), "00:01:05:12");
  EXPECT_EQ(accessible(find("transport/duration"), QAccessible::Name), "00:02:00:00");
  for (auto finish : {ov_ui::deck::Finish::Silver, ov_ui::deck::Finish::Black}) {
    const bool dark = ov_ui::deck::is_dark(finish);
    ov_ui::deck::Theme::set_finish(finish);
    ASSERT_TRUE(model_host->set_finish(dark ? "black" : "silver"));
    // The deck's plate behind the strip.
    QPalette plate = window->palette();
    plate.setColor(QPalette::Window, dark ? QColor(0x1C, 0x1C, 0x1E) : QColor(0xC8, 0xC7, 0xC3));
    window->setPalette(plate);
    settle();
    ov_ui_testing::save_png(window.get(), dark ? "transport-dark" : "transport-light");
  }
  // The finish is set through a static call and outlives this test, so it is put back for those
  // that follow.
  ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Silver);
}

// While a movie plays the readouts render sixty times a second: a playhead
// that moved paints only the stretch it crossed, a new duration the bar.
TEST_F(TransportViewTest, AMovingPlayheadPaintsOnlyTheStretchItCrossed) {
  auto* marker = new QWidget(window.get());
  marker->setGeometry(0, 0, 2, 2);
  marker->show();
  ov_ui_testing::PaintWatch paints(marker);
  paints.watch(bar());
  // Gives the region of the bar painted while the host moves to this time and duration. The loop
  // flips in each call, so the transport changes even when time and duration stay the same.
  const auto painted = [&](double time, double duration) {
    return paints.painted_after(bar(), [&] {
      host->transport = ov_host::TransportState{time, duration, 25, false, false};
      const bool looping = model().state.session.looping;
      model_host->dispatch_system(ov_model::intent::Transport{ov_model::intent::transport::SetLoop{!looping}});
      settle();
    });
  };
  const QRect whole = bar()->rect();
  EXPECT_EQ(painted(30, 100).boundingRect(), whole) << "a new duration";
  // From 30 to 31 of 100 the playhead crosses one hundredth of the bar; an eighth leaves room for
  // its own width and for rounding. The point checked, 0.305, is the middle of that stretch.
  const QRect moved = painted(31, 100).boundingRect();
  EXPECT_FALSE(moved.isEmpty());
  EXPECT_LT(moved.width(), whole.width() / 8);
  EXPECT_TRUE(moved.contains(QPoint(int(0.305 * whole.width()), whole.height() / 2)));
  EXPECT_TRUE(painted(31, 100).isEmpty()) << "nothing moved";
}

}  // namespace
}  // namespace ov_views::shell::monitor::transport
