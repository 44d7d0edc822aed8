/*
 * Checks a drop-down choice in two layers: the pure row plan, which turns options into headings,
 * rows and a height, and the live widget in a real window. The fixture puts the choice between two
 * focusable widgets, so a test can tell where focus goes when the list shuts. Tests set the props,
 * show the window, open the list by mouse, key or accessibility action, and then read the
 * highlight, the focus, the accessibility nodes and the values collected in picked.
 */
#include "ov_ui/rack/rack_choice.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>
#include <vector>

#include "kit_testing.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/init.h"
#include "ov_ui/keys.h"
#include "ov_ui/overlay_host.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"

namespace ov_ui::rack {
namespace {

using namespace ov_ui_testing;
using deck::testing::dump_node;
using deck::testing::has_state;

// Each value equals its index, so one number names an option, its row id and the value reported
// for it.
std::vector<ChoiceOption> numbered(int count) {
  std::vector<ChoiceOption> options;
  for (int i = 0; i < count; ++i) options.push_back({QString("Mode %1").arg(i), {}, {}, std::uint32_t(i)});
  return options;
}

// An empty string leaves that option without a group.
std::vector<ChoiceOption> grouped(std::initializer_list<const char*> groups) {
  std::vector<ChoiceOption> options;
  std::uint32_t value = 0;
  for (const char* group : groups) options.push_back({"Option", {}, group, value++});
  return options;
}

TEST(ChoiceRows, HeightsAddUpToACapAndGroupsGetOneHeadingEach) {
  // Plain rows are 34 high, so nine make 306 and twelve would make 408. A detail line raises its
  // row to 54.
  EXPECT_EQ(plan_choice_rows(numbered(9)).height, 306);
  EXPECT_EQ(plan_choice_rows(numbered(12)).height, kChoiceListCap) << "408 capped";
  auto detailed = numbered(2);
  detailed[1].detail = "Slower";
  EXPECT_EQ(plan_choice_rows(detailed).height, 34 + 54);

  struct Case {
    std::initializer_list<const char*> groups;
    std::vector<std::size_t> option_rows;
  };
  // The numbers are row positions with headings counted. In the first case heading A is row 0 and
  // heading B is row 4, which pushes the last option to 5. An ungrouped option gets no heading and
  // does not end the group before it, so A, none, A has a single heading. A different group in
  // between does end it, so A, B, A shows A twice.
  for (const auto& c : {Case{{"A", "A", "", "B"}, {1, 2, 3, 5}}, Case{{"A", "", "A"}, {1, 2, 3}},
                        Case{{"A", "B", "A"}, {1, 3, 5}}, Case{{"", ""}, {0, 1}}}) {
    const auto plan = plan_choice_rows(grouped(c.groups));
    EXPECT_EQ(plan.option_row, c.option_rows);
  }
  const auto plan = plan_choice_rows(grouped({"A", "A", "", "B"}));
  EXPECT_EQ(plan.height, 24 + 34 * 3 + 24 + 34);
  EXPECT_EQ(plan.rows[4].heading, "B");
}

class Choice : public deck::testing::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    kit();
    window->resize(420, 520);
    auto* layout = new QVBoxLayout(window.get());
    // Added before the choice, as after is added behind it, so that Tab and Shift-Tab from the
    // choice land on different widgets.
    other = new QWidget;
    other->setFocusPolicy(Qt::StrongFocus);
    other->setFixedSize(30, 30);
    layout->addWidget(other);
    choice = new RackChoice;
    layout->addWidget(choice, 0, Qt::AlignLeft);
    after = new QWidget;
    after->setFocusPolicy(Qt::StrongFocus);
    after->setFixedSize(30, 30);
    layout->addWidget(after);
    layout->addStretch();
    // The window's own Tab order, as a deck window keeps it.
    tab_keys.push_back(on_action<FocusNext>(window.get(), [this](const FocusNext&, DispatchContext&) {
      move_focus(window.get(), true);
    }));
    tab_keys.push_back(on_action<FocusPrevious>(window.get(), [this](const FocusPrevious&, DispatchContext&) {
      move_focus(window.get(), false);
    }));
  }

