/*
 * Drives small widget trees with simulated keys and mouse presses, and checks which listener hears
 * them and where the focus ends up. The fixture supplies a window with a root key context and a
 * Space binding; a test adds widgets, registers listeners, usually shows the window and sets a
 * focus, then sends input. Results are read from the log that listeners append to in order of
 * arrival, or from the window's focus widget. Registration returns handles that the tests keep in
 * locals, and cancelling one stops its listener from then on.
 */
#include "ov_ui/keys.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "ov_ui/init.h"
#include "ov_ui/popover/actions.h"
#include "ov_ui/text_editor/actions.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"

namespace ov_ui {
namespace {

using Log = std::vector<std::string>;
using namespace ov_ui_testing;

// The expected log lines repeat kName word for word, because record() writes action.name();
// renaming an action means changing those strings too.
struct TogglePlay : UnitAction<TogglePlay> {
  static constexpr std::string_view kName = "widget_keys_test::TogglePlay";
};

struct ShowHelp : UnitAction<ShowHelp> {
  static constexpr std::string_view kName = "widget_keys_test::ShowHelp";
};

// A window whose root carries "Orvelune", with a global Space binding like
// the application's, and focusable widgets to put focus on.
class Keys : public ::testing::Test {
 protected:
  Keys() {
    kit();
    // gtest constructs the fixture anew for every test, but a function-local static is initialised
    // once per process. Later tests rely on the binding made by the first one still being in the
    // router.
    static bool bound = [] {
      (void)key_router().registry().add<TogglePlay>();
      // The second half of the predicate switches the binding off wherever OvDeckKey lies on the
      // focused widget's path, even though Orvelune is there as well.
      return key_router().bind("space", TogglePlay(), "Orvelune && !OvDeckKey").ok();
    }();
    // ASSERT_TRUE cannot be used in a constructor, so a failed binding is reported here and the
    // test body still runs.
    EXPECT_TRUE(bound);
    window->resize(200, 200);
    set_key_context(window.get(), "Orvelune");
    new QVBoxLayout(window.get());
  }
  // A parent without a layout, such as the popover or the deck below, just gets a child; the
  // fixture's window has a layout, so widgets made directly in it are stacked without overlapping.
  QWidget* focusable(QWidget* parent, const char* name) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    widget->setFocusPolicy(Qt::StrongFocus);
    if (parent->layout()) parent->layout()->addWidget(widget);
    return widget;
  }
  // The listener keeps the pointer, not a copy of the text, so pass a string literal. An entry
  // reads "window widget_keys_test::TogglePlay": the label tells which widget's listener ran.
  ActionListener record(const char* what) {
    return [this, what](const Action& action, DispatchContext&) {
      log.push_back(std::string(what) + " " + std::string(action.name()));
    };
  }
  // Asks the window for its own focus child instead of asking the application, so the answer does
  // not depend on which window is active.
  QWidget* focused() const { return window->focusWidget(); }

  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  Log log;
};

TEST_F(Keys, TabWithoutAHandlerChangesNothing) {
  // Two widgets are needed: Qt's own Tab handling would move from a to b, so a focus that stays on
  // a shows that Qt did not get to act on the key.
  auto* a = focusable(window.get(), "a");
  focusable(window.get(), "b");
  show_active(window.get());
  a->setFocus();
  key_click(window.get(), "tab");
  key_click(window.get(), "shift-tab");
  EXPECT_EQ(focused(), a);
}

TEST_F(Keys, TheFocusMovesFollowTabIndices) {
  auto* a = focusable(window.get(), "a");
  auto* b = focusable(window.get(), "b");
  auto* c = focusable(window.get(), "c");
  auto* hidden = focusable(window.get(), "hidden");
  // An explicit hide() is what sets this one apart. The window is not shown yet when tab_order()
  // runs below, so isVisible() is false for its siblings too.
  hidden->hide();
  set_tab_index(a, 2);
  set_tab_index(c, 1);
  auto* skipped = focusable(window.get(), "skipped");
  set_tab_stop(skipped, false);
  // b has no index of its own and comes before c with 1 and a with 2. Neither the hidden widget
  // nor the one that is no tab stop appears.
  EXPECT_EQ(tab_order(window.get()), (std::vector<QWidget*>{b, c, a}));

  auto next = on_action<FocusNext>(window.get(), [&](const FocusNext&, DispatchContext&) { move_focus(window.get(), true); });
  auto previous = on_action<FocusPrevious>(window.get(), [&](const FocusPrevious&, DispatchContext&) {
    move_focus(window.get(), false);
  });
  show_active(window.get());
  skipped->setFocus();
  key_click(window.get(), "tab");  // from outside the order: its first
  EXPECT_EQ(focused(), b);
  key_click(window.get(), "tab");
  EXPECT_EQ(focused(), c);
  key_click(window.get(), "tab");
  EXPECT_EQ(focused(), a);
  key_click(window.get(), "tab");  // round the end
  EXPECT_EQ(focused(), b);
  key_click(window.get(), "shift-tab");
  EXPECT_EQ(focused(), a);
}

// Where the widgets stand decides, not the order they were made in: a
// header whose keys were put in among the others, a rail read whole before
// the page beside it although the page's first field stands higher, a key
// at the page's top right beside its title read before the column below
// the title, knobs in a row one a few pixels lower than the other, and a
// dock made first.
TEST_F(Keys, TabFollowsTheReadingOrderOfEachGroup) {
  const auto at = [&](QWidget* parent, const char* name, QRect where, bool stop = true) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    widget->setFocusPolicy(stop ? Qt::TabFocus : Qt::NoFocus);
    widget->setGeometry(where);
    return widget;
  };
  const auto names = [](const std::vector<QWidget*>& order) {
    std::vector<std::string> shown;
    for (auto* widget : order) shown.push_back(widget->objectName().toStdString());
    return shown;
  };
  // The root is not added to the window's layout, so the rectangles set here and below stay
  // exactly as given.
  auto* root = new QWidget(window.get());
  root->setGeometry(0, 0, 200, 200);
  auto* header = at(root, "header", {0, 0, 200, 30}, false);
  at(header, "undo", {10, 4, 20, 22});
  at(header, "setup", {140, 4, 20, 22});
  at(header, "input", {40, 6, 40, 20});
  // The page is made before the rail, and its field stands at y = 40 + 12 = 52 in the root, above
  // "rail 1" at 40 + 30 = 70. Sorting by creation or by height alone would therefore put the
  // page's field first.
  auto* page = at(root, "page", {70, 40, 130, 140}, false);
  auto* rail = at(root, "rail", {0, 40, 60, 140}, false);
  at(rail, "rail 1", {0, 30, 60, 20});
  at(rail, "rail 2", {0, 60, 60, 20});
  auto* head = at(page, "head", {0, 0, 100, 34}, false);
  at(head, "field", {0, 12, 100, 20});
  at(page, "aA", {110, 1, 14, 10});
  // Knob 2 spans y 40 to 80 and knob 1 spans 44 to 84. They overlap, so they count as one row and
  // the left one, knob 1, comes first although it stands 4 pixels lower.
  at(page, "knob 2", {70, 40, 40, 40});
  at(page, "knob 1", {10, 44, 40, 40});
  at(page, "knob 3", {10, 100, 40, 40});
  // lower() moves the dock to the bottom of the stacking order, which also puts it first among the
  // root's children; it must still be read last.
  at(root, "dock", {0, 190, 200, 10})->lower();
  show_active(window.get());
  EXPECT_EQ(names(tab_order(root)), (std::vector<std::string>{"undo", "input", "setup", "rail 1", "rail 2", "aA",
                                                              "field", "knob 1", "knob 2", "knob 3", "dock"}));
}

