/*
 * Checks who holds the keyboard focus, and who hears the mouse, while something modal lies over
 * the deck. SheetFocus is driven by sync calls with the number of the sheet shown: the first sheet
 * takes the focus from the deck, and kNoSheet gives it back. The other tests cover a layer that
 * swallows mouse input above its parent and the Tab ring of the save dialog.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <QMouseEvent>
#include <QWheelEvent>

#include "ov_ui/keys.h"
#include "ov_ui/update.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_views/shell/files/modal_layer.h"
#include "ov_views/shell/sheet/sheet_focus.h"

namespace ov_views::shell {
namespace {

using sheet::kNoSheet;

// A widget added to a parent that is already visible stays hidden until show() is called, and a
// hidden one is no stop for Tab. The tests that add one late must show it first.
QWidget* focusable(QWidget* parent, const char* id) {
  auto* widget = new QWidget(parent);
  widget->setObjectName(id);
  widget->setFocusPolicy(Qt::StrongFocus);
  widget->resize(20, 20);
  return widget;
}

// A window holding the deck, with a text field, and the sheet container
// over it.
class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ov_ui_testing::kit();
    window.resize(400, 300);
    deck = new QWidget(&window);
    deck->setObjectName("deck");
    deck->setFocusPolicy(Qt::ClickFocus);
    field = focusable(deck, "library/search");
    container = new QWidget(deck);
    container->setObjectName("sheet");
    container->setFocusPolicy(Qt::ClickFocus);
    listeners = sheet::focus_listeners(container);
    ov_ui_testing::show_active(&window);
  }
  // One render of the deck presenting `shown`.
  void render(std::uint8_t shown) { ov_ui::update([&] { focus.sync(shown, deck, &window); }); }
  QWidget* focused() const { return window.focusWidget(); }

  QWidget window;
  QWidget* deck;
  QWidget* field;
  QWidget* container;
  // Starts without a container because that widget is made only in SetUp; a test assigns a real
  // SheetFocus before its first render.
  sheet::SheetFocus focus{nullptr};
  std::vector<ov_ui::Subscription> listeners;
};

TEST_F(SheetTest, ASheetTakesTheFocusAndGivesItBack) {
  focus = sheet::SheetFocus(container);
  field->setFocus();
  render(1);
  EXPECT_EQ(focused(), container);
  render(1);
  EXPECT_EQ(focused(), container);
  // At this point the container has the focus. Remembering the focused element again would record
  // the container and lose the field, which must come back at the end.
  render(2);  // replaced without an idle render between
  EXPECT_EQ(focus.current(), 2);
  render(kNoSheet);
  EXPECT_EQ(focused(), field) << "the element focused before the first sheet";
}

TEST_F(SheetTest, WithNothingFocusedOrTheElementGoneTheDeckTakesTheFocus) {
  focus = sheet::SheetFocus(container);
  if (QWidget* held = window.focusWidget()) held->clearFocus();
  render(1);
  // Calls sync directly instead of render(), so that the focus can be checked before the update
  // ends.
  ov_ui::update([&] {
    focus.sync(kNoSheet, deck, &window);
    EXPECT_EQ(focused(), deck) << "at once, without deferral";
  });

  field->setFocus();
  render(1);
  // The remembered element is destroyed while the sheet is up, so giving the focus back must
  // notice this and fall to the deck.
  delete field;
  render(kNoSheet);
  EXPECT_EQ(focused(), deck);
}

// Not even on the way: a screen reader hears every element the focus
// passes, and the deck's keys lie between the sheet's in the window.
TEST_F(SheetTest, TabStaysInsideTheSheet) {
  focus = sheet::SheetFocus(container);
  QWidget* only = focusable(container, "sheet/ok");
  only->show();
  render(1);
  std::vector<QWidget*> passed;
  // Records each widget the focus lands on, stops in between included, which a look at the final
  // focus would miss.
  const auto watch = QObject::connect(qApp, &QApplication::focusChanged,
                                      [&](QWidget*, QWidget* now) { passed.push_back(now); });
  ov_ui_testing::key_click(&window, "tab");
  EXPECT_EQ(focused(), only);
  ov_ui_testing::key_click(&window, "tab");
  EXPECT_EQ(focused(), only);
  ov_ui_testing::key_click(&window, "shift-tab");
  EXPECT_EQ(focused(), only);
  QObject::disconnect(watch);
  EXPECT_EQ(std::count(passed.begin(), passed.end(), field), 0) << "the focus passed over the deck's field";

  // Nothing in the sheet takes the focus: the sheet keeps it.
  delete only;
  container->setFocus();
  ov_ui_testing::key_click(&window, "tab");
  EXPECT_EQ(focused(), container);
}

TEST(ModalLayer, SwallowsTheMouseButAMiddleRelease) {
  ov_ui_testing::kit();
  struct Beneath : QWidget {
    using QWidget::QWidget;
    void mousePressEvent(QMouseEvent*) override { ++heard; }
    void mouseReleaseEvent(QMouseEvent*) override { ++heard; }
    void mouseMoveEvent(QMouseEvent*) override { ++heard; }
    void wheelEvent(QWheelEvent*) override { ++heard; }
    int heard = 0;
  } deck;
  deck.resize(200, 100);
  deck.setMouseTracking(true);
  files::ModalLayer* layer = files::modal_layer(&deck);
  deck.show();
  EXPECT_EQ(layer->objectName(), "library/save-modal");
  EXPECT_EQ(layer->geometry(), deck.rect());
  EXPECT_EQ(ov_ui::key_contexts(layer), std::vector<std::string>{"SaveLookDialog"});
  const QPoint at(50, 50);
  // Four presses and four releases are sent, then a move and a wheel turn. Only the middle and the
  // back release get through to the widget beneath, hence the 2 below.
  for (const auto button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton}) {
    ov_ui_testing::mouse_press(layer, at, button);
    ov_ui_testing::mouse_release(layer, at, button);
  }
  ov_ui_testing::mouse_move(layer, at);
  QWheelEvent wheel(QPointF(at), layer->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(layer, &wheel);
  EXPECT_EQ(deck.heard, 2) << "the middle and back releases only";
  // The layer has to follow its parent's size; otherwise the newly uncovered part of the deck
  // would take the mouse.
  deck.resize(300, 120);
  EXPECT_EQ(layer->geometry(), deck.rect());
}

TEST(SaveLookDialog, CyclesNameSaveCancel) {
  ov_ui_testing::kit();
  QWidget window;
  QWidget* name = focusable(&window, "library/save-name");
  QWidget* save = focusable(&window, "library/save-confirm");
  QWidget* cancel = focusable(&window, "library/save-cancel");
  QWidget* elsewhere = focusable(&window, "library/search");
  ov_ui_testing::show_active(&window);
  // The order given here is the ring: name, save, cancel and round again. From an element outside
  // it, the focus moves as if from name: forward to save, backward to cancel.
  const files::SaveLookDialog dialog{{name, save, cancel}};
  const struct {
    QWidget* from;
    bool forward;
    QWidget* to;
  } cases[] = {
      {name, true, save},       {save, true, cancel},   {cancel, true, name},
      {name, false, cancel},    {cancel, false, save},  {save, false, name},
      {elsewhere, true, save},  {elsewhere, false, cancel},
  };
  for (const auto& c : cases) {
    c.from->setFocus();
    dialog.cycle_focus(c.forward);
    EXPECT_EQ(window.focusWidget(), c.to) << c.from->objectName().toStdString() << (c.forward ? " tab" : " shift-tab");
  }
}

}  // namespace
}  // namespace ov_views::shell