  // By default option 2 of 0..3 is selected. The callback only records values and does not change
  // the selection in the props.
  RackChoice::Props props(int count = 4, std::uint32_t selected = 2) {
    RackChoice::Props made;
    made.options = numbered(count);
    made.id = "inspector/mode";
    made.label = "Mode";
    made.selected = selected;
    made.on_change = [this](std::uint32_t value) { picked.push_back(value); };
    return made;
  }
  void show() {
    show_active(window.get());
    window->repaint();
  }
  // Opening finishes in the event loop: the list has the focus only once the pending events have
  // run.
  void open_by_click() {
    mouse_click(choice, QPoint(10, 10));
    QApplication::processEvents();
  }
  QWidget* focused() const { return QApplication::focusWidget(); }
  // The cast is unchecked and relies on the list being a scroll area; a null list stays null.
  QScrollArea* list() const { return static_cast<QScrollArea*>(choice->list()); }

  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QWidget* other = nullptr;
  RackChoice* choice = nullptr;
  QWidget* after = nullptr;
  std::vector<Subscription> tab_keys;
  std::vector<std::uint32_t> picked;
};

TEST_F(Choice, TheButtonShowsTheCurrentOptionOrAsksForOne) {
  choice->set(props(4, 2));
  show();
  auto node = dump_node(window.get(), "inspector/mode");
  EXPECT_EQ(node["role"], "combo box");
  EXPECT_EQ(node["name"], "Mode");
  EXPECT_EQ(node["value"], "Mode 2");
  EXPECT_FALSE(has_state(node, "expanded"));

  // The values run from 0 to 3, so 9 matches none and the button shows its prompt. The highlight
  // then starts at row 0, but that row must not be announced as selected.
  choice->set(props(4, 9));
  EXPECT_EQ(dump_node(window.get(), "inspector/mode")["value"], "Choose\u2026");
  open_by_click();
  EXPECT_EQ(choice->highlighted(), 0u) << "no option has the value: from the top";
  EXPECT_FALSE(has_state(dump_node(window.get(), "inspector/mode/option/0"), "selected"));
}

TEST_F(Choice, TheListOpensUnderTheButtonTakesFocusAndPicksWithTheKeys) {
  choice->set(props(4, 2));
  show();
  other->setFocus();
  open_by_click();
  ASSERT_TRUE(choice->is_open());
  ASSERT_NE(list(), nullptr);
  EXPECT_EQ(focused(), list()) << "after the frame that opened it";
  EXPECT_EQ(choice->highlighted(), 2u);
  EXPECT_TRUE(has_state(dump_node(window.get(), "inspector/mode"), "expanded"));
  const auto option = dump_node(window.get(), "inspector/mode/option/2");
  EXPECT_EQ(option["role"], "list-box option");
  EXPECT_EQ(option["name"], "Mode 2");
  EXPECT_TRUE(has_state(option, "selected"));
  EXPECT_EQ(list()->height(), 4 * 34);
  // The list is a child inside the same window, not a popup window of its own.
  EXPECT_EQ(list()->window(), window.get());
  EXPECT_GE(list()->mapTo(window.get(), QPoint()).y(), choice->mapTo(window.get(), QPoint()).y() + choice->height());

  // Starting from the selected row 2, the first press reaches 3 and the other two have no effect.
  for (const char* key : {"down", "down", "down"}) key_click(window.get(), key);
  EXPECT_EQ(choice->highlighted(), 3u) << "no wrap at the end";
  // The focus stays on the list; a screen reader hears the lit row as
  // focused, and where it stands among the options.
  EXPECT_EQ(focused(), list());
  EXPECT_TRUE(has_state(dump_node(window.get(), "inspector/mode/option/3"), "focused"));
  EXPECT_FALSE(has_state(dump_node(window.get(), "inspector/mode/option/2"), "focused"));
  // Five presses from row 3 are two more than needed to reach 0.
  for (const char* key : {"up", "up", "up", "up", "up"}) key_click(window.get(), key);
  EXPECT_EQ(choice->highlighted(), 0u) << "nor at the start";
  key_click(window.get(), "enter");
  EXPECT_EQ(picked, std::vector<std::uint32_t>{0});
  EXPECT_FALSE(choice->is_open());
  EXPECT_EQ(focused(), choice);
}

