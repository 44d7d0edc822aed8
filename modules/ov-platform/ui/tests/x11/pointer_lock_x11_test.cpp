#include <ov_platform/pointer_lock.h>

#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "x_observer.h"

namespace ov_platform {
namespace {

using test::process_until;
using test::xdotool;

// Begins a pointer lock when it is pressed, as a knob does.
class Pad final : public QWidget {
 public:
  std::optional<LockGuard> guard;
  QPointF moved;
  std::vector<LockEnd> ends;
  bool pressed = false;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    pressed = true;
    guard = lock_.begin(
        this, [this](Delta delta, Modifiers) { moved += QPointF(delta.x, delta.y); },
        [this](LockEnd end) { ends.push_back(end); });
  }

 private:
  QtPointerLock lock_;
};

// The pad fills (200, 200)–(600, 500) of the screen; the pointer starts at
// its middle.
class X11PointerLockTest : public ::testing::Test {
 protected:
  static constexpr QPoint kStart{400, 350};

  void SetUp() override {
    if (!test::have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/deps installs it)";
    ASSERT_TRUE(observer.connected());
    pad.setGeometry(200, 200, 400, 300);
    pad.show();
    pad.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pad));
    // Not --sync: it waits for a move that never comes when the pointer is
    // already there.
    ASSERT_TRUE(xdotool("mousemove 400 350"));
    ASSERT_TRUE(process_until([&] { return observer.pointer() == kStart; }));
  }

  void TearDown() override { xdotool("mouseup 1"); }

  void press() {
    ASSERT_TRUE(xdotool("mousedown 1"));
    ASSERT_TRUE(process_until([&] { return pad.pressed; }));
  }

  void drag(const std::string& moves, QPointF expected) {
    ASSERT_TRUE(xdotool(moves));
    ASSERT_TRUE(process_until([&] { return pad.moved == expected; }))
        << "moved " << pad.moved.x() << ", " << pad.moved.y();
  }

  test::XObserver observer;
  Pad pad;
};

TEST_F(X11PointerLockTest, DragsAreMeasuredWhileTheCursorIsHiddenAndHeldInPlace) {
  press();
  EXPECT_FALSE(observer.cursor_hidden());
  drag("mousemove_relative -- 15 10", {15, 10});
  EXPECT_TRUE(process_until([&] { return observer.cursor_hidden(); }));
  EXPECT_TRUE(process_until([&] { return observer.pointer() == kStart; }));
  drag("mousemove_relative -- -40 25", {-25, 35});

  ASSERT_TRUE(xdotool("mouseup 1"));
  ASSERT_TRUE(process_until([&] { return !pad.ends.empty(); }));
  EXPECT_EQ(pad.ends, std::vector{LockEnd::Released});
  EXPECT_TRUE(process_until([&] { return !observer.cursor_hidden(); }));
  EXPECT_FALSE(observer.pointer_grabbed());
}

// Quick moves overtake the warp; none is lost or counted twice.
TEST_F(X11PointerLockTest, AQuickDragAddsUpToTheHandsMovement) {
  press();
  std::string moves;
  for (int i = 0; i < 20; ++i) moves += "mousemove_relative -- 6 -3 ";
  drag(moves, {120, -60});
  // The warp back comes last; a move after it shows it was not counted.
  ASSERT_TRUE(process_until([&] { return observer.pointer() == kStart; }));
  drag("mousemove_relative -- 1 1", {121, -59});
}

TEST_F(X11PointerLockTest, AClickWithoutMovementLeavesTheCursorAlone) {
  press();
  ASSERT_TRUE(xdotool("mouseup 1"));
  ASSERT_TRUE(process_until([&] { return !pad.ends.empty(); }));
  EXPECT_EQ(pad.ends, std::vector{LockEnd::Released});
  EXPECT_FALSE(observer.cursor_hidden());
  EXPECT_FALSE(observer.pointer_grabbed());
}

struct Ending {
  const char* name;
  void (*happen)(Pad& pad, test::XObserver& observer);
  LockEnd expected;
};

class X11LockEndingTest : public X11PointerLockTest, public ::testing::WithParamInterface<Ending> {};

// However a drag ends, the cursor comes back and the pointer is free once
// the button is up.
TEST_P(X11LockEndingTest, GivesThePointerBack) {
  press();
  drag("mousemove_relative -- 10 0", {10, 0});
  GetParam().happen(pad, observer);
  ASSERT_TRUE(process_until([&] { return !pad.ends.empty(); }));
  EXPECT_EQ(pad.ends, std::vector{GetParam().expected});
  EXPECT_TRUE(process_until([&] { return !observer.cursor_hidden(); }));
  ASSERT_TRUE(xdotool("mouseup 1"));
  QCoreApplication::processEvents();
  EXPECT_FALSE(observer.pointer_grabbed());
  EXPECT_EQ(pad.ends.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, X11LockEndingTest,
    ::testing::Values(
        Ending{"GuardReleased", [](Pad& pad, test::XObserver&) { pad.guard.reset(); }, LockEnd::Ended},
        Ending{"AnotherApplicationTakesTheFocus",
               [](Pad&, test::XObserver& observer) { observer.focus_foreign_window(); }, LockEnd::Interrupted}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ov_platform
