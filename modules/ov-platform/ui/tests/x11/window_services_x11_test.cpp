/*
 * Checks on a real X server that make_borderless removes a window's frame without replacing its
 * native window or moving the focus, and that the primary screen's height is reported. The fixture
 * shows an active window, and an XObserver reads the frame hint from outside Qt.
 */
#include <ov_platform/window_services.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "x_observer.h"

namespace ov_platform {
namespace {

// An active window whose second field has the focus.
class BorderlessTest : public ::testing::Test {
 protected:
  void show(Qt::WindowFlags flags) {
    window.setWindowFlags(flags);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.setGeometry(100, 100, 300, 200);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Not the first field: focus that was lost and handed out afresh could land there unnoticed.
    second->setFocus();
  }

  void expect_focus_kept() {
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    // The hint and the activation travel through the X server, so both are waited for.
    EXPECT_TRUE(test::process_until([&] { return observer.asks_for_no_frame(window.winId()); }));
    EXPECT_TRUE(test::process_until([&] { return QApplication::activeWindow() == &window; }));
    EXPECT_EQ(QApplication::focusWidget(), second);
  }

  test::XObserver observer;
  QWidget window;
  QLineEdit* first = new QLineEdit(&window);
  QLineEdit* second = new QLineEdit(&window);
};

TEST_F(BorderlessTest, AFramedWindowLosesItsFrameAndKeepsItsFocus) {
  show(Qt::Window);
  EXPECT_FALSE(observer.asks_for_no_frame(window.winId()));
  const WId native = window.winId();
  // Given a child widget, the call has to act on the window that contains it.
  make_borderless(second);
  // An unchanged id shows that the native window was kept, not recreated.
  EXPECT_EQ(window.winId(), native);
  expect_focus_kept();
}

TEST_F(BorderlessTest, ABorderlessWindowIsLeftAlone) {
  show(Qt::Window | Qt::FramelessWindowHint);
  const WId native = window.winId();
  make_borderless(&window);
  EXPECT_EQ(window.winId(), native);
  expect_focus_kept();
}

TEST(PrimaryScreenTest, HeightIsTheFirstScreens) {
  EXPECT_EQ(primary_screen_height(), 1080.0);
}

}  // namespace
}  // namespace ov_platform
