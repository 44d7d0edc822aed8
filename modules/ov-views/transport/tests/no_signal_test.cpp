/*
 * Checks the card shown when there is no picture: its snow, its blinking title, its redraw cycle
 * and the key sounds of the monitor. The Snow tests call pure functions of time and a frozen flag.
 * The fixture tests run a real card on a model host with a controlled clock, where painting starts
 * a timed task and the task asks for the next paint. Colour finish is global state, so a test that
 * changes it sets it back.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "model_host_fixture.h"
#include "ov_model/model/model.h"
#include "ov_ui/deck/lights.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/screenshot.h"
#include "ov_views/shell/monitor/key_feedback.h"
#include "ov_views/shell/monitor/no_signal.h"

namespace ov_views::shell::monitor::no_signal {
namespace {

using model_host::testing::ModelHostTest;

TEST(Snow, FrozenPatternIsFixed) {
  const auto dots = snow(0, true);
  ASSERT_EQ(dots.size(), kDots);
  // Neither 73 nor 137 shares a factor with 2600, so each index below 2600 gets its own x and its
  // own y. Dot 37 has x 2701 mod 2600, that is 101, over 2600.
  for (std::size_t i : {0u, 1u, 37u, 2599u}) {
    EXPECT_DOUBLE_EQ(dots[i].x, double((73 * i) % 2600) / 2600) << i;
    EXPECT_DOUBLE_EQ(dots[i].y, double((137 * i) % 2600) / 2600) << i;
    EXPECT_EQ(dots[i].width, double(i % 5 + 1)) << i;
    EXPECT_DOUBLE_EQ(dots[i].opacity, double(i % 14) / 100 + 0.03) << i;
  }
  // Time has no effect on a frozen pattern.
  EXPECT_EQ(snow(12.34, true), dots);
}

TEST(Snow, ChangesAtEachTwentiethOfASecond) {
  const auto first = snow(0, false);
  ASSERT_EQ(first.size(), kDots);
  // Exact values for the first dot; 4294967296 is 2 to the 32nd. Another generator, seed or order
  // of draws would change them.
  EXPECT_DOUBLE_EQ(first[0].x, 335903614.0 / 4294967296.0);
  EXPECT_DOUBLE_EQ(first[0].y, 436792849.0 / 4294967296.0);
  EXPECT_EQ(first[0].width, 2);
  EXPECT_DOUBLE_EQ(first[0].opacity, 0.11);
  // Time is cut into steps of 0.05 s: 0.049 is still in step 0 and 0.05 begins step 1, while 1.01
  // and 1.04 share step 20.
  EXPECT_EQ(snow(0.049, false), first);
  EXPECT_NE(snow(0.05, false), first);
  EXPECT_EQ(snow(1.01, false), snow(1.04, false));
  for (const Dot& dot : snow(7.3, false)) {
    EXPECT_TRUE(dot.x >= 0 && dot.x < 1 && dot.y >= 0 && dot.y < 1);
    EXPECT_TRUE(dot.width >= 1 && dot.width <= 5);
    EXPECT_TRUE(dot.opacity >= 0.03 && dot.opacity <= 0.16);
  }
}

TEST(Snow, TitleBlinksUnlessFrozen) {
  struct Case {
    double t;
    bool frozen, lit;
  } cases[] = {{0, false, true}, {0.62, false, true}, {0.63, false, false}, {1.24, false, false},
               {1.25, false, true}, {0.63, true, true}};
  // The title goes dark between 0.62 and 0.63 and is lit again by 1.25. Frozen, it stays lit even
  // at 0.63.
  for (const auto& c : cases) EXPECT_EQ(title_lit(c.t, c.frozen), c.lit) << c.t;
}

class NoSignalTest : public ModelHostTest {
 public:
  void SetUp() override {
    ov_ui_testing::kit();
    ModelHostTest::SetUp();
    make();
    // The card wants a shared pointer but the fixture keeps ownership, so the deleter does
    // nothing.
    shared = std::shared_ptr<model_host::ModelHost>(model_host.get(), [](model_host::ModelHost*) {});
  }
  void TearDown() override {
    // Dropped before the base class tears down, so the pointer never outlives the host it refers
    // to.
    shared.reset();
    ModelHostTest::TearDown();
  }
  std::unique_ptr<NoSignal> shown(bool frozen) {
    auto card = std::make_unique<NoSignal>(shared, frozen);
    card->resize(320, 180);
    ov_ui_testing::show_active(card.get());
    // Grabbing forces a paint, and the paint is what starts the animation task.
    ov_ui_testing::grab(card.get());
    return card;
  }
  QString title(NoSignal& card) {
    // The cast is unchecked: the child with this name must exist and be a VfdText.
    return static_cast<ov_ui::deck::lights::VfdText*>(card.findChild<QWidget*>("monitor/no-signal/title"))->props().text;
  }
  std::shared_ptr<model_host::ModelHost> shared;
};

TEST_F(NoSignalTest, AnimatesOnlyWithARunningClock) {
  auto frozen = shown(true);
  EXPECT_FALSE(frozen->animating());
  auto running = shown(false);
  EXPECT_TRUE(running->animating());
  // The task redraws the card, whose next paint starts the next one.
  run_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(running->animating());
  ov_ui_testing::grab(running.get());
  EXPECT_TRUE(running->animating());
}

TEST_F(NoSignalTest, TitleNamesAFault) {
  auto card = shown(true);
  EXPECT_EQ(title(*card), "NO SIGNAL");
  model().status.problem = "The camera stopped sending pictures.";
  // Writing to the model directly tells nobody. The zoom change is there to raise an event that
  // makes the card read the status again.
  model_host->dispatch_system(ov_model::intent::SetZoom{0.5, 0.5, 2});
  QApplication::processEvents();
  EXPECT_EQ(title(*card), "SIGNAL FAULT");
  for (auto finish : {ov_ui::deck::Finish::Silver, ov_ui::deck::Finish::Black}) {
    ov_ui::deck::Theme::set_finish(finish);
    ov_ui_testing::save_png(card.get(), ov_ui::deck::is_dark(finish) ? "no-signal-dark" : "no-signal-light");
  }
  ov_ui::deck::Theme::set_finish(ov_ui::deck::Finish::Silver);
}

TEST_F(NoSignalTest, MonitorKeysSoundUnlessADialogIsUp) {
  using ov_ui::deck::keys::KeyFeedback;
  struct Case {
    KeyFeedback report;
    std::uint8_t kind;
  } cases[] = {{KeyFeedback(0), 0}, {KeyFeedback(1), 1}, {KeyFeedback(2), 2}, {KeyFeedback(3), 4}};
  // The kinds do not simply follow the report numbers: 3 maps to 4.
  for (const auto& c : cases) EXPECT_EQ(feedback_kind(c.report), c.kind);

  const auto feedback = key_feedback(shared);
  const std::size_t before = host->sounds.size();
  feedback(KeyFeedback(2));
  // Stored now and checked at the end; the dialog part only needs the count to stay the same.
  const std::size_t heard = host->sounds.size() - before;
  QWidget dialog;
  ASSERT_TRUE(model_host->claim_modal(&dialog, model_host::modal::Dialog{}));
  feedback(KeyFeedback(2));
  EXPECT_EQ(host->sounds.size() - before, heard);
  // Given back while the dialog still exists, as it is destroyed at the end of this test.
  model_host->release_modal(&dialog);
  EXPECT_EQ(heard, 1u);
}

}  // namespace
}  // namespace ov_views::shell::monitor::no_signal
