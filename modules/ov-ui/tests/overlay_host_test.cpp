/*
 * Checks how an OverlayHost layers widgets over a window's content: which widget is found at a
 * point, who gets presses and wheel turns, and which key contexts apply. Each test starts from a
 * fresh window with one Content filling it and shows overlays through the window's host. Results
 * are mostly read by hit-testing, so geometry decides what is being proved.
 */
#include "ov_ui/overlay_host.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QWheelEvent>
#include <memory>
#include <string>
#include <vector>

#include "ov_ui/keys.h"
#include "ov_ui_testing/input.h"

namespace ov_ui {
namespace {

using namespace ov_ui_testing;

// Content that records the wheel and presses it gets.
class Content final : public QWidget {
 public:
  using QWidget::QWidget;
  std::vector<std::string> log;

 protected:
  void mousePressEvent(QMouseEvent*) override { log.push_back("press"); }
  void wheelEvent(QWheelEvent* event) override {
    log.push_back("wheel " + std::to_string(event->pixelDelta().y()));
    event->accept();
  }
};

// The members are initialised in declaration order, so the window exists before the content and
// the host that are made from it. All of that precedes the constructor body, which shows the
// window.
class Overlays : public ::testing::Test {
 protected:
  Overlays() {
    window->resize(400, 300);
    content->setGeometry(0, 0, 400, 300);
    set_key_context(content, "Orvelune");
    show_active(window.get());
  }
  // Made without a parent; the overlay enters the window's widget tree through show_overlay(),
  // after which at() can find it. The geometry is in window coordinates.
  QWidget* overlay(const char* name, QRect geometry) {
    auto* widget = new QLabel(name);
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
  }
  // childAt() passes over hidden widgets, so this tells what a real click at the point would hit.
  QWidget* at(QPoint point) const { return window->childAt(point); }

  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  Content* content = new Content(window.get());
  OverlayHost* host = OverlayHost::of(window.get());
};

TEST_F(Overlays, PrioritiesStackOverlaysAndShieldsCoverWhatIsBeneath) {
  EXPECT_TRUE(host->isHidden());
  int menu_outside_presses = 0;
  auto* menu = overlay("menu", {50, 50, 80, 60});
  auto* popover = overlay("popover", {40, 40, 200, 150});
  host->show_overlay(menu, 2, true, content, [&] { ++menu_outside_presses; });
  // Shown second but with the lower priority, so it goes beneath the menu. overlays() lists from
  // bottom to top.
  host->show_overlay(popover, 1, true, content);
  EXPECT_EQ(host->overlays(), (std::vector<QWidget*>{popover, menu}));
  EXPECT_EQ(at({60, 60}), menu);
  // The menu's shield covers the popover and the content.
  EXPECT_EQ(at({200, 150})->objectName(), kHoverShieldId);
  EXPECT_EQ(at({300, 250})->objectName(), kHoverShieldId);
  EXPECT_EQ(OverlayHost::of(content), host);

  // A child added to the window later stays below the overlays.
  auto* late = new QLabel("late", window.get());
  late->setGeometry(300, 250, 50, 20);
  late->show();
  EXPECT_EQ(at({310, 255})->objectName(), kHoverShieldId);

  // The point is outside both overlays. The press goes to the menu's callback alone and does not
  // reach the content.
  mouse_click(at({300, 250}), QPoint(1, 1));
  EXPECT_EQ(menu_outside_presses, 1);
  EXPECT_TRUE(content->log.empty());

  // Closing the menu takes its shield away; the popover's stays.
  menu->hide();
  EXPECT_EQ(host->overlays(), std::vector<QWidget*>{popover});
  EXPECT_EQ(at({60, 60}), popover);
  EXPECT_EQ(at({300, 250})->objectName(), kHoverShieldId);
  delete popover;
  collect_released();
  EXPECT_TRUE(host->overlays().empty());
  EXPECT_TRUE(host->isHidden());
  // The late label lies over the content and only the overlays covered it, so it is on top again.
  EXPECT_EQ(at({300, 250}), late);
}

TEST_F(Overlays, TheWheelPassesThroughTheShield) {
  host->show_overlay(overlay("menu", {50, 50, 80, 60}), 2, true, content);
  QWidget* shield = at({300, 250});
  ASSERT_EQ(shield->objectName(), kHoverShieldId);
  // The point is given in window coordinates and has to be mapped into the shield's own. The
  // content logs the pixel delta, hence -12 and not -120.
  wheel(shield, shield->mapFrom(window.get(), QPoint(300, 250)), Wheel{QPoint(0, -12), QPoint(0, -120)});
  EXPECT_EQ(content->log, std::vector<std::string>{"wheel -12"});
}

TEST_F(Overlays, AnUnshieldedOverlayLeavesTheRestOfTheWindowToTheContent) {
  auto* hint = overlay("hint", {10, 10, 50, 20});
  host->show_overlay(hint, 1, false, content);
  EXPECT_EQ(at({20, 15}), hint);
  EXPECT_EQ(at({200, 200}), content);
  // Moving the widget is enough, with no second call to the host.
  hint->move(100, 100);
  EXPECT_EQ(at({110, 110}), hint);
  EXPECT_EQ(at({20, 15}), content);
}

TEST_F(Overlays, AnOverlaysKeysRunThroughItsOpener) {
  auto* popover = overlay("popover", {40, 40, 200, 150});
  set_key_context(popover, "OvPopover");
  host->show_overlay(popover, 1, true, content);
  // The popover takes in the context of the opener passed to show_overlay(), outermost first, so
  // bindings for Orvelune still apply inside it.
  EXPECT_EQ(key_contexts(popover), (std::vector<std::string>{"Orvelune", "OvPopover"}));
}

}  // namespace
}  // namespace ov_ui
