/*
 * Checks that descriptions attached to plain widgets read the same through Qt's accessibility
 * interfaces and through the JSON that ui_dump writes. A test builds an A11yNode, applies it to a
 * widget under an id, and reads it back by one or both routes. The Described tests share a window
 * of five widgets whose listeners write to one log, so the order of actions across widgets can be
 * compared as a single list.
 */
#include "ov_ui/a11y/a11y_node.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ov_ui/a11y/text_access.h"
#include "ov_ui/dump.h"
#include "ov_ui/element_scope.h"
#include "ov_ui/keys.h"
#include "ov_ui_testing/input.h"

namespace ov_ui {
namespace {

using a11y::A11yAction;
using a11y::A11yNode;
using a11y::A11yRange;
using a11y::Role;

// Qt keeps ownership of the interface, so callers must not delete it.
QAccessibleInterface* accessible(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }
std::string text_of(QWidget* widget, QAccessible::Text kind) { return accessible(widget)->text(kind).toStdString(); }

// Leaves every other field at its default, so that a test sets only what it is about.
A11yNode node(Role role, std::string label) {
  A11yNode node;
  node.role = role;
  node.label = std::move(label);
  return node;
}

// Applying a node overwrites role, id and label, but an absent optional field leaves the widget's
// earlier one alone. Code that applies twice to one widget therefore cannot clear a value by
// leaving it out.
TEST(A11yNode, OptionalFieldsSurviveANodeThatLeavesThemAbsent) {
  QWidget element;
  auto first = node(Role::Slider, "Gain");
  first.value = "-3 dB";
  first.description = "Changed from look";
  first.placeholder = "none";
  first.range = A11yRange{0.25, 0, 1, 0.05};
  first.expanded = true;
  first.apply(element, "deck/gain");

  node(Role::Button, "Level").apply(element, "deck/level");
  auto* iface = accessible(&element);
  EXPECT_EQ(iface->role(), QAccessible::Button);
  EXPECT_EQ(element.objectName(), "deck/level");
  EXPECT_EQ(text_of(&element, QAccessible::Name), "Level");
  EXPECT_EQ(text_of(&element, QAccessible::Value), "-3 dB");
  EXPECT_EQ(text_of(&element, QAccessible::Description), "Changed from look");
  // The range outlives the change of role: the widget is a button now and still offers a value.
  ASSERT_NE(iface->valueInterface(), nullptr);
  EXPECT_DOUBLE_EQ(iface->valueInterface()->currentValue().toDouble(), 0.25);
  EXPECT_TRUE(iface->state().expanded);
}

// The disabled and invalid flags are set together. A second node with neither flag changes
// nothing, while one with either flag replaces both: disabled followed by invalid ends as invalid
// only, not as the two combined.
TEST(A11yNode, FlagsReplaceAnEarlierHookOnlyWhenOneIsSet) {
  // The first four say what the two nodes set, the last two what must hold after both.
  struct Case {
    bool first_disabled, first_invalid, second_disabled, second_invalid;
    bool disabled, invalid;
  };
  for (const auto& c : std::vector<Case>{
           {true, false, false, false, true, false},  // no flag: the first hook stays
           {true, false, false, true, false, true},   // a flag: the hook is replaced
           {false, true, true, false, true, false},
           {false, false, true, false, true, false},
       }) {
    QWidget window;
    auto* element = new QWidget(&window);
    window.show();
    auto first = node(Role::Button, "A");
    first.disabled = c.first_disabled;
    first.invalid = c.first_invalid;
    first.apply(*element, "a/a");
    auto second = node(Role::Button, "A");
    second.disabled = c.second_disabled;
    second.invalid = c.second_invalid;
    second.apply(*element, "a/a");
    EXPECT_EQ(bool(accessible(element)->state().disabled), c.disabled);
    // The invalid flag is looked up in the dump's list of states, the disabled one in Qt's own
    // state.
    const auto dumped = nlohmann::json::parse(ui_dump(&window))["children"][0]["states"];
    EXPECT_EQ(std::find(dumped.begin(), dumped.end(), "invalid") != dumped.end(), c.invalid) << dumped;
  }
}

// Unlike a bare second apply, a second render through ElementScope drops what the new node leaves
// out: the description becomes empty and the disabled flag goes, though the id and widget type are
// the same.
TEST(A11yNode, AWidgetRenderedAnewStartsFromAClearNode) {
  QWidget parent;
  ElementScope scope(&parent);
  const auto render = [&](std::optional<std::string> description, bool disabled) {
    scope.begin();
    auto& knob = scope.child<QWidget>("deck/gain");
    auto described = node(Role::Slider, "Gain");
    described.description = std::move(description);
    described.disabled = disabled;
    described.apply(knob, "deck/gain");
    scope.end();
    return &knob;
  };
  render("Changed from look", true);
  auto* knob = render(std::nullopt, false);
  EXPECT_EQ(text_of(knob, QAccessible::Description), "");
  EXPECT_FALSE(accessible(knob)->state().disabled);
}

// A text field's text as assistive technology reads and selects it.
class FakeText final : public a11y::TextAccess {
 public:
  // The é is one QString character but two bytes in UTF-8, so a count of 5 and the slice from 1 to
  // 3 fail if offsets are ever taken in bytes.
  QString text() const override { return "héllo"; }
  // The cursor sits at the end of the selection, so moving the selection moves it too.
  int cursor() const override { return selection_.second; }
  std::pair<int, int> selection() const override { return selection_; }
  void set_selection(int start, int end) override { selection_ = {start, end}; }
  // Characters are 7 px wide: offset 1 covers x from 7 to 13, and offset_at divides by 7 to get
  // back to 1.
  QRect character_rect(int offset) const override { return QRect(offset * 7, 0, 7, 14); }
  int offset_at(QPoint point) const override { return point.x() / 7; }