TEST_F(Choice, PickingTheSelectedOptionStillReportsItAndEveryDismissalCloses) {
  choice->set(props(4, 1));
  show();
  open_by_click();
  auto* row = window->findChild<QWidget*>("inspector/mode/option/1");
  ASSERT_NE(row, nullptr);
  mouse_click(row, QPoint(5, 5));
  EXPECT_EQ(picked, std::vector<std::uint32_t>{1});
  EXPECT_FALSE(choice->is_open());

  open_by_click();
  key_click(window.get(), "escape");
  EXPECT_FALSE(choice->is_open());
  EXPECT_EQ(focused(), choice);

  open_by_click();
  // Sent to the native window rather than to a widget, at a point near the bottom right corner,
  // away from the button.
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 500));
  QApplication::processEvents();
  EXPECT_FALSE(choice->is_open());
  // Still the one value from the row click: neither Escape nor the click outside reports a pick.
  EXPECT_EQ(picked.size(), 1u);
}

TEST_F(Choice, TabFromTheOpenListShutsItAndMovesOnFromTheButton) {
  struct Case {
    const char* key;
    QWidget* lands;
  };
  // The focus is on the list when the key arrives, yet it must land on the button's neighbour, as
  // if the button itself had been left.
  for (const auto& c : {Case{"tab", after}, Case{"shift-tab", other}}) {
    SCOPED_TRACE(c.key);
    choice->set(props());
    show();
    open_by_click();
    ASSERT_EQ(focused(), list());
    key_click(window.get(), c.key);
    EXPECT_FALSE(choice->is_open());
    EXPECT_FALSE(has_state(dump_node(window.get(), "inspector/mode"), "expanded"));
    EXPECT_EQ(focused(), c.lands);
    EXPECT_TRUE(picked.empty()) << "moving on picks nothing";
  }
}

TEST_F(Choice, EnterAndTheExpandActionOpenItButADisabledChoiceStaysShut) {
  choice->set(props());
  show();
  choice->setFocus();
  key_click(window.get(), "enter");
  EXPECT_TRUE(choice->is_open());
  key_click(window.get(), "escape");
  EXPECT_FALSE(choice->is_open());

  auto disabled = props();
  disabled.disabled = true;
  // Mouse, Enter and an accessibility click are each tried, since any of them could open an
  // enabled choice. The button must also drop out of the Tab order.
  choice->set(disabled);
  open_by_click();
  choice->setFocus();
  key_click(window.get(), "enter");
  click(choice, ClickSource::Accessibility);
  EXPECT_FALSE(choice->is_open());
  const auto order = tab_order(window.get());
  EXPECT_EQ(std::find(order.begin(), order.end(), choice), order.end());

  // Setting enabled props again is enough to make the same widget usable.
  choice->set(props());
  auto* iface = QAccessible::queryAccessibleInterface(choice);
  ASSERT_NE(iface->actionInterface(), nullptr);
  iface->actionInterface()->doAction("expand");
  EXPECT_TRUE(choice->is_open());
}

TEST_F(Choice, ALongListScrollsToTheCurrentOption) {
  auto many = props(12, 11);
  // One grouped option adds a heading, which must be found under an id of its own beside the
  // option rows.
  many.options[0].group = "Common";
  choice->set(many);
  show();
  open_by_click();
  ASSERT_NE(list(), nullptr);
  EXPECT_EQ(list()->height(), kChoiceListCap);
  EXPECT_GT(list()->verticalScrollBar()->value(), 0) << "the last option is brought into view";
  EXPECT_NE(window->findChild<QWidget*>("inspector/mode/group/0"), nullptr);
}

TEST_F(Choice, ANarrowButtonShrinksItsTextToThreeQuartersThenCutsIt) {
  auto narrow = props();
  // Option 2 is the selected one by default, so this long label is the text the button has to fit.
  narrow.options[2].label = "A rather long option name";
  narrow.width = 90;
  choice->set(narrow);
  show();
  EXPECT_EQ(choice->width(), 90);
  auto* text = deck::testing::kit_child<deck::DeckText>(choice);
  ASSERT_NE(text, nullptr);
  text->repaint();
  EXPECT_NEAR(text->scale(), 0.75f, 0.01f);
  // The text stays wider than its parent even at the smallest scale, so the parent's edge does the
  // cutting.
  EXPECT_GT(text->width(), text->parentWidget()->width()) << "the rest is cut off";
}

}  // namespace
}  // namespace ov_ui::rack