// A panel that scrolls is no stop of its own, which a screen reader would
// hear as nothing: Tab passes to what it holds, and a press on a key in it
// that takes no focus leaves the keyboard where it was.
TEST_F(Keys, AScrolledPanelTakesNoFocusOfItsOwn) {
  auto* field = focusable(window.get(), "field");
  // A QScrollArea has the StrongFocus policy by default, and this test leaves it alone, so going
  // by the policy alone would make the area a stop.
  auto* area = new QScrollArea(window.get());
  window->layout()->addWidget(area);
  auto* page = new QWidget;
  page->setLayout(new QVBoxLayout);
  auto* key = new QWidget(page);
  key->setObjectName("key");
  key->setFixedHeight(30);
  page->layout()->addWidget(key);
  auto* inside = focusable(page, "inside");
  area->setWidget(page);
  area->setWidgetResizable(true);
  show_active(window.get());
  EXPECT_EQ(tab_order(window.get()), (std::vector<QWidget*>{field, inside}));
  field->setFocus();
  // The pressed widget has Qt's default NoFocus policy. Qt then offers click focus to its
  // ancestors in turn, and the scroll area would be the one to take it from the field.
  QTest::mouseClick(key, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(focused(), field);
}

// A control reached with Tab inside a scrolled panel is brought into view,
// in both directions and through a panel scrolled inside another.
TEST_F(Keys, TabBringsTheFocusedControlIntoItsScrolledView) {
  auto* outer = new QScrollArea(window.get());
  window->layout()->addWidget(outer);
  auto* page = new QWidget;
  page->setLayout(new QVBoxLayout);
  const auto gap = [&] {
    auto* space = new QWidget(page);
    space->setFixedHeight(200);
    page->layout()->addWidget(space);
  };
  auto* top = focusable(page, "top");
  gap();
  auto* inner = new QScrollArea(page);
  inner->setFixedHeight(60);
  page->layout()->addWidget(inner);
  auto* list = new QWidget;
  list->setLayout(new QVBoxLayout);
  std::vector<QWidget*> rows;
  for (int i = 0; i < 12; ++i) rows.push_back(focusable(list, ("row " + std::to_string(i)).c_str()));
  // Twelve rows of 30 pixels in a panel 60 high leave at most two in view, and the 200 pixel gaps
  // push the panel and the bottom control out of a 200 pixel window. Reaching a row can thus need
  // both panels to scroll.
  for (auto* row : rows) row->setFixedHeight(30);
  top->setFixedHeight(30);
  inner->setWidget(list);
  inner->setWidgetResizable(true);
  gap();
  auto* bottom = focusable(page, "bottom");
  bottom->setFixedHeight(30);
  outer->setWidget(page);
  outer->setWidgetResizable(true);
  for (auto* area : {inner, outer}) area->setFocusPolicy(Qt::NoFocus);
  show_active(window.get());

  // Seen: the whole control lies inside the view of every panel around it.
  const auto seen = [&](QWidget* widget) {
    const QRect at(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
    for (auto* area : {inner, outer}) {
      // The top and bottom controls are not inside the inner panel, so its view says nothing about
      // them.
      if (!area->widget()->isAncestorOf(widget)) continue;
      const QRect view(area->viewport()->mapTo(window.get(), QPoint(0, 0)), area->viewport()->size());
      if (!view.contains(at)) return false;
    }
    return true;
  };
  struct Case {
    QWidget* from;
    bool forward;
    QWidget* to;
  };
  const std::vector<Case> cases = {
      {top, true, rows.front()}, {rows[7], true, rows[8]},   {rows.back(), true, bottom},
      {bottom, false, rows.back()}, {rows[1], false, rows[0]}, {rows[0], false, top},
  };
  for (const auto& c : cases) {
    // Nothing resets the scroll positions between cases, so each case begins with what the one
    // before left behind.
    c.from->setFocus();
    ASSERT_TRUE(move_focus(window.get(), c.forward));
    ASSERT_EQ(focused(), c.to);
    // The loop variable has to stay a reference into the vector: the pointer difference gives the
    // index of the failing case, 0 to 5.
    EXPECT_TRUE(seen(c.to)) << c.to->objectName().toStdString() << " " << (&c - cases.data());
  }
}

TEST_F(Keys, EscapeInsideAPopoverDismissesItUnlessAnEditorTakesIt) {
  auto* popover = focusable(window.get(), "popover");
  set_key_context(popover, "OvPopover");
  auto* inside = focusable(popover, "inside");
  auto dismiss = on_action(popover, popover::DismissPopover::kName, record("popover"));
  show_active(window.get());
  inside->setFocus();
  key_click(window.get(), "escape");
  EXPECT_EQ(log, Log{"popover ov_popover::DismissPopover"});

  log.clear();
  // Both contexts are now on the path from the focused widget, and both have a listener for their
  // Escape action. The inner one wins, and the popover must not hear the key as well.
  set_key_context(inside, "OvTextEditor");
  auto editor = on_action(inside, text_editor::Escape::kName, record("editor"));
  key_click(window.get(), "escape");
  EXPECT_EQ(log, Log{"editor ov_text_editor::Escape"});

  // An editor that does not take Escape lets the popover have it.
  log.clear();
  editor.cancel();
  key_click(window.get(), "escape");
  EXPECT_EQ(log, Log{"popover ov_popover::DismissPopover"});
}

TEST_F(Keys, SpaceOnADeckKeyNeverReachesTheGlobalBindingAndClicksTheKey) {
  auto* plain = focusable(window.get(), "plain");
  auto* deck_key = focusable(window.get(), "deck-key");
  set_key_context(deck_key, "OvDeckKey");
  auto play = on_action(window.get(), TogglePlay::kName, record("window"));
  // Stopping the Space key-down here keeps it from travelling further, yet the click must still
  // come: keyboard clicks may not depend on the key event reaching the window.
  auto stop_space = on_key_down(deck_key, [](const KeyDown& key, DispatchContext& context) {
    if (key.keystroke == *Keystroke::parse("space")) context.stop_propagation();
  });
  auto clicked = on_click(deck_key, [&](ClickSource source) {
    log.push_back(source == ClickSource::Space ? "click space" : "click enter");
  });
  show_active(window.get());
  plain->setFocus();
  key_click(window.get(), "space");
  deck_key->setFocus();
  // Two presses and one release must give a single "click space", so a held key does not click
  // repeatedly.
  key_press(window.get(), "space");
  key_press(window.get(), "space", true);
  key_release(window.get(), "space");
  key_click(window.get(), "enter");
  EXPECT_EQ(log, (Log{"window widget_keys_test::TogglePlay", "click space", "click enter"}));
}

TEST_F(Keys, InterceptorsSeeKeysFirstTheLatestFirst) {
  auto* plain = focusable(window.get(), "plain");
  auto play = on_action(window.get(), TogglePlay::kName, record("window"));
  auto first = intercept_keys([&](QWidget* in, const KeyDown& key) {
    // The prefix records that the interceptor is handed the window and not the focused widget; any
    // other pointer would show up as a plain "first".
    log.push_back(std::string(in == window.get() ? "first in window " : "first ") + key.keystroke.key);
    return key.keystroke.key == "up";
  });
  auto second = intercept_keys([&](QWidget*, const KeyDown& key) {
    log.push_back("second " + key.keystroke.key);
    return key.keystroke.key == "down";
  });
  show_active(window.get());
  plain->setFocus();
  // The second interceptor takes "down", so the first never sees it. It passes "up" on, which the
  // first takes. Both pass "space", so the binding runs last. Once the second is cancelled, "down"
  // reaches the first alone.
  key_click(window.get(), "down");
  key_click(window.get(), "up");
  key_click(window.get(), "space");
  second.cancel();
  key_click(window.get(), "down");
  EXPECT_EQ(log, (Log{"second down", "second up", "first in window up", "second space", "first in window space",
                      "window widget_keys_test::TogglePlay", "first in window down"}));
}

// X11 reports "?" as Key_Question with the Shift that typed it.
TEST_F(Keys, AQuestionMarkBindingTakesTheShiftedKey) {
  static bool bound = [] {
    (void)key_router().registry().add<ShowHelp>();
    return key_router().bind("?", ShowHelp(), "Orvelune").ok();
  }();
  ASSERT_TRUE(bound);
  auto help = on_action(window.get(), ShowHelp::kName, record("window"));
  show_active(window.get());
  // The log must hold one entry for these two clicks, so just one of them may match the binding.
  QTest::keyClick(window.get(), Qt::Key_Question, Qt::ShiftModifier, 10);
  QTest::keyClick(window.get(), Qt::Key_Slash, Qt::ShiftModifier, 10);
  EXPECT_EQ(log, Log{"window widget_keys_test::ShowHelp"});
}

TEST_F(Keys, AKeyboardClickNeedsThePressAndReleaseOnTheSameWidget) {
  auto* a = focusable(window.get(), "a");
  auto* b = focusable(window.get(), "b");
  // The braces make a std::initializer_list, whose backing array, and so both handles, lives as
  // long as this variable.
  auto clicks = {on_click(a, [&](ClickSource) { log.push_back("a"); }),
                 on_click(b, [&](ClickSource) { log.push_back("b"); })};
  show_active(window.get());
  a->setFocus();
  // The press lands on a and the release on b, so neither may click. The Shift+Enter that follows
  // must not click b either; a plain Enter does.
  key_press(window.get(), "space");
  b->setFocus();
  key_release(window.get(), "space");
  key_click(window.get(), "shift-enter");
  EXPECT_TRUE(log.empty());
  key_click(window.get(), "enter");
  EXPECT_EQ(log, Log{"b"});
}

TEST_F(Keys, FocusIsVisibleAfterKeyboardInputOnly) {
  auto* a = focusable(window.get(), "a");
  auto* other = focusable(window.get(), "other");
  show_active(window.get());
  a->setFocus();
  mouse_click(window.get(), QPoint(1, 1));
  EXPECT_FALSE(focus_visible(a));
  // A key no listener in this test handles is enough to turn the mark on, and for the focused
  // widget alone; a mouse press without its release turns it off again.
  key_click(window.get(), "x");
  EXPECT_TRUE(focus_visible(a));
  EXPECT_FALSE(focus_visible(other));
  mouse_press(a, QPoint(1, 1));
  EXPECT_FALSE(focus_visible(a));
}

// After keys the pointer may be anywhere: what a key opens stands under it.
TEST_F(Keys, WhatAKeyOpensStandsUnderItAfterKeysAndAtThePointerAfterAPress) {
  focusable(window.get(), "first");
  auto* key = focusable(window.get(), "key");
  show_active(window.get());
  key->setFocus();
  // Nothing handles Tab in this test, so the focus stays on the key and the keystroke serves just
  // to make the keyboard the latest input.
  key_click(window.get(), "tab");
  EXPECT_EQ(press_point(*key), QPointF(key->mapTo(window.get(), QPoint(0, key->height()))));
  mouse_press(key, QPoint(1, 1));
  // Compares with the real cursor, not with the (1, 1) of the press, so the check holds wherever
  // the cursor stands.
  EXPECT_EQ(press_point(*key), QPointF(window->mapFromGlobal(QCursor::pos())));
}

TEST_F(Keys, ActionsCanBeQueriedAndDispatchedAtAnyWidget) {
  auto* deck = focusable(window.get(), "deck");
  auto* control = focusable(deck, "control");
  auto* elsewhere = focusable(window.get(), "elsewhere");
  auto listener = on_action(deck, TogglePlay::kName, record("deck"));
  // The search goes from the given widget up through its parents, so the control finds the deck's
  // listener and the deck's sibling does not. No focus or shown window is needed.
  EXPECT_TRUE(is_action_available(control, TogglePlay::kName));
  EXPECT_FALSE(is_action_available(elsewhere, TogglePlay::kName));
  EXPECT_TRUE(dispatch_action(control, TogglePlay()));
  EXPECT_FALSE(dispatch_action(elsewhere, TogglePlay()));
  EXPECT_EQ(log, Log{"deck widget_keys_test::TogglePlay"});
}

TEST_F(Keys, AnOverlaysPathRunsThroughItsOpener) {
  auto* opener = focusable(window.get(), "opener");
  set_key_context(opener, "OvDeckKey");
  auto* overlay = focusable(window.get(), "overlay");
  set_key_context(overlay, "OvPopover");
  // In the widget tree the overlay is the opener's sibling. Naming the opener as its dispatch
  // parent inserts the opener's context between the window's and its own, and that is what
  // disables the Space binding below.
  set_dispatch_parent(overlay, opener);
  EXPECT_EQ(key_contexts(overlay), (std::vector<std::string>{"Orvelune", "OvDeckKey", "OvPopover"}));
  auto play = on_action(window.get(), TogglePlay::kName, record("window"));
  show_active(window.get());
  overlay->setFocus();
  key_click(window.get(), "space");  // the opener's deck-key context applies
  EXPECT_TRUE(log.empty());
}

TEST_F(Keys, KeysOfWindowsNotAdoptedAreLeftToQt) {
  QWidget plain;
  auto* a = focusable(&plain, "a");
  auto* b = focusable(&plain, "b");
  plain.show();
  plain.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&plain));
  a->setFocus();
  // Here Qt's own traversal is expected to act, in contrast to the fixture's window, where an
  // unhandled Tab leaves the focus alone.
  key_click(&plain, "tab");
  EXPECT_EQ(plain.focusWidget(), b);
}

}  // namespace
}  // namespace ov_ui