 private:
  // Equal ends mean nothing is selected, with the cursor behind the last of the five characters.
  std::pair<int, int> selection_{5, 5};
};

TEST(A11yText, TheTextInterfaceServesTheWidgetsText) {
  QWidget window;
  auto* field = new QWidget(&window);
  FakeText text;
  auto name = node(Role::TextField, "Look name");
  name.placeholder = "Untitled";
  name.apply(*field, "library/save-name");
  // Attached separately from the node, and through a pointer, so the widget reads the live object
  // and selections made through Qt land in it.
  a11y::set_text_access(*field, &text);
  window.show();
  auto* iface = accessible(field)->textInterface();
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->characterCount(), 5);
  EXPECT_EQ(iface->text(1, 3), "él");
  EXPECT_EQ(iface->cursorPosition(), 5);
  // The empty selection at 5 counts as none, not as one of length zero.
  EXPECT_EQ(iface->selectionCount(), 0);
  iface->setSelection(0, 1, 4);
  int start = 0, end = 0;
  iface->selection(0, &start, &end);
  EXPECT_EQ(std::pair(start, end), std::pair(1, 4));
  const QRect second = iface->characterRect(1);
  EXPECT_EQ(second.size(), QSize(7, 14));
  // Qt's text interface works in screen coordinates. Sending the centre back tests both
  // conversions against each other, wherever the window is placed.
  EXPECT_EQ(iface->offsetAtPoint(second.center()), 1);
  EXPECT_TRUE(accessible(field)->state().editable);
  EXPECT_EQ(nlohmann::json::parse(ui_dump(&window))["children"][0]["placeholder"], "Untitled");
}

// A small deck: a knob, a key, a check key and a text field in one window.
class Described : public ::testing::Test {
 protected:
  // Everything is described and wired before the window is shown at the end, so the tests start
  // from a complete, active window.
  Described() {
    window.setWindowTitle("Orvelune");
    window.setObjectName("main");
    window.resize(300, 200);
    auto* layout = new QVBoxLayout(&window);
    // The layout belongs to the window, so adding the widgets makes the window their parent and
    // owner. This order also fixes the child indexes the tests use: knob 0, key 1, check 2, codec
    // 3, label 4.
    for (QWidget* widget : {knob, key, check, codec, static_cast<QWidget*>(label)}) layout->addWidget(widget);
    // The window's only tab stop, and the dump test expects it to hold the focus once the window
    // is active.
    knob->setFocusPolicy(Qt::TabFocus);

    auto gain = node(Role::Slider, "Gain");
    gain.value = "50 %";
    gain.description = "Return to type a value";
    gain.range = A11yRange{0.5, 0, 1, 0.05};
    gain.apply(*knob, "deck/gain");
    listeners.push_back(a11y::on_action(*knob, A11yAction::Increment, [this] { log.push_back("increment"); }));
    listeners.push_back(a11y::on_action(*knob, A11yAction::Decrement, [this] { log.push_back("decrement"); }));
    // std::to_string writes six decimals, so 0.75 is logged as "set 0.750000".
    listeners.push_back(a11y::on_set_value(*knob, [this](double v) { log.push_back("set " + std::to_string(v)); }));

    node(Role::Button, "Play").apply(*key, "transport/play");
    listeners.push_back(on_click(key, [this](ClickSource source) {
      // The source tells a press made through accessibility from one made with the pointer or
      // keys.
      log.push_back(source == ClickSource::Accessibility ? "press" : "click");
    }));

    auto loop = node(Role::CheckBox, "Loop");
    loop.value = "On";
    loop.apply(*check, "transport/loop");
    a11y::set_toggled(*check, true);

    auto entry = node(Role::ComboBox, "Codec");
    entry.value = "ProRes 422 HQ";
    // False is not the same as absent: it marks the widget as expandable and now collapsed.
    entry.expanded = false;
    entry.invalid = true;
    entry.apply(*codec, "render-queue/codec");
    listeners.push_back(a11y::on_action(*codec, A11yAction::Expand, [this] { log.push_back("expand"); }));
    ov_ui_testing::show_active(&window);
  }

