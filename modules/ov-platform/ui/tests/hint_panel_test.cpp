/*
 * Drives the hint panel with real widgets and Qt events. The fixture activates a main window with
 * a focused line edit and configures a separate card as the panel. The tests then check the card's
 * flags, geometry and accessibility, that focus stays in the edit, and that is_visible() and
 * watching_input() change together on show, hide and input.
 */
#include <ov_platform/hint_panel.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace ov_platform {
namespace {

// A focused main window and a hint card configured as the panel.
class HintPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main.setGeometry(100, 80, 400, 300);
    auto* layout = new QVBoxLayout(&main);
    layout->addWidget(edit);
    main.show();
    main.activateWindow();
    // Later focus checks mean something only once the window is really active, so setup stops here
    // if it isn't.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    edit->setFocus();
    // Gives the card a real child and real text, which the accessibility test then expects not to
    // find.
    new QLabel("hint text", &card);
    panel.configure(&card);
  }

  QWidget main;
  // Owned by main through Qt's parent link, and declared after it because the initializer needs
  // main.
  QLineEdit* edit = new QLineEdit(&main);
  QWidget card;
  QtHintPanel panel;
};

TEST_F(HintPanelTest, IsAHiddenToolTipThatTakesNoInputAndIsHiddenFromAccessibility) {
  const Qt::WindowFlags flags = card.windowFlags();
  EXPECT_EQ(card.windowType(), Qt::ToolTip);
  EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
  EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
  EXPECT_FALSE(panel.is_visible());

  panel.show({300, 200, 120, 40});
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&card);
  ASSERT_NE(accessible, nullptr);
  EXPECT_TRUE(accessible->state().invisible);
  EXPECT_EQ(accessible->childCount(), 0);
  EXPECT_TRUE(accessible->text(QAccessible::Name).isEmpty());
}

TEST_F(HintPanelTest, ShowsWhereItIsToldWithoutTakingFocus) {
  panel.show({300, 200, 120, 40});
  EXPECT_TRUE(panel.is_visible());
  EXPECT_EQ(card.geometry(), QRect(300, 200, 120, 40));
  // Lets pending window events arrive first, so that a late change of focus would be noticed.
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), &main);
  EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST_F(HintPanelTest, ShowingTwiceWatchesOnceAndTheNextShowWatchesAgain) {
  panel.show({300, 200, 120, 40});
  panel.show({320, 210, 120, 40});
  EXPECT_EQ(card.geometry(), QRect(320, 210, 120, 40));
  EXPECT_TRUE(panel.watching_input());

  // Sent to the native window rather than to the edit, so the key takes the usual route and passes
  // the application filter on its way.
  QTest::keyClick(main.windowHandle(), Qt::Key_A);
  EXPECT_FALSE(panel.is_visible());
  EXPECT_FALSE(panel.watching_input());
  EXPECT_EQ(edit->text(), "a");  // the key went on to the field

  panel.show({300, 200, 120, 40});
  EXPECT_TRUE(panel.watching_input());
  QTest::keyClick(main.windowHandle(), Qt::Key_B);
  EXPECT_FALSE(panel.is_visible());
}

TEST_F(HintPanelTest, HidingStopsWatching) {
  panel.show({300, 200, 120, 40});
  panel.hide();
  EXPECT_FALSE(panel.is_visible());
  EXPECT_FALSE(panel.watching_input());
  // Hiding a hidden panel must be harmless.
  panel.hide();
  EXPECT_FALSE(panel.is_visible());
}

// One way of disturbing the shown panel; the name becomes the suffix of the test's name.
struct Input {
  const char* name;
  std::function<void(QWidget& main)> happen;
};

class HintPanelInputTest : public HintPanelTest, public ::testing::WithParamInterface<Input> {};

TEST_P(HintPanelInputTest, HidesTheShownPanel) {
  panel.show({300, 200, 120, 40});
  GetParam().happen(main);
  EXPECT_FALSE(panel.is_visible());
  EXPECT_FALSE(panel.watching_input());
}

void click(QWidget& main, Qt::MouseButton button) {
  // The point lies near the lower right corner of the 400 by 300 window, away from the panel's own
  // frame: a click anywhere in the application counts.
  QTest::mouseClick(main.windowHandle(), button, {}, QPoint(390, 290));
}

INSTANTIATE_TEST_SUITE_P(
    Anywhere, HintPanelInputTest,
    ::testing::Values(Input{"LeftClick", [](QWidget& main) { click(main, Qt::LeftButton); }},
                      Input{"RightClick", [](QWidget& main) { click(main, Qt::RightButton); }},
                      Input{"Key", [](QWidget& main) { QTest::keyClick(main.windowHandle(), Qt::Key_Escape); }},
                      Input{"Scroll",
                            [](QWidget& main) {
                              const QPointF at(10, 10);
                              // An angle delta of 120 is one wheel notch; the pixel delta stays
                              // empty, as with a plain mouse wheel.
                              QWheelEvent wheel(at, main.mapToGlobal(at), {}, {0, 120}, Qt::NoButton,
                                                Qt::NoModifier, Qt::NoScrollPhase, false);
                              QCoreApplication::sendEvent(main.windowHandle(), &wheel);
                            }},
                      Input{"ApplicationInactive",
                            [](QWidget&) {
                              // Sent straight to the application object, so the test needs no
                              // second program to take the focus.
                              QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
                              QCoreApplication::sendEvent(qApp, &inactive);
                            }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HintPanelUnconfigured, ShowsNothing) {
  QtHintPanel panel;
  // Without a configured host, show() returns before it installs the filter.
  panel.show({0, 0, 10, 10});
  EXPECT_FALSE(panel.is_visible());
  EXPECT_FALSE(panel.watching_input());
  panel.hide();
}

TEST_F(HintPanelTest, AnchorsARectangleOfAWindowOnItsScreen) {
  const auto anchored = panel.anchor_on_screen(&main, {10, 20, 30, 40});
  ASSERT_TRUE(anchored.has_value());
  // The window's corner at (100, 80) plus the rectangle's offset (10, 20) gives (110, 100); the
  // size passes through unchanged.
  EXPECT_EQ(anchored->first, (Rect{110, 100, 30, 40}));
  const QRect available = main.screen()->availableGeometry();
  // Expects the screen's available area to start at the primary screen's corner, with no panel or
  // dock at its top or left.
  EXPECT_EQ(anchored->second, (Rect{0, 0, float(available.width()), float(available.height())}));
  EXPECT_FALSE(panel.anchor_on_screen(nullptr, {10, 20, 30, 40}).has_value());
}

}  // namespace
}  // namespace ov_platform
