/*
 * Drives QtPointerLock through a shown window and checks what its two callbacks report. The
 * fixture presses the button at an anchor, begins a lock and moves the cursor; the lock answers
 * with deltas and warps the cursor back to the anchor. A LockEnd tells why a lock stopped:
 * Released for the button, Ended for the guard or a newer lock, Interrupted for a lost window or
 * application. Moves wait in the event queue until processEvents runs, so a test decides whether a
 * warp arrives between two moves.
 */
#include <ov_platform/pointer_lock.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace ov_platform {
namespace {

// What a lock's callbacks reported, in order. The callbacks hold it by reference and a dropped
// guard can still report an end, so it is declared before the guard and outlives it.
struct Calls {
  std::vector<QPointF> moves;
  std::vector<Modifiers> modifiers;
  std::vector<LockEnd> ends;
};

// Asks Qt's override cursor, which is null while nothing overrides the widgets' own cursors; that
// counts as visible.
bool cursor_hidden() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor != nullptr && cursor->shape() == Qt::BlankCursor;
}

class PointerLockTest : public ::testing::Test {
 protected:
  static constexpr QPoint kStart{200, 150};

  void SetUp() override {
    window.setGeometry(100, 100, 400, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  // Qt keeps the button state for the whole application, so a button left down by a test would
  // still be down in the next one.
  void TearDown() override {
    if (pressed) release();
  }

  QWindow* handle() { return window.windowHandle(); }

  // The cursor's own move to the anchor is delivered before the press; left in the queue, it would
  // reach the lock begun afterwards.
  void press() {
    QCursor::setPos(window.mapToGlobal(kStart));
    QCoreApplication::processEvents();
    QTest::mousePress(handle(), Qt::LeftButton, {}, kStart);
    pressed = true;
  }
  // The pointer, back at the anchor after a warp, moves by `offset`. The
  // offscreen platform's cursor stands for the pointer: its moves and the
  // lock's warps queue up as a real server's would.
  void move_to(QPoint offset) { QCursor::setPos(window.mapToGlobal(kStart + offset)); }
  // Handles the move and the events it leads to before returning. Use move_to alone to let several
  // moves queue up ahead of the warp.
  void move_by(QPoint offset) {
    move_to(offset);
    QCoreApplication::processEvents();
  }
  void release() {
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, kStart);
    pressed = false;
  }

  LockGuard begin(Calls& calls, QWidget* on = nullptr, std::function<void()> on_move = nullptr) {
    return lock.begin(
        on != nullptr ? on : &window,
        [&calls, on_move](Delta delta, Modifiers modifiers) {
          calls.moves.emplace_back(delta.x, delta.y);
          calls.modifiers.push_back(modifiers);
          // Runs after the move is recorded, so a move whose callback ends the lock still counts.
          if (on_move) on_move();
        },
        [&calls](LockEnd end) { calls.ends.push_back(end); });
  }

  QWidget window;
  QtPointerLock lock;
  bool pressed = false;
};

TEST_F(PointerLockTest, DragsReportMovementAndTheWarpKeepsThePointerInPlace) {
  const bool compressed = QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents);
  // Switched on first, so that the checks below see the lock turn it off for the drag and restore
  // it, whatever value the application started with.
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, true);
  Calls calls;
  press();
  LockGuard guard = begin(calls);
  move_by({10, 5});
  EXPECT_TRUE(cursor_hidden());
  EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents));
  EXPECT_EQ(QCursor::pos(), window.mapToGlobal(kStart));
  move_by({3, -2});
  EXPECT_EQ(calls.moves, (std::vector<QPointF>{{10, 5}, {3, -2}}));

  release();
  EXPECT_EQ(calls.ends, std::vector{LockEnd::Released});
  EXPECT_FALSE(cursor_hidden());
  EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_CompressHighFrequencyEvents));
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, compressed);
  // The same gesture without a lock: neither the move nor the release may reach the old callbacks.
  QTest::mousePress(handle(), Qt::LeftButton, {}, kStart);
  move_by({7, 7});
  QTest::mouseRelease(handle(), Qt::LeftButton, {}, kStart);
  EXPECT_EQ(calls.moves.size(), 2u);
  EXPECT_EQ(calls.ends.size(), 1u);
}

// Moves already on their way when the pointer is warped happened where the
// pointer really was; only the warp's own move is not a movement.
TEST_F(PointerLockTest, MovesBeforeTheWarpArrivesCountFromWhereThePointerWas) {
  Calls calls;
  press();
  LockGuard guard = begin(calls);
  // Both moves are queued before any warp. The first counts from the anchor, (10, 5); the second
  // from there, (14 - 10, 8 - 5) = (4, 3). After the warp, (1, 1) counts from the anchor again.
  move_to({10, 5});
  move_to({14, 8});
  QCoreApplication::processEvents();
  move_by({1, 1});
  EXPECT_EQ(calls.moves, (std::vector<QPointF>{{10, 5}, {4, 3}, {1, 1}}));
}

TEST_F(PointerLockTest, AClickWithoutMovementIsReleasedAndNeverHidesTheCursor) {
  Calls calls;
  press();
  LockGuard guard = begin(calls);
  QCoreApplication::processEvents();
  // The button is down and the lock runs, but the cursor is hidden by the first movement, not by
  // begin.
  EXPECT_FALSE(cursor_hidden());
  release();
  EXPECT_EQ(calls.ends, std::vector{LockEnd::Released});
  EXPECT_TRUE(calls.moves.empty());
  EXPECT_FALSE(cursor_hidden());
}