  QWidget window;
  QWidget* knob = new QWidget;
  QWidget* key = new QWidget;
  QWidget* check = new QWidget;
  QWidget* codec = new QWidget;
  QLabel* label = new QLabel("plain");
  // Declared after the window, so the subscriptions end before the widgets they listen to are
  // destroyed.
  std::vector<Subscription> listeners;
  std::vector<std::string> log;
};

TEST_F(Described, QtsAccessibilityReadsTheDescriptions) {
  auto* slider = accessible(knob);
  EXPECT_EQ(slider->role(), QAccessible::Slider);
  EXPECT_EQ(text_of(knob, QAccessible::Name), "Gain");
  EXPECT_EQ(text_of(knob, QAccessible::Value), "50 %");
  auto* value = slider->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), 0);
  EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 1);
  EXPECT_DOUBLE_EQ(value->minimumStepSize().toDouble(), 0.05);
  auto* actions = slider->actionInterface();
  ASSERT_NE(actions, nullptr);
  const auto names = actions->actionNames();
  // The offered actions follow from the listeners: the knob has increment and decrement ones but
  // no click listener, hence no press.
  EXPECT_TRUE(names.contains(QAccessibleActionInterface::increaseAction()));
  EXPECT_TRUE(names.contains(QAccessibleActionInterface::decreaseAction()));
  EXPECT_FALSE(names.contains(QAccessibleActionInterface::pressAction()));
  actions->doAction(QAccessibleActionInterface::increaseAction());
  actions->doAction(QAccessibleActionInterface::decreaseAction());
  value->setCurrentValue(0.75);

  EXPECT_EQ(accessible(key)->role(), QAccessible::Button);
  accessible(key)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(log, (std::vector<std::string>{"increment", "decrement", "set 0.750000", "press"}));

  EXPECT_EQ(accessible(check)->role(), QAccessible::CheckBox);
  EXPECT_TRUE(accessible(check)->state().checked);
  EXPECT_TRUE(accessible(codec)->state().collapsed);
  // A text value alone gives no value interface; that takes a range, which the codec lacks.
  EXPECT_EQ(accessible(codec)->valueInterface(), nullptr);

  // The tree reaches the described widgets from the window.
  auto* root = accessible(&window);
  EXPECT_EQ(root->indexOfChild(slider), 0);
}

