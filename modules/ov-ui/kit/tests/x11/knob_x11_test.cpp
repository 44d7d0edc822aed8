// A knob on a real X server, turned by the pointer xdotool drives: the
// platform's own pointer lock and scroll phases, not the fakes.
#include <gtest/gtest.h>

#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <string>

#include "ov_platform/hint_panel.h"
#include "ov_platform/pointer_lock.h"
#include "ov_platform/scroll_phases.h"
#include "ov_ui/deck/knob.h"
#include "ov_ui/init.h"
#include "x_observer.h"

namespace ov_ui::deck {
namespace {

using ov_platform::test::process_until;
using ov_platform::test::xdotool;
using E = KnobEvent;

// The static's initialiser runs on the first call alone, so the tests of one process share a
// platform and a second SetUp does not call init again.
void install_platform() {
  static const bool installed = [] {
    init(UiPlatform{std::make_shared<ov_platform::QtPointerLock>(), std::make_shared<ov_platform::QtScrollPhases>(),
                    std::make_shared<ov_platform::QtHintPanel>()});
    return true;
  }();
  (void)installed;
}

// The page a knob sits on; it scrolls with the wheel events the knob leaves.
class Page final : public QWidget {
 public:
  int wheels = 0;

 protected:
  void wheelEvent(QWheelEvent* event) override {
    ++wheels;
    event->accept();
  }
};

// A continuous knob 0..1 at 0.5 whose owner takes every change and renders
// it again at the end of the update.
class X11KnobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ov_platform::test::have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/deps installs it)";
    ASSERT_TRUE(observer.connected());
    install_platform();
    page.setGeometry(200, 200, 400, 300);
    // The page owns the knob as its Qt parent, so nothing here deletes it.
    knob = new Knob(&page);
    props.id = "inspector/gain";
    props.value = 0.5;
    props.on_change = std::make_shared<KnobCallback>([this](const KnobEvent& event) {
      heard.push_back(event);
      // Only a Change writes the value back. The request then leads to knob->set(props), so
      // value_near reads what the owner has accepted.
      if (event.kind == E::Kind::Change) props.value = event.value;
      rerender.request();
    });
    knob->set(props);
    knob->move(171, 121);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    // Taken once the window is active, because a window manager may place it elsewhere than
    // setGeometry asked.
    centre = knob->mapToGlobal(knob->rect().center());
  }

  // Runs after a failed assertion too: a test that stops in mid-drag would otherwise leave the
  // button held down on the X server for the next one.
  void TearDown() override { xdotool("mouseup 1"); }

  bool heard_kind(E::Kind kind) const {
    return std::any_of(heard.begin(), heard.end(), [&](const KnobEvent& event) { return event.kind == kind; });
  }
  bool value_near(double value) const { return std::abs(props.value - value) < 1e-9; }
  std::string at(QPoint point) const { return std::to_string(point.x()) + " " + std::to_string(point.y()); }

  ov_platform::test::XObserver observer;
  Page page;
  Knob* knob = nullptr;
  Knob::Props props;
  KnobEvents heard;
  RenderRequest rerender{[this] { knob->set(props); }};
  QPoint centre;
};

TEST_F(X11KnobTest, ADragTurnsTheKnobWhileThePointerStaysHiddenInPlace) {
  ASSERT_TRUE(xdotool("mousemove " + at(centre)));
  // The X server works outside this process, so the press has to wait until the pointer is seen to
  // have arrived.
  ASSERT_TRUE(process_until([&] { return observer.pointer() == centre; }));
  ASSERT_TRUE(xdotool("mousedown 1"));
  ASSERT_TRUE(process_until([&] { return heard_kind(E::Kind::Begin); }));

  // Here 22 pixels are worth 0.1 of the 0..1 range: 0.5 + 22/220 gives 0.6, and the 22 pixels
  // upwards below add another 0.1.
  ASSERT_TRUE(xdotool("mousemove_relative -- 22 0"));
  ASSERT_TRUE(process_until([&] { return value_near(0.6); })) << props.value;
  EXPECT_TRUE(process_until([&] { return observer.cursor_hidden(); }));
  EXPECT_TRUE(process_until([&] { return observer.pointer() == centre; }));
  // Upwards turns as rightwards does.
  ASSERT_TRUE(xdotool("mousemove_relative -- 0 -22"));
  ASSERT_TRUE(process_until([&] { return value_near(0.7); })) << props.value;

  ASSERT_TRUE(xdotool("mouseup 1"));
  ASSERT_TRUE(process_until([&] { return heard_kind(E::Kind::End); }));
  // Begin has to come before every change and End after the last one, whatever came between.
  EXPECT_EQ(heard.front(), E::begin());
  EXPECT_EQ(heard.back(), E::end());
  EXPECT_TRUE(heard_kind(E::Kind::Tick));
  EXPECT_TRUE(process_until([&] { return !observer.cursor_hidden(); }));
  EXPECT_FALSE(observer.pointer_grabbed());
  EXPECT_FALSE(knob->state()->dragging);
}

TEST_F(X11KnobTest, TheWheelTurnsTheKnobOnlyOnceThePointerRestsOnIt) {
  // Passing over the knob while scrolling: the page scrolls.
  ASSERT_TRUE(xdotool("mousemove " + at(centre) + " click 4"));
  ASSERT_TRUE(process_until([&] { return page.wheels == 1; }))
      << heard.size() << " events, value " << props.value << ", pointer at " << at(observer.pointer());
  EXPECT_TRUE(heard.empty());

  // Nothing moves for 450 ms, which the knob has to take as the pointer resting on it; from here
  // the same notch turns it.
  QTest::qWait(450);
  // X reports a wheel notch up as button 4 and one down as button 5. Each is worth 0.02 here: 0.5
  // to 0.52 and back.
  ASSERT_TRUE(xdotool("click 4"));
  ASSERT_TRUE(process_until([&] { return value_near(0.52); })) << props.value;
  ASSERT_TRUE(xdotool("click 5"));
  ASSERT_TRUE(process_until([&] { return value_near(0.5); })) << props.value;
  // Still the one notch from before the rest: the knob kept both later ones to itself.
  EXPECT_EQ(page.wheels, 1);
}

}  // namespace
}  // namespace ov_ui::deck