TEST_F(PointerLockTest, ASecondLockEndsTheFirstBeforeItBegins) {
  Calls first;
  Calls second;
  press();
  LockGuard first_guard = begin(first);
  move_by({4, 0});
  LockGuard second_guard = lock.begin(
      &window,
      [&](Delta delta, Modifiers) { second.moves.emplace_back(delta.x, delta.y); },
      [&](LockEnd end) { second.ends.push_back(end); });
  // The first lock's end is reported inside the second begin, with no events processed in between.
  // The cursor is visible again because the second lock has not seen a movement yet.
  EXPECT_EQ(first.ends, std::vector{LockEnd::Ended});
  EXPECT_FALSE(cursor_hidden());
  EXPECT_TRUE(second.ends.empty());

  move_by({0, 6});
  release();
  EXPECT_EQ(first.moves, (std::vector<QPointF>{{4, 0}}));
  EXPECT_EQ(second.moves, (std::vector<QPointF>{{0, 6}}));
  EXPECT_EQ(second.ends, std::vector{LockEnd::Released});
  // The guard of a lock that was replaced may still be released; it reports no second end.
  first_guard.release();
  EXPECT_EQ(first.ends.size(), 1u);
}

TEST_F(PointerLockTest, TheGuardEndsALockOnceAndOnlyIfItIsStillRunning) {
  Calls released;
  press();
  {
    LockGuard guard = begin(released);
    release();
    // The button has already ended this lock, so neither this call nor the guard's destructor
    // reports another end.
    guard.release();
  }
  EXPECT_EQ(released.ends, std::vector{LockEnd::Released});

  Calls dropped;
  press();
  {
    LockGuard guard = begin(dropped);
    move_by({2, 2});
    EXPECT_TRUE(cursor_hidden());
  }
  EXPECT_EQ(dropped.ends, std::vector{LockEnd::Ended});
  EXPECT_FALSE(cursor_hidden());
  // The button is still down here; with the guard gone, its moves are no longer reported.
  move_by({5, 5});
  EXPECT_EQ(dropped.moves.size(), 1u);
}

// The guard sits in an optional that exists before the lock does, so the callback can destroy it
// in the middle of a move. The second move then finds no lock: one move, one end.
TEST_F(PointerLockTest, ACallbackMayEndItsOwnLock) {
  Calls calls;
  std::optional<LockGuard> guard;
  press();
  guard = begin(calls, &window, [&] { guard.reset(); });
  move_by({3, 0});
  move_by({3, 0});
  EXPECT_EQ(calls.moves.size(), 1u);
  EXPECT_EQ(calls.ends, std::vector{LockEnd::Ended});
  EXPECT_FALSE(cursor_hidden());
}

TEST_F(PointerLockTest, DragsCarryTheKeyboardModifiers) {
  Calls calls;
  press();
  LockGuard guard = begin(calls);
  // One pixel off the anchor, so that the event counts as a movement. It is built by hand to
  // choose its modifiers, which QCursor::setPos cannot do; Meta arrives as `platform`.
  const QPointF local(kStart + QPoint(1, 0));
  QMouseEvent drag(QEvent::MouseMove, local, window.mapToGlobal(local), Qt::NoButton, Qt::LeftButton,
                   Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier);
  QCoreApplication::sendEvent(handle(), &drag);
  ASSERT_EQ(calls.modifiers.size(), 1u);
  const Modifiers modifiers = calls.modifiers[0];
  EXPECT_TRUE(modifiers.control);
  EXPECT_TRUE(modifiers.shift);
  EXPECT_TRUE(modifiers.platform);
  EXPECT_FALSE(modifiers.alt);
  EXPECT_FALSE(modifiers.function);
}

TEST_F(PointerLockTest, WorksWithoutAWindow) {
  Calls calls;
  press();
  LockGuard guard = lock.begin(
      nullptr, [&](Delta delta, Modifiers) { calls.moves.emplace_back(delta.x, delta.y); },
      [&](LockEnd end) { calls.ends.push_back(end); });
  move_by({-6, 2});
  release();
  EXPECT_EQ(calls.moves, (std::vector<QPointF>{{-6, 2}}));
  EXPECT_EQ(calls.ends, std::vector{LockEnd::Released});
}

// One way to lose the pointer in mid-drag. The name becomes part of the test's name, so it has to
// be unique and free of spaces.
struct Interruption {
  const char* name;
  std::function<void(QWidget& window, QWidget& other)> happen;
};

class PointerLockInterruptionTest : public PointerLockTest, public ::testing::WithParamInterface<Interruption> {};

TEST_P(PointerLockInterruptionTest, EndsTheLockAndShowsTheCursor) {
  // Stays hidden unless the case shows it, so the other cases run with a single visible window.
  QWidget other;
  other.setGeometry(600, 100, 100, 100);
  Calls calls;
  press();
  LockGuard guard = begin(calls);
  move_by({5, 0});
  ASSERT_TRUE(cursor_hidden());
  GetParam().happen(window, other);
  EXPECT_EQ(calls.ends, std::vector{LockEnd::Interrupted});
  EXPECT_FALSE(cursor_hidden());
}

INSTANTIATE_TEST_SUITE_P(
    Platform, PointerLockInterruptionTest,
    ::testing::Values(Interruption{"AnotherWindowBecomesActive",
                                   [](QWidget&, QWidget& other) {
                                     other.show();
                                     other.activateWindow();
                                     // A failed ASSERT leaves just this lambda; the test body goes
                                     // on to its own checks.
                                     ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
                                   }},
                      Interruption{"TheApplicationBecomesInactive",
                                   [](QWidget&, QWidget&) {
                                     // Delivers the notification alone; the test window itself
                                     // stays active, so the end must come from the event.
                                     QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
                                     QCoreApplication::sendEvent(qApp, &inactive);
                                   }},
                      Interruption{"TheWindowCloses", [](QWidget& window, QWidget&) { window.close(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ov_platform
