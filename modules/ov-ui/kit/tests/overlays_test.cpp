/*
 * Drives context menus and popovers through their whole life, from opening to dismissal, with
 * keys, mouse and window changes. The Overlays fixture plays the owner: it holds the props of what
 * should be open, and each render() hands them to an ElementScope, which releases whatever is left
 * out. Events come back through on_event into a log, and a dismissal defers a reset and another
 * render, which takes the overlay away. Tests then compare the log, the focus, geometry, drawn
 * pixels and the accessibility tree. Focus is given to an opener before the overlay opens, because
 * that is the moment the overlay notes where to return it. A derived fixture adds a floating
 * window, under which overlays become windows of their own.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit_testing.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/init.h"
#include "ov_ui/keys.h"
#include "ov_ui/menu/context_menu.h"
#include "ov_ui/menu/edit_menu_presenter.h"
#include "ov_ui/overlay_host.h"
#include "ov_ui/popover/popover.h"
#include "ov_ui/question.h"
#include "ov_ui/text_editor/edit_menu.h"
#include "ov_ui/text_editor/text_editor_view.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/fake_scheduler.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/ink.h"
#include "ov_ui_testing/screenshot.h"

namespace ov_ui {
namespace {

using namespace ov_ui_testing;
using deck::testing::dump_node;
using menu::ContextMenu;
using menu::ContextMenuEvent;
using menu::Header;
using menu::Item;
using menu::MenuItem;
using menu::Separator;
using popover::Popover;
using popover::PopoverStyle;
using Log = std::vector<std::string>;

// Names the element type, so that a braced list mixing headers, items and separators converts;
// plain auto could not deduce one type from such a list.
std::vector<MenuItem> rows(std::initializer_list<MenuItem> list) { return list; }
// Leaves the other fields at their defaults. Tests that need a check mark or a destructive row set
// those on the result.
Item item(const char* id, const char* label, bool enabled = true) {
  Item made;
  made.id = id;
  made.label = label;
  made.enabled = enabled;
  return made;
}

// The highlight is a row index that counts headers and separators too. In mixed the enabled items
// are rows 1 and 4, so a step down from 4 passes the separator at 5 and the header at 0 and lands
// on 1.
TEST(MenuHighlight, ArrowsWrapRoundTheEnabledItemsOnly) {
  const auto mixed = rows({Header{"Edit"}, item("cut", "Cut"), Separator{}, item("copy", "Copy", false),
                           item("paste", "Paste"), Separator{}});
  const auto one = rows({Header{"Only"}, item("a", "A"), item("b", "B", false)});
  const auto none = rows({Header{"Nothing"}, Separator{}, item("b", "B", false)});
  const std::vector<MenuItem> empty;
  struct Case {
    const char* what;
    // Held by reference, so the lists above have to outlive the table of cases.
    const std::vector<MenuItem>& rows;
    std::optional<menu::RowIndex> from;
    int step;
    std::optional<menu::RowIndex> to;
  };
  const Case cases[] = {
      {"down skips the separator and the disabled item", mixed, 1, 1, 4},
      {"down on the last enabled item wraps to the first", mixed, 4, 1, 1},
      {"up on the first wraps to the last", mixed, 1, -1, 4},
      {"down from nothing takes the first", mixed, std::nullopt, 1, 1},
      {"up from nothing takes the last", mixed, std::nullopt, -1, 4},
      {"the only enabled item stays", one, 1, 1, 1},
      {"the only enabled item stays going up", one, 1, -1, 1},
      {"no enabled item", none, std::nullopt, 1, std::nullopt},
      {"no rows", empty, std::nullopt, -1, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(menu::moved_highlight(c.rows, c.from, c.step), c.to) << c.what;

  // A highlight that no longer fits is dropped, not moved to a neighbour. Row 3 is the disabled
  // Copy, and 9 lies past the six rows.
  EXPECT_EQ(menu::repaired_highlight(mixed, 3), std::nullopt) << "a disabled row loses the highlight";
  EXPECT_EQ(menu::repaired_highlight(mixed, 9), std::nullopt) << "beyond the list";
  EXPECT_EQ(menu::repaired_highlight(mixed, std::nullopt), std::nullopt) << "an opening highlights nothing";
  EXPECT_EQ(menu::repaired_highlight(mixed, 4), 4u);
  EXPECT_EQ(menu::repaired_highlight(none, 0), std::nullopt);
}

// The search starts after the highlighted row and goes round. From Cut at 1 it passes Paste, the
// disabled Crop and Éclair, and arrives back at Copy at 0. When nothing matches the result is
// empty, and the menu then leaves its highlight where it was.
TEST(MenuTypeAhead, ALetterFindsTheNextItemStartingWithIt) {
  const auto edit = rows({item("copy", "Copy"), item("cut", "Cut"), item("paste", "Paste"),
                          item("crop", "Crop", false), item("eclair", "\u00c9clair")});
  EXPECT_EQ(menu::next_matching(edit, 0, "c"), 1u);
  EXPECT_EQ(menu::next_matching(edit, 1, "c"), 0u) << "round the end, past the disabled Crop";
  EXPECT_EQ(menu::next_matching(edit, 0, "C"), 1u);
  EXPECT_EQ(menu::next_matching(edit, 0, "x"), std::nullopt);
  EXPECT_EQ(menu::next_matching(edit, std::nullopt, "c"), 0u) << "from the top when nothing is highlighted";
  // Folding ASCII letters alone would leave the accented capital as it is, and this would find
  // nothing.
  EXPECT_EQ(menu::next_matching(edit, 0, "\u00e9"), 4u) << "lower-cased beyond ASCII";
}

// A window whose owner view renders a context menu and a popover by element
// id while it wants them, and stops once told they were dismissed.
class Overlays : public deck::testing::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    kit();
    window->resize(400, 300);
    auto* layout = new QVBoxLayout(window.get());
    // Loops over the addresses of the two members, so that each one is filled in as well as set
    // up.
    for (auto** field : {&field, &other_field}) {
      *field = new QWidget;
      (*field)->setFocusPolicy(Qt::StrongFocus);
      (*field)->setFixedSize(60, 20);
      layout->addWidget(*field);
    }
    field->setObjectName("field");
    other_field->setObjectName("other-field");
    below = new Clickable;
    below->setFixedSize(80, 40);
    layout->addWidget(below);
    // Takes up the spare height, so the three widgets stay together at the top of the window.
    layout->addStretch();
    // Moves the focus through the window's own widgets. A FocusNext that got past an open popover
    // would therefore show as focus on one of the outer fields.
    focus_next = on_action<FocusNext>(window.get(), [this](const FocusNext&, DispatchContext&) {
      move_focus(window.get(), true);
    });
  }

  // The owner goes before its window: nothing may render it after that.
  void TearDown() override {
    // The props go before the render. Some tests' content functions hold references to locals of
    // the test body, which are gone by now, and a render with pop still set would call them. The
    // empty render releases both overlays, and collect_released() then runs while the window still
    // exists.
    menu.reset();
    pop.reset();
    render();
    collect_released();
  }

  // Counts the presses that reach it. A count still at 0 after a click on it shows that something
  // above caught the press.
  struct Clickable : QWidget {
    int presses = 0;
    void mousePressEvent(QMouseEvent*) override { ++presses; }
  };

  // What the owner shows in its next render.
  std::optional<ContextMenu::Props> menu;
  // Shared between the tests, render() and the event handlers: empty means that the next render
  // leaves the overlay out. Resetting it alone changes nothing on screen until render() runs.
  std::optional<Popover::Props> pop;

  // One render of the owner, as one update.
  void render() {
    // Children asked for between begin() and end() are kept by id from one render to the next;
    // those not asked for are released. That is how an overlay closes here.
    update([this] {
      scope.begin();
      if (pop) {
        // The wrapper goes into a copy. Written back into pop, it would wrap itself again at each
        // render and render the menu several times over.
        auto props = *pop;
        // A menu opened from the popover renders inside it.
        props.content = [this, content = pop->content](ElementScope& inside) {
          // The content may be empty, as for a popover with nothing to focus. The wrapper reads
          // menu when it is called, so a menu opened later turns up at the next render.
          if (content) content(inside);
          if (menu && menu_in_popover) inside.child<ContextMenu>(menu->id).set(*menu);
        };
        scope.child<Popover>(pop->id).set(props);
      }
      // A menu has one parent, the popover or the window. One marked as inside a popover is not
      // rendered at all once pop is empty.
      if (menu && !menu_in_popover) scope.child<ContextMenu>(menu->id).set(*menu);
      scope.end();
    });
  }

  // Opens the edit menu at a point; events go to the log and a dismissal
  // closes it at the owner's next render.
  void open_menu(std::vector<MenuItem> items, bool in_popover = false) {
    menu_in_popover = in_popover;
    // Starts from fresh props, so nothing is left over from a menu opened earlier in the same
    // test.
    menu = ContextMenu::Props{};
    menu->items = std::make_shared<std::vector<MenuItem>>(std::move(items));
    menu->id = "edit-menu";
    menu->label = "Edit";
    menu->position = {250, 150};
    // Choosing an item sends two events, Selected and then Dismissed, and the second is what
    // closes the menu. Escape or a press outside sends Dismissed alone.
    menu->on_event = [this](const ContextMenuEvent& event) {
      log.push_back(event.kind == ContextMenuEvent::Kind::Selected ? "selected " + event.id : "dismissed");
      // Deferred, because the event comes from the very menu that this render takes away; the menu
      // has to finish delivering it first.
      if (event.kind == ContextMenuEvent::Kind::Dismissed)
        defer([this] {
          menu.reset();
          render();
        });
    };
    render();
  }

  // Replaces any on_event the caller has set, so that each dismissal is logged and closes the
  // popover. The other props are taken as given.
  void open_popover(Popover::Props props) {
    pop = std::move(props);
    pop->on_event = [this](popover::PopoverEvent) {
      log.push_back("popover dismissed");
      defer([this] {
        pop.reset();
        render();
      });
    };
    render();
  }

  // Two focusable fields inside the popover.
  static std::function<void(ElementScope&)> two_fields() {
    // Runs at each render and gets the same two widgets back by their ids. The ids serve as object
    // names as well, which is how inside_popover() finds them.
    return [](ElementScope& inside) {
      for (const char* id : {"pop/first", "pop/second"}) {
        auto& field = inside.child<QWidget>(id);
        field.setFocusPolicy(Qt::StrongFocus);
        field.setFixedSize(80, 20);
      }
    };
  }

  static std::vector<MenuItem> edit_items() {
    return {item("copy", "Copy"), item("cut", "Cut"), item("paste", "Paste")};
  }

  // The overlay elements the owner renders now (released ones are hidden).
  template <class T>
  T* rendered() const {
    // Asks for isHidden() and not for !isVisible(): the first tells that the widget itself was
    // hidden, while the second would also leave out an overlay whose window is not showing.
    for (auto* widget : deck::testing::kit_children<T>(window.get()))
      if (!widget->isHidden()) return widget;
    return nullptr;
  }
  ContextMenu* menu_widget() const { return rendered<ContextMenu>(); }
  // Null when no menu is open, which the tests use to see that it has gone.
  QWidget* menu_panel() const { return menu_widget() ? &menu_widget()->panel() : nullptr; }
  Popover* popover_widget() const { return rendered<Popover>(); }
  QWidget* popover_panel() const { return popover_widget() ? &popover_widget()->panel() : nullptr; }
  QWidget* focused() const { return QApplication::focusWidget(); }
  // A popover has to be open: the panel is used without a check. The same holds for highlighted()
  // and an open menu.
  QWidget* inside_popover(const char* id) const { return popover_panel()->findChild<QWidget*>(id); }
  std::optional<menu::RowIndex> highlighted() const { return menu_widget()->menu_state().highlighted; }
  // A press where the user points: through the window to what lies there.
  void click_window(QPoint at) {
    // Goes to the native window and not to a widget, so that Qt does the hit-testing and a shield
    // or pop-up can take the press. Sent straight to a widget, the click would pass by both.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
  }
  // In the window's coordinates, as click_window() takes them.
  QPoint centre_of(QWidget* widget) const { return widget->mapTo(window.get(), widget->rect().center()); }

  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QWidget* field = nullptr;
  QWidget* other_field = nullptr;
  Clickable* below = nullptr;
  // Declared after the window it is built on. Members are made in order and destroyed in reverse,
  // so the scope also goes before the window.
  ElementScope scope{window.get()};
  bool menu_in_popover = false;
  Subscription focus_next;
  Log log;
};

// The enabled items are rows 1 and 4. The last step up goes from 1 round to 4, which is why Return
// then chooses Paste.
TEST_F(Overlays, TheMenuTakesFocusChoosesWithTheKeysAndGivesFocusBack) {
  show_active(window.get());
  // Focus has to be on the field before the menu opens, or there would be no opener to go back to
  // at the end.
  field->setFocus();
  open_menu({Header{"Clipboard"}, item("copy", "Copy"), Separator{}, item("cut", "Cut", false),
             item("paste", "Paste")});
  ASSERT_NE(menu_panel(), nullptr);
  EXPECT_EQ(focused(), menu_panel());
  EXPECT_EQ(highlighted(), std::nullopt) << "no row is highlighted under no pointer";
  key_click(window.get(), "enter");
  EXPECT_TRUE(log.empty()) << "Return chooses nothing before a row is highlighted";

  key_click(window.get(), "down");
  EXPECT_EQ(highlighted(), 1u) << "the first enabled item";
  key_click(window.get(), "down");
  EXPECT_EQ(highlighted(), 4u);
  key_click(window.get(), "down");
  EXPECT_EQ(highlighted(), 1u) << "round the end";
  key_click(window.get(), "up");
  key_click(window.get(), "enter");
  EXPECT_EQ(log, (Log{"selected paste", "dismissed"}));
  EXPECT_EQ(focused(), field) << "back to the opener";
  EXPECT_EQ(menu_widget(), nullptr) << "the owner stopped rendering it";
}

// Letters search on from the highlight, so a second "c" goes from Copy to Cut, and Shift-C passes
// Paste and comes round to Copy. A letter that matches nothing leaves the highlight alone, and
// Space chooses instead of joining the search.
TEST_F(Overlays, SpaceChoosesEscapeOnlyDismissesAndALetterMovesTheHighlight) {
  show_active(window.get());
  open_menu(edit_items());
  EXPECT_EQ(highlighted(), std::nullopt);
  key_click(window.get(), "c");
  EXPECT_EQ(highlighted(), 0u) << "Copy, from the top";
  key_click(window.get(), "c");
  EXPECT_EQ(highlighted(), 1u) << "Cut";
  key_click(window.get(), "shift-c");
  EXPECT_EQ(highlighted(), 0u) << "Copy again";
  key_click(window.get(), "x");
  EXPECT_EQ(highlighted(), 0u);
  key_click(window.get(), "space");
  EXPECT_EQ(log, (Log{"selected copy", "dismissed"}));

  log.clear();
  // The second menu has the same id but starts with no highlight, and Escape closes it with no
  // selection in the log.
  open_menu(edit_items());
  key_click(window.get(), "escape");
  EXPECT_EQ(log, Log{"dismissed"});
}

TEST_F(Overlays, AMenuTallerThanItsWindowFitsAndScrollsToTheHighlight) {
  show_active(window.get());
  struct Case {
    const char* what;
    int items;
    bool scrolls;
  };
  for (const Case& c : {Case{"a few items", 3, false}, Case{"more than the window holds", 60, true}}) {
    SCOPED_TRACE(c.what);
    std::vector<MenuItem> items{Header{"Looks"}};
    std::vector<std::string> ids;
    for (int i = 0; i < c.items; ++i) ids.push_back("look-" + std::to_string(i));
    for (const auto& id : ids) items.push_back(item(id.c_str(), id.c_str()));
    // open_menu() takes its own copy, so items can still be counted below.
    open_menu(items);
    QApplication::processEvents();
    ASSERT_NE(menu_panel(), nullptr);
    const QRect panel = menu_panel()->geometry();
    EXPECT_TRUE(window->rect().contains(panel)) << panel.y() << " + " << panel.height();
    // A reference into the open menu, used only until Escape closes it at the end of the round.
    const auto& shown = menu_widget()->rows();
    ASSERT_EQ(shown.size(), items.size());
    // Rows keep their full height. A menu with too many has to scroll them, not squeeze them to
    // fit.
    for (QWidget* row : shown) EXPECT_EQ(row->height(), row->sizeHint().height());
    // Up from the first item wraps round to the last, which comes into view.
    key_click(window.get(), "up");
    QApplication::processEvents();
    const QWidget* last = shown.back();
    // Rows lie inside a scrolled part of the panel, so both are compared in the window's
    // coordinates.
    const QRect seen(last->mapTo(window.get(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(panel.contains(seen));
    // Compared with the flag, this checks both ways: with 60 items the header has moved above the
    // panel's top edge, and with 3 it has not moved.
    EXPECT_EQ(shown.front()->mapTo(window.get(), QPoint(0, 0)).y() < panel.y(), c.scrolls);
    key_click(window.get(), "escape");
    QApplication::processEvents();
  }
}

TEST_F(Overlays, ADisabledOrEmptyMenuOnlyCloses) {
  show_active(window.get());
  open_menu({Header{"Nothing to do"}, item("cut", "Cut", false)});
  EXPECT_EQ(highlighted(), std::nullopt);
  // None of these keys finds an enabled item, so they neither highlight nor choose, and none of
  // them closes the menu either.
  for (const char* key : {"down", "up", "enter", "space", "c"}) key_click(window.get(), key);
  EXPECT_TRUE(log.empty());
  mouse_move(menu_widget()->rows()[1], QPoint(5, 5));
  EXPECT_EQ(highlighted(), std::nullopt) << "a disabled item takes no highlight";
  // A click on a disabled row is swallowed: no selection, and no dismissal such as a press outside
  // would cause.
  mouse_click(menu_widget()->rows()[1], QPoint(5, 5));
  EXPECT_TRUE(log.empty());
  key_click(window.get(), "escape");
  EXPECT_EQ(log, Log{"dismissed"});
}

// Headers read on either finish, also low in a menu, where the panel's
// gradient is darkest.
TEST_F(Overlays, MenuHeadersReadDownToTheBottomOfThePanel) {
  show_active(window.get());
  for (const auto finish : {deck::Finish::Silver, deck::Finish::Black}) {
    SCOPED_TRACE(deck::is_dark(finish) ? "black" : "silver");
    // The finish is set before the menu opens, so the menu is built and drawn in it.
    update([&] { deck::Theme::set_finish(finish); });
    std::vector<MenuItem> items;
    for (const char* name : {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight"})
      items.push_back(item(name, name));
    items.push_back(Header{"Reference"});
    items.push_back(item("last", "Last"));
    Item remove = item("delete", "Delete Session Look and Its Uses");
    remove.destructive = true;
    items.push_back(remove);
    open_menu(items);
    QApplication::processEvents();
    ASSERT_NE(menu_widget(), nullptr);
    auto* panel = menu_panel();
    const QImage drawn = grab(panel);
    // The header, and a destructive row at the bottom, where the ground is darkest.
    for (const std::size_t row : {std::size_t(8), std::size_t(10)}) {
      const QWidget* shown = menu_widget()->rows()[row];
      const QRect box(shown->mapTo(panel, QPoint(0, 0)), shown->size());
      // Taken 2 px in from the row's left edge, clear of the text, and at the row's own height,
      // because the gradient changes on the way down.
      const QColor ground = drawn.pixelColor(box.left() + 2, box.center().y());
      EXPECT_GE(most_contrast(drawn, box, ground), 4.5) << "row " << row;
    }
    key_click(window.get(), "escape");
    QApplication::processEvents();
  }
  // The finish belongs to the theme as a whole and not to this window, so black would otherwise
  // outlast the test.
  update([] { deck::Theme::set_finish(deck::Finish::Silver); });
}

// A checkable item among plain ones: every label starts at the same edge,
// the unchecked item's room for its mark kept by all of them.
TEST_F(Overlays, LabelsLineUpWhenOneItemIsCheckable) {
  show_active(window.get());
  Item original = item("original", "Show Original");
  // False and unset differ: false makes the item checkable with room for a mark, while an item
  // left unset is plain.
  original.checked = false;
  Item fit = item("fit", "Fit");
  struct Case {
    const char* what;
    std::vector<MenuItem> items;
  };
  for (const Case& c : {Case{"unchecked", {fit, item("zoom", "Zoom In"), original, item("only", "Picture Only")}},
                        Case{"plain items only", {fit, item("zoom", "Zoom In"), item("only", "Picture Only")}}}) {
    SCOPED_TRACE(c.what);
    open_menu(c.items);
    QApplication::processEvents();
    ASSERT_NE(menu_widget(), nullptr);
    auto* panel = static_cast<popover::OverlayPanel*>(menu_panel());
    const QImage drawn = grab(panel);
    // One ground colour serves for all the rows, though the panel has a gradient. The threshold of
    // 2 below has to lie above the gradient's own differences, so that it picks out ink alone.
    const QColor ground = panel->surface().bottom;
    std::vector<int> starts;
    for (QWidget* row : menu_widget()->rows()) {
      const QRect box(row->mapTo(panel, QPoint(0, 0)), row->size());
      // Looks at one pixel column after another from the left, and the first with enough contrast
      // is the label's start. A row where no ink is found stays at -1, which the check on the
      // least start catches.
      int start = -1;
      for (int x = box.left(); x <= box.right() && start < 0; ++x)
        if (most_contrast(drawn, QRect(x, box.top(), 1, box.height()), ground) >= 2) start = x - box.left();
      starts.push_back(start);
    }
    const auto [least, most] = std::minmax_element(starts.begin(), starts.end());
    EXPECT_GT(*least, 0);
    // Two pixels are allowed because letters do not all start at the same distance from their
    // origin.
    EXPECT_LE(*most - *least, 2) << "labels start " << *least << " to " << *most << " px in";
    key_click(window.get(), "escape");
    QApplication::processEvents();
  }
}

// A menu opened under a pointer that rests there highlights nothing until
// the pointer moves over a row.
TEST_F(Overlays, AMenuOpensWithNoRowHighlightedUnderAStillPointer) {
  show_active(window.get());
  // open_menu() places the menu at (250, 150), so this point lies 12 px right of and 10 px below
  // its corner, over the first row.
  QCursor::setPos(window->mapToGlobal(QPoint(262, 160)));
  QApplication::processEvents();
  open_menu(edit_items());
  QApplication::processEvents();
  ASSERT_NE(menu_panel(), nullptr);
  const QWidget* first = menu_widget()->rows()[0];
  // Makes sure of the setup: without the pointer over a row, the missing highlight below would
  // prove nothing.
  ASSERT_TRUE(QRect(first->mapToGlobal(QPoint(0, 0)), first->size()).contains(QCursor::pos()))
      << "the pointer lies over the first row";
  EXPECT_EQ(highlighted(), std::nullopt);
  mouse_move(menu_widget()->rows()[1], QPoint(5, 5));
  EXPECT_EQ(highlighted(), 1u) << "a move over a row highlights it";
}

TEST_F(Overlays, TheMouseHighlightsAndChoosesAndARightReleaseWaitsForTheOpeningClick) {
  // In place before the menu opens, so that the time since opening runs on this clock and not on
  // the real one.
  ScopedFakeScheduler clock;
  show_active(window.get());
  open_menu(edit_items());
  auto* cut = menu_widget()->rows()[1];
  mouse_move(cut, QPoint(5, 5));
  EXPECT_EQ(highlighted(), 1u);

  // The wait ends somewhere between the two releases: 200 ms after opening a right release is
  // ignored, and at 200 + 100 = 300 ms it chooses.
  clock->advance(std::chrono::milliseconds(200));
  mouse_release(cut, QPoint(5, 5), Qt::RightButton);
  EXPECT_TRUE(log.empty()) << "the release of the click that opened the menu";
  clock->advance(std::chrono::milliseconds(100));
  // Dragged from the opener, which keeps the pointer, and released on Cut.
  mouse_release(below, below->mapFromGlobal(cut->mapToGlobal(QPoint(5, 5))), Qt::RightButton);
  EXPECT_EQ(log, (Log{"selected cut", "dismissed"}));

  log.clear();
  open_menu(edit_items());
  // No time has passed on the clock since this menu opened, and the click chooses all the same.
  mouse_click(menu_widget()->rows()[2], QPoint(5, 5));
  EXPECT_EQ(log, (Log{"selected paste", "dismissed"}));
}

TEST_F(Overlays, APressOutsideClosesTheMenuWithoutReachingWhatLiesBeneath) {
  show_active(window.get());
  open_menu(edit_items());
  const QPoint at = centre_of(below);
  // A point under the menu would test a press on a row instead of one outside.
  ASSERT_FALSE(menu_panel()->geometry().contains(at));
  click_window(at);
  EXPECT_EQ(below->presses, 0);
  EXPECT_EQ(log, Log{"dismissed"});
  // The same point again. The first click was spent on closing the menu, and this one reaches the
  // widget and adds nothing to the log.
  click_window(at);
  EXPECT_EQ(below->presses, 1) << "the shield went with the menu";
  EXPECT_EQ(log, Log{"dismissed"});
}

TEST_F(Overlays, TheMenuAnnouncesItsItemsTheirPlacesAndTheHighlight) {
  show_active(window.get());
  Item follow = item("follow", "Follow look");
  follow.checked = true;
  open_menu({Header{"View"}, item("copy", "Copy"), Separator{}, item("cut", "Cut", false), follow});
  // An item's element id is the menu's id, a slash and the item's own id; a header goes by its
  // place instead, as header-0.
  const auto container = dump_node(window.get(), "edit-menu");
  EXPECT_EQ(container["role"], "menu");
  EXPECT_EQ(container["name"], "Edit");
  // Asked with contains(), because the node is const here, and reading a key that is not there
  // through a const json object is not allowed.
  EXPECT_FALSE(container.contains("active_descendant")) << "nothing is highlighted at opening";
  key_click(window.get(), "down");
  EXPECT_EQ(dump_node(window.get(), "edit-menu")["active_descendant"], "edit-menu/copy");
  const auto cut = dump_node(window.get(), "edit-menu/cut");
  EXPECT_EQ(cut["role"], "menu item");
  // Places start at 1 and count items alone. Copy, Cut and Follow look make three, with the header
  // and separator left out and the disabled Cut still counted.
  EXPECT_EQ(cut["position"], (nlohmann::json{{"index", 2}, {"size", 3}}));
  EXPECT_TRUE(deck::testing::has_state(cut, "disabled"));
  const auto check = dump_node(window.get(), "edit-menu/follow");
  EXPECT_EQ(check["name"], "Follow look");
  EXPECT_TRUE(deck::testing::has_state(check, "checked"));
  EXPECT_EQ(dump_node(window.get(), "header-0")["role"], "heading");
}

// A screen reader asks the lit row of the focused menu for its state and
// hears it as the focused item; the others are not.
TEST_F(Overlays, TheLitRowOfTheFocusedMenuReadsAsFocused) {
  show_active(window.get());
  open_menu({Header{"View"}, item("copy", "Copy"), Separator{}, item("cut", "Cut", false), item("paste", "Paste")});
  QApplication::processEvents();
  // Hides the fixture's focused() on purpose of this test: it asks the accessibility tree which
  // rows claim the focus, while the keyboard focus itself stays on the menu's panel.
  const auto focused = [&] {
    std::vector<std::string> rows;
    for (const char* id : {"edit-menu/copy", "edit-menu/cut", "edit-menu/paste"})
      if (deck::testing::has_state(dump_node(window.get(), id), "focused")) rows.push_back(id);
    return rows;
  };
  EXPECT_EQ(focused(), std::vector<std::string>{}) << "nothing lit at opening";
  key_click(window.get(), "down");
  EXPECT_EQ(focused(), std::vector<std::string>{"edit-menu/copy"});
  key_click(window.get(), "down");
  EXPECT_EQ(focused(), std::vector<std::string>{"edit-menu/paste"}) << "the disabled row is passed by";
  // Hands the same props over once more, which must not count as a new opening and clear the
  // highlight.
  render();
  EXPECT_EQ(focused(), std::vector<std::string>{"edit-menu/paste"}) << "a render keeps it";
}

// Losing the active state closes a menu, but a window that was not active at opening has nothing
// to lose yet. The menu waits until its window has been active once and then closes when another
// window takes over.
TEST_F(Overlays, AMenuInAnInactiveWindowWaitsForTheWindowToResignOnceActive) {
  QWidget elsewhere;
  elsewhere.resize(100, 100);
  show_active(&elsewhere);
  window->show();
  ASSERT_FALSE(window->isActiveWindow());
  open_menu(edit_items());
  render();
  QApplication::processEvents();
  EXPECT_TRUE(log.empty()) << "never active yet";

  show_active(window.get());
  EXPECT_TRUE(log.empty());
  show_active(&elsewhere);
  // A further render after the dismissal must not report it a second time, hence the one entry in
  // the log.
  render();
  EXPECT_EQ(log, Log{"dismissed"}) << "exactly once";
}

TEST_F(Overlays, AnOverlayWhoseOpenerWentClosesItselfAndRestoresNothing) {
  show_active(window.get());
  auto* opener = new QWidget(window.get());
  opener->setFocusPolicy(Qt::StrongFocus);
  // A child added to a window that is already showing stays hidden until it is shown, and a hidden
  // widget cannot take the focus.
  opener->show();
  opener->setFocus();
  open_menu(edit_items());
  // The opener dies while the menu still remembers it. The menu has to notice at the next render,
  // close, and leave the focus with nobody.
  delete opener;
  render();
  EXPECT_EQ(log, Log{"dismissed"});
  EXPECT_EQ(window->focusWidget(), nullptr);

  log.clear();
  // Setting and then clearing the focus leaves the window with no focus widget, whatever the first
  // half of the test did.
  window->setFocus();
  window->clearFocus();
  ASSERT_EQ(window->focusWidget(), nullptr);
  open_menu(edit_items());
  key_click(window.get(), "escape");
  EXPECT_EQ(log, Log{"dismissed"});
  EXPECT_EQ(window->focusWidget(), nullptr) << "nothing had focus at opening";
}

TEST_F(Overlays, ThePopoverKeepsTabInsideAndEscapeClosesIt) {
  show_active(window.get());
  field->setFocus();
  Popover::Props props;
  props.id = "pop";
  props.title = "Source";
  // The rectangle is x, y, width and height in the window. Below places the panel 8 px under its
  // lower edge, at 10 + 20 + 8 = 38, as checked further down.
  props.anchor = {{10, 10, 60, 20}, popover::PopoverSide::Below};
  props.content = two_fields();
  open_popover(props);
  // The panel itself takes the focus at opening, so the first Tab goes to the first field and not
  // past it.
  EXPECT_EQ(focused(), popover_panel());

  key_click(window.get(), "tab");
  EXPECT_EQ(focused(), inside_popover("pop/first"));
  key_click(window.get(), "tab");
  EXPECT_EQ(focused(), inside_popover("pop/second"));
  key_click(window.get(), "tab");
  EXPECT_EQ(focused(), inside_popover("pop/first")) << "round, never to the fields outside";
  key_click(window.get(), "shift-tab");
  EXPECT_EQ(focused(), inside_popover("pop/second"));

  const auto dialog = dump_node(window.get(), "pop");
  EXPECT_EQ(dialog["role"], "dialog");
  EXPECT_EQ(dialog["name"], "Source");
  EXPECT_EQ(popover_panel()->y(), 10 + 20 + 8);

  key_click(window.get(), "escape");
  EXPECT_EQ(log, Log{"popover dismissed"});
  EXPECT_EQ(focused(), field);
}

// Tab inside a popover goes round its own fields only: a panel of the
// window's controls that scrolls stays where the person left it, and none
// of them takes the focus on the way, which a screen reader would hear.
TEST_F(Overlays, TabInsideAPopoverLeavesTheWindowsScrolledPanelsAlone) {
  auto* area = new QScrollArea(window.get());
  // The area takes no focus itself, but its rows do. Ten rows of 30 px do not fit in 60 px, so a
  // Tab that reached one further down would scroll the area.
  area->setFocusPolicy(Qt::NoFocus);
  area->setFixedHeight(60);
  window->layout()->addWidget(area);
  auto* rows = new QWidget;
  auto* column = new QVBoxLayout(rows);
  for (int i = 0; i < 10; ++i) {
    auto* row = new QWidget;
    row->setFocusPolicy(Qt::StrongFocus);
    row->setFixedHeight(30);
    column->addWidget(row);
  }
  area->setWidget(rows);
  area->setWidgetResizable(true);
  show_active(window.get());
  field->setFocus();
  Popover::Props props;
  props.id = "pop";
  props.anchor = {{10, 10, 60, 20}, popover::PopoverSide::Below};
  props.content = two_fields();
  open_popover(props);
  std::vector<QWidget*> passed;
  // Watches each change of focus and not just where it ends, since a brief stop outside would be
  // gone by the time a key press returns.
  const auto watch = QObject::connect(qApp, &QApplication::focusChanged,
                                      [&](QWidget*, QWidget* now) { passed.push_back(now); });
  // Three steps forward go round the two fields once, and the two steps back go round the other
  // way.
  for (const char* key : {"tab", "tab", "tab", "shift-tab", "shift-tab"}) {
    key_click(window.get(), key);
    ASSERT_TRUE(popover_panel()->isAncestorOf(focused()));
    EXPECT_EQ(area->verticalScrollBar()->value(), 0) << key;
  }
  // The watcher writes to a local vector, and closing the popover after the test moves the focus
  // again. It has to be gone by then.
  QObject::disconnect(watch);
  // A null widget fails as well: the focus must not lapse to nothing between two fields.
  for (QWidget* now : passed) EXPECT_TRUE(now && popover_panel()->isAncestorOf(now)) << "the focus passed outside";
}

TEST_F(Overlays, APopoverWithNothingToFocusKeepsTabOnItself) {
  show_active(window.get());
  Popover::Props props;
  props.id = "pop";
  props.anchor = {{10, 10, 60, 20}, popover::PopoverSide::Below};
  // The props carry no content, so the panel is the one thing in the popover that can hold the
  // focus.
  open_popover(props);
  key_click(window.get(), "tab");
  EXPECT_EQ(focused(), popover_panel());
}

TEST_F(Overlays, ThePopoverLooksTakeTheirWidths) {
  show_active(window.get());
  struct Case {
    PopoverStyle style;
    std::optional<float> width;
    int expected;
  };
  // Compact keeps its fixed width whether 120 is asked for or nothing, while the other two looks
  // take the width they are given.
  for (const auto& c : {Case{PopoverStyle::Compact, 120, popover::kCompactWidth},
                        Case{PopoverStyle::Compact, std::nullopt, popover::kCompactWidth},
                        Case{PopoverStyle::Smoked, 150, 150}, Case{PopoverStyle::Panel, 210, 210}}) {
    Popover::Props props;
    props.id = "pop/" + std::to_string(int(c.style)) + "/" + std::to_string(c.expected);
    props.style = c.style;
    props.width = c.width;
    props.content = two_fields();
    open_popover(props);
    EXPECT_EQ(popover_panel()->width(), c.expected) << int(c.style);
    // Closed by the owner and not by the person, so no event is sent.
    pop.reset();
    render();
  }
}

TEST_F(Overlays, APopoverTallerThanItsWindowStaysBelowTheMenuBarAndScrolls) {
  auto* bar = new QMenuBar(window.get());
  bar->addMenu("File");
  // The bar is not in the window's layout, so it gets its size by hand: 24 px, the height that the
  // check on the panel's top counts with.
  bar->setGeometry(0, 0, window->width(), 24);
  show_active(window.get());
  struct Case {
    const char* what;
    int fields;
    bool scrolls;
  };
  for (const Case& c : {Case{"a few fields", 3, false}, Case{"more than the window holds", 30, true}}) {
    SCOPED_TRACE(c.what);
    Popover::Props props;
    props.id = "pop/" + std::to_string(c.fields);
    props.width = 200;
    // Anchored at the top, as a chip just under the bar opens it.
    props.anchor = {{100, 26, 1, 1}, popover::PopoverSide::Below};
    // The count is captured by value, because the content runs again at each render.
    props.content = [n = c.fields](ElementScope& inside) {
      for (int i = 0; i < n; ++i) {
        auto& field = inside.child<QWidget>("pop/field/" + std::to_string(i));
        field.setFocusPolicy(Qt::StrongFocus);
        field.setFixedSize(80, 20);
      }
    };
    open_popover(props);
    QApplication::processEvents();
    ASSERT_NE(popover_panel(), nullptr);
    const QRect panel = popover_panel()->geometry();
    // The panel keeps 6 px clear of the menu bar, so it starts at 30 at the earliest, and it keeps
    // the same distance from the window's lower edge. Thirty fields of 20 px need 600 px, twice
    // the height of the window.
    EXPECT_GE(panel.top(), 24 + 6) << "the menu bar stays in sight";
    EXPECT_LE(panel.bottom(), window->height() - 6);
    QWidget* last = inside_popover(("pop/field/" + std::to_string(c.fields - 1)).c_str());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(panel.contains(QRect(last->mapTo(window.get(), QPoint(0, 0)), last->size())), !c.scrolls);
    // The last field, reached by the keys, comes into view.
    last->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(panel.contains(QRect(last->mapTo(window.get(), QPoint(0, 0)), last->size())));
    pop.reset();
    render();
  }
}

// An editor opened beside a column keeps above it in view (the deck's
// header): it reaches no higher than it is told, and scrolls the rest.
TEST_F(Overlays, APopoverKeepsBelowTheTopItIsGiven) {
  show_active(window.get());
  Popover::Props props;
  props.id = "pop/tall";
  props.width = 200;
  // With top at 120 and 6 px kept free at the bottom of a 300 px window, at most about 174 px
  // remain for 800 px of content. The last field therefore starts out of view.
  props.top = 120;
  props.anchor = {{300, 200, 1, 1}, popover::PopoverSide::Left};
  props.content = [](ElementScope& inside) {
    for (int i = 0; i < 40; ++i) inside.child<QWidget>("pop/field/" + std::to_string(i)).setFixedSize(80, 20);
  };
  open_popover(props);
  QApplication::processEvents();
  ASSERT_NE(popover_panel(), nullptr);
  const QRect panel = popover_panel()->geometry();
  EXPECT_GE(panel.top(), 120);
  EXPECT_LE(panel.bottom(), window->height() - 6);
  QWidget* last = inside_popover("pop/field/39");
  ASSERT_NE(last, nullptr);
  EXPECT_FALSE(panel.contains(QRect(last->mapTo(window.get(), QPoint(0, 0)), last->size()))) << "it scrolls";
}

// Content that grows after the popover opened, inside a list of its own
// that asks for the whole list's height: the popover grows with it, once
// the content's layout has caught up, rather than scrolling what would fit.
TEST_F(Overlays, APopoverGrowsWithItsContent) {
  show_active(window.get());
  // A list that asks for its content's height, as a picker's list does.
  struct List : QScrollArea {
    // Overridden because QScrollArea limits its own size hint, which would cap a long list. The
    // area needs its widget before this is asked.
    QSize sizeHint() const override { return {80, widget()->sizeHint().height()}; }
  };
  int rows = 2;
  Popover::Props props;
  props.id = "pop";
  props.width = 200;
  props.anchor = {{100, 10, 1, 1}, popover::PopoverSide::Below};
  // Captures the count by reference, so that changing rows below takes effect at the next render.
  props.content = [&rows](ElementScope& inside) {
    // The list inside a part of its own, as the source picker holds it.
    auto& part = inside.child<QWidget>("pop/part");
    // Later renders find the list made by the first one. Building another each time would stack
    // lists in the same part.
    auto* list = part.findChild<List*>();
    if (!list) {
      list = new List;
      list->setWidgetResizable(true);
      list->setFrameShape(QFrame::NoFrame);
      list->setWidget(new QWidget);
      new QVBoxLayout(list->widget());
      (new QVBoxLayout(&part))->addWidget(list);
    }
    auto* column = static_cast<QVBoxLayout*>(list->widget()->layout());
    // Adds just the rows that are missing, so the second render appends six to the two already
    // there.
    while (column->count() < rows) {
      auto* row = new QWidget;
      row->setFixedSize(80, 20);
      column->addWidget(row);
    }
    // The size hint has changed with the rows, so the layout around the list has to be told to ask
    // for it again.
    list->updateGeometry();
  };
  open_popover(props);
  QApplication::processEvents();
  ASSERT_NE(popover_panel(), nullptr);
  const int before = popover_panel()->height();
  rows = 8;
  render();
  // Layout requests are posted events, and each nested layout passes its own on to the next. One
  // pass may not bring the new height up to the popover.
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  // Six more rows of 20 px need at least 120 px, on top of any spacing between them.
  EXPECT_GE(popover_panel()->height(), before + 6 * 20) << "from " << before;
  for (auto* area : popover_panel()->findChildren<QScrollArea*>())
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << area->objectName().toStdString();
}

// A line that fits the popover's width but wraps beside a scroll bar. Rows
// that arrive after the popover opened show the bar for a moment, until the
// popover has grown for them; the bar then goes, and the line is whole on
// one line, rather than the bar staying for the line it wrapped.
TEST_F(Overlays, AScrollBarGoesOnceThePopoverHasGrownForItsContent) {
  show_active(window.get());
  int rows = 2;
  QString line;
  Popover::Props props;
  props.id = "pop";
  props.width = 200;
  props.anchor = {{100, 10, 1, 1}, popover::PopoverSide::Below};
  props.content = [&](ElementScope& inside) {
    auto& label = inside.child<QLabel>("pop/line");
    label.setWordWrap(true);
    label.setText(line);
    for (int i = 0; i < rows; ++i) inside.child<QWidget>("pop/row/" + std::to_string(i)).setFixedSize(80, 20);
  };
  // Renders and then runs several passes of events, so that the growing of the popover and any bar
  // shown meanwhile have come to rest before a check.
  const auto settle = [this] {
    render();
    for (int i = 0; i < 6; ++i) QApplication::processEvents();
  };
  open_popover(props);
  settle();
  auto* label = inside_popover("pop/line");
  ASSERT_NE(label, nullptr);
  // The first settle has given the label its real width. The line is then lengthened until one
  // more " i" would no longer fit, so that any bar taking width away would make it wrap.
  const QFontMetrics metrics(label->font());
  while (metrics.horizontalAdvance(line + " i") < label->width()) line += " i";
  settle();
  auto* area = popover_panel()->findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  // Each step adds rows to a popover already open, which is when a bar can show for a moment and
  // leave the label wrapped.
  for (int more : {4, 6, 8}) {
    rows = more;
    settle();
    SCOPED_TRACE(std::to_string(more) + " rows");
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
    // A label on one line is lower than two line spacings, and a wrapped one is not.
    EXPECT_LT(label->height(), 2 * metrics.lineSpacing()) << "the line wrapped beside the bar";
  }
}

TEST_F(Overlays, APopoverThatLetsPressesThroughHasNoShieldAndHearsEscapeOnlyFromInside) {
  show_active(window.get());
  other_field->setFocus();
  Popover::Props props;
  props.id = "pop";
  props.anchor = {{300, 10, 60, 20}, popover::PopoverSide::Below};
  // With this off there is no shield over the window, so the press further down reaches the widget
  // and closes nothing.
  props.dismiss_on_outside_click = false;
  props.takes_focus = false;
  props.content = two_fields();
  open_popover(props);
  EXPECT_EQ(focused(), other_field) << "it takes no focus";
  EXPECT_EQ(window->findChild<QWidget*>(kHoverShieldId), nullptr);
  click_window(centre_of(below));
  EXPECT_EQ(below->presses, 1);
  // The focus is still on the outer field, so this key press does not pass through the popover.
  // Once a field inside has the focus, the same key closes it.
  key_click(window.get(), "escape");
  EXPECT_TRUE(log.empty());

  inside_popover("pop/first")->setFocus();
  key_click(window.get(), "escape");
  EXPECT_EQ(log, Log{"popover dismissed"});
}

// Works on OverlayState directly, with a plain container in place of a menu or popover. dismiss()
// returns true the first time and false after that, which is how a dismissal is reported once.
TEST_F(Overlays, FocusGoesBackOnlyWhenItIsStillInsideTheOverlay) {
  show_active(window.get());
  auto* container = new QWidget(window.get());
  container->setFocusPolicy(Qt::ClickFocus);
  container->show();

  field->setFocus();
  // Opening notes which widget has the focus, here field, and moves the focus to the container.
  auto state = popover::OverlayState::open(window.get(), container, true);
  EXPECT_EQ(focused(), container);
  EXPECT_TRUE(state->dismiss());
  EXPECT_EQ(focused(), field);
  EXPECT_FALSE(state->dismiss()) << "a second dismissal reports nothing";

  state = popover::OverlayState::open(window.get(), container, true);
  other_field->setFocus();  // the user clicked into another field
  EXPECT_TRUE(state->dismiss());
  // The focus has already left the container, so giving it back to the opener would take it from
  // the field chosen since.
  EXPECT_EQ(focused(), other_field);
}

TEST_F(Overlays, AMenuFromAPopoverLiesAboveItAndEscapeClosesOnlyTheMenu) {
  show_active(window.get());
  Popover::Props props;
  props.id = "pop";
  props.anchor = {{10, 10, 60, 20}, popover::PopoverSide::Below};
  props.content = two_fields();
  open_popover(props);
  // Makes the second field the menu's opener, so that the focus returns there and not to the
  // popover's panel.
  inside_popover("pop/second")->setFocus();
  open_menu(edit_items(), true);
  ASSERT_NE(menu_panel(), nullptr);
  // The window system hands the menu the keyboard before anyone can press:
  // the popover stays open for it.
  QApplication::processEvents();
  EXPECT_NE(popover_panel(), nullptr);

  EXPECT_EQ(QApplication::activePopupWidget(), menu_panel()) << "the menu is a pop-up window above the popover";
  // The first field takes focus on a click, so the focus staying on the second shows that the
  // press was used up by closing the menu. The popover, which also closes on outside presses, must
  // not take this as one.
  click_window(centre_of(inside_popover("pop/first")));
  EXPECT_EQ(log, Log{"dismissed"}) << "a press on the popover closes the menu";
  EXPECT_EQ(focused(), inside_popover("pop/second")) << "and goes no further";

  log.clear();
  open_menu(edit_items(), true);
  ASSERT_NE(menu_panel(), nullptr);
  // Each Escape closes one layer: the menu first, and then the popover that it was opened from.
  key_click(window.get(), "escape");
  EXPECT_EQ(log, Log{"dismissed"});
  EXPECT_EQ(focused(), inside_popover("pop/second"));
  key_click(window.get(), "escape");
  EXPECT_EQ(log, (Log{"dismissed", "popover dismissed"}));
}

// A floating window of the window (a detached panel) over where a popover
// opens: the popover becomes a pop-up window in front of both, and the
// floating window stays shown where it was.
class OverlaysUnderAFloatingWindow : public Overlays {
 protected:
  void SetUp() override {
    Overlays::SetUp();
    show_active(window.get());
    // The window is its parent, but Qt::Tool makes it a window of its own, kept in front of the
    // parent.
    floating = std::make_unique<QWidget>(window.get(), Qt::Tool);
    floating->setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), QSize(240, 200)));
    // The window keeps the keyboard, as after a click on it.
    floating->setAttribute(Qt::WA_ShowWithoutActivating);
    floating->show();
    QApplication::processEvents();
    // Takes the keyboard back if the floating window got it after all. The wait is needed because
    // activation arrives as an event, and a failure here keeps the test body from running.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  void TearDown() override {
    // The overlays go first, while the floating window that they opened over still exists.
    Overlays::TearDown();
    floating.reset();
  }

  // Two fields and a line to type into.
  static std::function<void(ElementScope&)> fields_and_line(int* returns) {
    return [returns](ElementScope& inside) {
      two_fields()(inside);
      auto& line = inside.child<QLineEdit>("pop/name");
      line.setFixedWidth(120);
      // The content runs at each render and gets the same line back. Without this disconnect the
      // connections would pile up, and one Return would be counted several times.
      QObject::disconnect(&line, &QLineEdit::returnPressed, nullptr, nullptr);
      QObject::connect(&line, &QLineEdit::returnPressed, [returns] { ++*returns; });
    };
  }
  Popover::Props source_popover(int* returns) {
    Popover::Props props;
    props.id = "pop";
    props.title = "Source";
    // Clear of the field below, for a press outside.
    props.anchor = {{250, 10, 60, 20}, popover::PopoverSide::Below};
    props.content = fields_and_line(returns);
    return props;
  }

  std::unique_ptr<QWidget> floating;
};

TEST_F(OverlaysUnderAFloatingWindow, APopoverIsAPopUpWindowThatKeepsItsKeys) {
  field->setFocus();
  int returns = 0;
  open_popover(source_popover(&returns));
  QApplication::processEvents();
  ASSERT_NE(popover_panel(), nullptr);
  EXPECT_TRUE(popover_panel()->isWindow());
  EXPECT_EQ(QApplication::activePopupWidget(), popover_panel());
  EXPECT_FALSE(asking(window.get())) << "the floating window is not sent behind";
  EXPECT_TRUE(floating->isVisible());
  // Centred under the anchor: its middle is 250 + 60 / 2 = 280, less half the panel's width, and
  // its top is at 38. The panel is a window now, so its place is compared on the screen.
  EXPECT_EQ(popover_panel()->mapToGlobal(QPoint(0, 0)),
            window->mapToGlobal(QPoint(280 - popover_panel()->width() / 2, 10 + 20 + 8)));
  EXPECT_EQ(focused(), popover_panel());

  const auto dialog = dump_node(window.get(), "pop");
  EXPECT_EQ(dialog["role"], "dialog");
  EXPECT_EQ(dialog["name"], "Source");

  // Three focusable widgets, so the fourth Tab comes round to the first.
  for (const char* want : {"pop/first", "pop/second", "pop/name", "pop/first"}) {
    key_click(window.get(), "tab");
    EXPECT_EQ(focused(), inside_popover(want)) << want;
  }
  key_click(window.get(), "shift-tab");
  auto* line = static_cast<QLineEdit*>(inside_popover("pop/name"));
  ASSERT_EQ(focused(), line);
  // The keys are sent with the main window as their target, yet the letters have to end up in the
  // pop-up's line.
  for (const char* letter : {"g", "l", "o", "w"}) key_click(window.get(), letter);
  EXPECT_EQ(line->text(), "glow");
  key_click(window.get(), "enter");
  EXPECT_EQ(returns, 1);
  EXPECT_TRUE(log.empty()) << "Return stays in the field";

  // A menu from inside gives the keyboard back to the popover.
  inside_popover("pop/second")->setFocus();
  open_menu(edit_items(), true);
  QApplication::processEvents();
  ASSERT_NE(menu_panel(), nullptr);
  EXPECT_EQ(QApplication::activePopupWidget(), menu_panel());
  // Both rectangles are in screen coordinates, since the geometry of a window is given there.
  EXPECT_TRUE(menu_panel()->geometry().intersects(QRect(window->mapToGlobal(QPoint(0, 0)), window->size())))
      << "placed in the window's room";
  key_click(window.get(), "escape");
  EXPECT_EQ(log, Log{"dismissed"});
  EXPECT_EQ(QApplication::activePopupWidget(), popover_panel());
  EXPECT_EQ(focused(), inside_popover("pop/second"));

  key_click(window.get(), "escape");
  // Closing the menu and then the popover gives one entry each, and the active pop-up goes from
  // the menu to the popover to none.
  EXPECT_EQ(log, (Log{"dismissed", "popover dismissed"}));
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  // The offscreen platform then hands the keyboard to the floating window,
  // which an X server does not: the window's own focus tells.
  EXPECT_EQ(window->focusWidget(), field);
  EXPECT_TRUE(floating->isVisible());
}

TEST_F(OverlaysUnderAFloatingWindow, APressOutsideThePopUpDismissesItWithoutReachingWhatLiesBeneath) {
  int returns = 0;
  open_popover(source_popover(&returns));
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activePopupWidget(), popover_panel());
  const QPoint at = centre_of(below);
  // The click is sent to the window's own native window, so the floating one in front does not
  // receive it in its place.
  click_window(at);
  EXPECT_EQ(below->presses, 0);
  EXPECT_EQ(log, Log{"popover dismissed"});
  // Lets the pop-up finish closing before the second click at the same point.
  QApplication::processEvents();
  click_window(at);
  EXPECT_EQ(below->presses, 1) << "nothing is left to catch it";
}

// A choice list opened inside the pop-up reaches past its edge: it is a
// pop-up above it, not cut by it, and Escape closes it alone.
TEST_F(OverlaysUnderAFloatingWindow, APopoverFromInsideThePopUpIsAPopUpAboveIt) {
  bool inner_open = false;
  int returns = 0;
  Popover::Props props = source_popover(&returns);
  // Reads inner_open at each render, so the test opens the list by setting it and rendering, and
  // the list's own handler closes it the same way.
  props.content = [this, &inner_open, &returns](ElementScope& inside) {
    fields_and_line(&returns)(inside);
    if (!inner_open) return;
    Popover::Props list;
    list.id = "pop/list";
    list.title = "Interpolation";
    // Below the last field, longer than the popover.
    list.anchor = {{0, 60, 80, 20}, popover::PopoverSide::Below};
    list.content = [](ElementScope& rows) {
      for (const char* id : {"pop/list/a", "pop/list/b", "pop/list/c", "pop/list/d"}) {
        auto& row = rows.child<QWidget>(id);
        row.setFocusPolicy(Qt::StrongFocus);
        row.setFixedSize(80, 30);
      }
    };
    // The list needs its own handler, because open_popover() sets one for the outer popover alone.
    // The render is deferred so that the list is not released while it is still reporting.
    list.on_event = [this, &inner_open](popover::PopoverEvent) {
      log.push_back("list dismissed");
      inner_open = false;
      defer([this] { render(); });
    };
    inside.child<Popover>(list.id).set(list);
  };
  open_popover(props);
  QApplication::processEvents();
  QWidget* outer = popover_panel();
  ASSERT_NE(outer, nullptr);
  inside_popover("pop/second")->setFocus();
  inner_open = true;
  render();
  QApplication::processEvents();
  // Searches inside the outer panel, because popover_widget() returns the first popover it finds
  // in the window.
  auto lists = deck::testing::kit_children<Popover>(outer);
  ASSERT_EQ(lists.size(), 1u);
  QWidget* list = &lists.front()->panel();
  EXPECT_TRUE(list->isWindow());
  EXPECT_EQ(QApplication::activePopupWidget(), list);
  const QRect outer_rect(outer->mapToGlobal(QPoint(0, 0)), outer->size());
  // The list has to reach below the outer panel on the screen, which it could not do as a child
  // widget cut off at the panel's edge.
  EXPECT_GT(list->mapToGlobal(QPoint(0, list->height())).y(), outer_rect.bottom()) << "it reaches past the popover";
  EXPECT_EQ(list->mapToGlobal(QPoint(0, 0)).y(), outer->mapToGlobal(QPoint(0, 60 + 20 + 8)).y());

  key_click(window.get(), "escape");
  QApplication::processEvents();
  EXPECT_EQ(log, Log{"list dismissed"});
  EXPECT_EQ(QApplication::activePopupWidget(), outer) << "the popover stays, with the keyboard";
  // The focus may come back to the field or to the panel itself; what counts is that it is not
  // lost to the window.
  EXPECT_TRUE(outer->isAncestorOf(focused()) || focused() == outer);
}

// Where nothing in it takes the keyboard, a pop-up window would take it from
// the field it belongs to: the note is a window that leaves the keyboard
// there, in front of the floating window all the same, and its shield goes
// with it.
TEST_F(OverlaysUnderAFloatingWindow, ANoteThatLeavesTheKeysWithItsOpenerIsAWindowInFrontAll) {
  // The picture is a window of its own, with no widget for a press to reach.
  QWindow picture(window->windowHandle());
  // Below the window's widgets, which sit at the top, so that it covers none of them.
  picture.setGeometry(QRect(QPoint(0, 220), QSize(80, 40)));
  picture.show();
  const struct {
    const char* where;
    std::function<void()> press;
  } presses[] = {
      {"a widget of the window", [this] { click_window(centre_of(below)); }},
      {"a window with no widget",
       [&picture] {
         QTest::mouseClick(&picture, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
         QApplication::processEvents();
       }},
  };
  // Both rounds share the window and the counters, so the log, the presses and the focus are set
  // anew each time.
  for (const auto& press : presses) {
    SCOPED_TRACE(press.where);
    log.clear();
    below->presses = 0;
    field->setFocus();
    Popover::Props props;
    props.id = "pop";
    props.anchor = {{10, 10, 60, 20}, popover::PopoverSide::Below};
    // This is what makes the difference: the popover becomes a tool tip window, not a pop-up, and
    // the field keeps the keyboard.
    props.takes_focus = false;
    props.content = [](ElementScope& inside) { inside.child<QLabel>("pop/message").setText("Out of range"); };
    open_popover(props);
    QApplication::processEvents();
    ASSERT_NE(popover_panel(), nullptr);
    EXPECT_TRUE(popover_panel()->isWindow());
    EXPECT_EQ(popover_panel()->windowType(), Qt::ToolTip);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(focused(), field);
    EXPECT_TRUE(floating->isVisible());
    EXPECT_FALSE(dump_node(window.get(), "pop").is_null()) << "its window's tree holds it";

    // The shield has to see both kinds of press, including one on a native window where no widget
    // would ever hear of it.
    press.press();
    EXPECT_EQ(below->presses, 0);
    EXPECT_EQ(log, Log{"popover dismissed"});
    QApplication::processEvents();
    click_window(centre_of(below));
    EXPECT_EQ(below->presses, 1) << "nothing is left to catch it";
  }
}

TEST_F(Overlays, OpeningAnOverlayTakesDownTheHintCard) {
  show_active(window.get());
  // Compared as a difference, because the card may have been hidden before the menu opens. Opening
  // has to hide it exactly once more.
  const int hides = kit().hint_panel->hides();
  open_menu(edit_items());
  EXPECT_EQ(kit().hint_panel->hides(), hides + 1);
}

TEST_F(Overlays, TheEditorsMenuOpensAsAContextMenuAndActsOnTheText) {
  // The presenter is set for the whole process and not for this editor, so the test takes it away
  // again at its end.
  menu::install_edit_menu_presenter();
  auto* view = new text_editor::TextEditorView("foo bar");
  static_cast<QVBoxLayout*>(window->layout())->insertWidget(0, view);
  view->editor().mouse_enabled = true;
  view->refresh();
  show_active(window.get());
  view->setFocus();
  view->repaint();

  // A right click on the text opens the menu through the presenter, not through the fixture's
  // open_menu(), so nothing goes to the log here. The menu's top lines up with the height of the
  // click.
  mouse_click(view, QPoint(4, view->height() / 2), Qt::RightButton);
  ASSERT_NE(menu_panel(), nullptr);
  EXPECT_EQ(focused(), menu_panel());
  EXPECT_EQ(menu_panel()->mapToGlobal(QPoint(0, 0)).y(), view->mapToGlobal(QPoint(0, view->height() / 2)).y());
  EXPECT_TRUE(deck::testing::has_state(dump_node(window.get(), "edit-menu/cut"), "disabled")) << "nothing selected";
  // The node is a temporary that is not const, so a missing key reads as null instead of failing.
  EXPECT_EQ(dump_node(window.get(), "edit-menu")["active_descendant"], nullptr);
  key_click(window.get(), "down");
  EXPECT_EQ(dump_node(window.get(), "edit-menu")["active_descendant"], "edit-menu/paste") << "the first enabled item";
  // Uses the type-ahead: the letter moves the highlight from Paste to Select All, and Return then
  // selects the 7 characters of "foo bar".
  key_click(window.get(), "s");
  key_click(window.get(), "enter");
  EXPECT_EQ(view->editor().buffer.selection.end - view->editor().buffer.selection.start, 7u) << "Select All";
  EXPECT_EQ(focused(), view);
  // The editor's own record that a menu is open has to be cleared both after a choice and after
  // Escape; the second half checks the latter.
  EXPECT_FALSE(view->editor().menu_anchor);
  EXPECT_EQ(menu_widget(), nullptr);

  mouse_click(view, QPoint(4, view->height() / 2), Qt::RightButton);
  ASSERT_NE(menu_panel(), nullptr);
  key_click(window.get(), "escape");
  EXPECT_FALSE(view->editor().menu_anchor);
  EXPECT_EQ(menu_widget(), nullptr);
  EXPECT_EQ(focused(), view);
  text_editor::set_edit_menu_presenter(nullptr);
}

}  // namespace
}  // namespace ov_ui