TEST_F(Described, TheDumpWritesTheTree) {
  const auto dump = nlohmann::json::parse(ui_dump());
  const auto& windows = dump["windows"];
  // Looked up by id, so the test does not depend on where the window stands in the list.
  const auto main = std::find_if(windows.begin(), windows.end(), [](const auto& w) { return w["id"] == "main"; });
  ASSERT_NE(main, windows.end());
  EXPECT_EQ((*main)["name"], "Orvelune");
  EXPECT_EQ((*main)["role"], "window");
  const auto& children = (*main)["children"];
  ASSERT_EQ(children.size(), 5u);

  const auto& gain = children[0];
  EXPECT_EQ(gain["id"], "deck/gain");
  EXPECT_EQ(gain["role"], "slider");
  EXPECT_EQ(gain["value"], "50 %");
  EXPECT_EQ(gain["description"], "Return to type a value");
  EXPECT_EQ(gain["range"], (nlohmann::json{{"value", 0.5}, {"min", 0.0}, {"max", 1.0}, {"step", 0.05}}));
  // JSON arrays compare in order, so the order of actions and states is part of what is tested.
  // SetFocus appears without a listener, on the one widget that accepts focus.
  EXPECT_EQ(gain["actions"], (nlohmann::json{"Increase", "Decrease", "SetFocus"}));
  EXPECT_EQ(gain["states"], (nlohmann::json{"focusable", "focused"}));
  // Positions in the dump are relative to the window, not to the screen.
  const QRect at(knob->mapTo(&window, QPoint(0, 0)), knob->size());
  EXPECT_EQ(gain["rect"], (nlohmann::json{{"x", at.x()}, {"y", at.y()}, {"width", at.width()}, {"height", at.height()}}));

  // Braces around one string make a JSON array of one element, not a string.
  EXPECT_EQ(children[1]["actions"], nlohmann::json{"Press"});
  EXPECT_EQ(children[2]["states"], (nlohmann::json{"checkable", "checked"}));
  const auto& codec_node = children[3];
  EXPECT_EQ(codec_node["id"], "render-queue/codec");
  EXPECT_EQ(codec_node["role"], "combo box");
  EXPECT_EQ(codec_node["states"], (nlohmann::json{"collapsed", "expandable", "invalid"}));
  EXPECT_EQ(codec_node["actions"], nlohmann::json{"expand"});
  // The key is written with a null value, not left out; reading a missing key from a const JSON
  // object is not allowed.
  EXPECT_EQ(codec_node["range"], nullptr);
  EXPECT_EQ(children[4]["role"], "static text");
  EXPECT_EQ(children[4]["name"], "plain");
}

TEST_F(Described, TheDumpIsWrittenToAFile) {
  const auto dir = std::filesystem::path(std::getenv("ORVELUNE_TEST_TMP") ? std::getenv("ORVELUNE_TEST_TMP") : "/tmp");
  std::filesystem::create_directories(dir);
  const auto file = dir / "ov_ui_dump.json";
  ASSERT_TRUE(write_ui_dump(file).ok());
  std::ifstream in(file);
  EXPECT_TRUE(nlohmann::json::parse(in).contains("windows"));
  // The writer does not create missing folders, and its error has to name the path so that the
  // reader can tell which file was refused.
  const auto refused = write_ui_dump(dir / "missing-folder" / "dump.json");
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("missing-folder/dump.json"), std::string::npos) << refused.error();
}

}  // namespace
}  // namespace ov_ui
