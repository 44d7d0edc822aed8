/*
 * Drives the numeric and the hex entry field as a user would, and checks what they report, show
 * and tell assistive technology. The fixture puts a plain knob and both fields in one window, and
 * its props builders install callbacks that append to events and colours, so each test can compare
 * the whole sequence of reports. A test sets props, shows the window as active, opens an editor by
 * click, key or link, puts text in it and ends the edit. The text formatting and the hex parser
 * are plain functions, checked first without a window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "kit_testing.h"
#include "ov_ui/deck/edit_group.h"
#include "ov_ui/deck/entry_link.h"
#include "ov_ui/deck/tooltip.h"
#include "ov_ui/hex_entry/hex_entry.h"
#include "ov_ui/keys.h"
#include "ov_ui/numeric_entry/numeric_entry.h"
#include "ov_ui/overlay_host.h"
#include "ov_ui/popover/popover.h"
#include "ov_ui/text_editor/text_editor_view.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"

namespace ov_ui {
namespace numeric_entry {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the event's own
// namespace; elsewhere a failed comparison would print raw bytes. The kind serves as an index into
// the names, so their order must follow the enumerators.
void PrintTo(const NumericEntryEvent& event, std::ostream* out) {
  static const char* const kinds[] = {"Began", "Committed", "Invalid", "Cancelled"};
  *out << kinds[int(event.kind)] << "(" << event.value << ", \"" << event.message << "\")";
}
}  // namespace numeric_entry
namespace {

using namespace ov_ui_testing;
using deck::testing::dump_node;
using hex_entry::HexEntry;
using numeric_entry::NumericEntry;
using numeric_entry::NumericEntryEvent;
using Events = std::vector<NumericEntryEvent>;

TEST(NumericReadout, DecimalsFollowTheWidthOfTheRange) {
  struct Case {
    numeric::Range range;
    double value;
    const char* shown;
  };
  // The span decides, not the upper bound: 0..1 spans 1 and gets three decimals, while -1..1 also
  // ends at 1 but spans 2 and gets two. A span of 10 leaves one decimal and a span of 1000 none.
  for (const auto& c : {Case{{0, 1}, 0.5, "0.500"}, Case{{0, 10}, 5, "5.0"}, Case{{0, 1000}, 500, "500"},
                        Case{{-1, 1}, 0.25, "0.25"}}) {
    NumericEntry::Props props;
    props.range = c.range;
    props.value = c.value;
    EXPECT_EQ(NumericEntry::shown_text(props), c.shown);
  }
  // A display text replaces the number altogether, so range and value can stay at their defaults
  // here.
  NumericEntry::Props labelled;
  labelled.display_text = "Auto";
  EXPECT_EQ(NumericEntry::shown_text(labelled), "Auto");
}

TEST(HexText, SixDigitsWithOrWithoutTheSign) {
  EXPECT_EQ(hex_entry::parse_hex_color("ff8040"), 0xFF8040u);
  EXPECT_EQ(hex_entry::parse_hex_color("#ff8040"), 0xFF8040u);
  // Among the refused forms are the three-digit shorthand, a doubled sign, a space inside, letters
  // beyond F, a sign alone and seven digits. The parser answers nullopt and never a partly read
  // colour.
  for (const char* bad : {"#FFF", "##FF8040", "#FF80 40", "#GG8040", "", "#", "FF80401"})
    EXPECT_EQ(hex_entry::parse_hex_color(bad), std::nullopt) << bad;
  // Leading zeros are kept: the red part is zero here and still takes its two digits.
  EXPECT_EQ(hex_entry::hex_text(0x00FF00), "#00FF00");
}

// A window with a plain focusable control (a knob that links to an entry)
// and the entries under test.
class Entries : public deck::testing::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    kit();
    window->resize(420, 240);
    // The layout is made with the window as its parent, so each widget added to it becomes a child
    // of the window and is deleted with it. The raw pointers in the fixture only look at them.
    layout = new QVBoxLayout(window.get());
    knob = new QWidget;
    knob->setObjectName("knob");
    knob->setFocusPolicy(Qt::StrongFocus);
    knob->setFixedSize(30, 30);
    layout->addWidget(knob);
    entry = new NumericEntry;
    layout->addWidget(entry);
    hex = new HexEntry;
    layout->addWidget(hex);
    // The stretch takes the spare height and keeps the controls at the top. The bottom of the 240
    // px window stays empty, which the test that presses elsewhere relies on.
    layout->addStretch();
    // Tab only asks for the next stop; the window has to answer the action by moving the focus.
    // Without this handler the tests that leave a field with Tab would stay where they are.
    focus_next = on_action<FocusNext>(window.get(), [this](const FocusNext&, DispatchContext&) {
      move_focus(window.get(), true);
    });
    // Notes the keys that the focused field let through to the window. The name comes without
    // modifiers, so shift-enter is noted as "enter".
    after_keys = on_key_down(window.get(), [this](const KeyDown& key, DispatchContext&) {
      reached_window.push_back(key.keystroke.key);
    });
  }

  // A percentage: the model holds 0..1, the field shows 0..100 %.
  NumericEntry::Props percent(double value = 0.5) {
    // Range and value are in model units, and the scale leads to what is typed and shown: 0.5 is
    // offered as 50, and a typed 75 comes back as 0.75.
    NumericEntry::Props props;
    props.id = "inspector/mix";
    props.label = "Mix";
    props.range = {0, 1};
    props.value = value;
    props.scale = 100;
    props.unit = "%";
    props.on_event = [this](const NumericEntryEvent& event) { events.push_back(event); };
    return props;
  }
  HexEntry::Props colour(const char* text = "#336699") {
    HexEntry::Props props;
    props.id = "inspector/tint";
    props.text = text;
    props.on_change = [this](std::uint32_t value) { colours.push_back(value); };
    return props;
  }

  // A failed ASSERT leaves this helper only, and the calling test goes on. It guards the next
  // line, which needs an open editor. The text put in replaces the offered one, as the first test
  // confirms by reading the editor back.
  void open_and_type(const QString& text) {
    mouse_click(entry, QPoint(5, 5));
    ASSERT_NE(entry->editor(), nullptr);
    commit(entry->editor(), text);
  }
  void type_hex(const QString& text) {
    mouse_click(hex, QPoint(5, 5));
    ASSERT_NE(hex->editor(), nullptr);
    commit(hex->editor(), text);
  }
  // The field hands out its editor as a plain QWidget, and the cast is unchecked, so pass only
  // what editor() returned while the field was editing.
  QString editor_text(QWidget* editor) const {
    return QString::fromStdString(static_cast<text_editor::TextEditorView*>(editor)->editor().buffer.text);
  }
  // A refusal is read where a screen reader finds it, in the editor's accessibility description;
  // with none set the result is nullopt.
  std::optional<std::string> editor_error(QWidget* editor) const {
    return static_cast<text_editor::TextEditorView*>(editor)->editor().accessibility_description;
  }
  QWidget* focused() const { return QApplication::focusWidget(); }

  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QVBoxLayout* layout = nullptr;
  QWidget* knob = nullptr;
  NumericEntry* entry = nullptr;
  HexEntry* hex = nullptr;
  Subscription focus_next;
  Subscription after_keys;
  std::vector<std::string> reached_window;
  Events events;
  std::vector<std::uint32_t> colours;
};

TEST_F(Entries, ATypedNumberInRangeIsCommittedInModelUnits) {
  entry->set(percent());
  show_active(window.get());
  struct Case {
    const char* typed;
    const char* key;
    double committed;
  };
  // The unit may be typed along, a comma serves as the decimal mark, and Tab commits just as Enter
  // does: "12,5" is read as 12.5 and divided by the scale of 100 to give 0.125.
  for (const auto& c : {Case{"75", "enter", 0.75}, Case{"75 %", "enter", 0.75}, Case{"12,5", "tab", 0.125}}) {
    // The committed value is never set back on the entry, so each round opens on the same 0.5 and
    // must start with an empty list.
    events.clear();
    open_and_type(c.typed);
    EXPECT_EQ(editor_text(entry->editor()), c.typed);
    key_click(window.get(), c.key);
    QApplication::processEvents();
    EXPECT_EQ(events, (Events{NumericEntryEvent::began(), NumericEntryEvent::committed(c.committed)})) << c.typed;
    EXPECT_FALSE(entry->editing());
  }
}

TEST_F(Entries, TheOfferedTextUnchangedOrEscapeCancels) {
  entry->set(percent(0.5));
  show_active(window.get());
  mouse_click(entry, QPoint(5, 5));
  EXPECT_EQ(editor_text(entry->editor()), "50.00");
  EXPECT_EQ(focused(), entry->editor());
  // Enter on the text as it was offered counts as a cancel, so merely looking into a field never
  // reports a new value.
  key_click(window.get(), "enter");
  EXPECT_EQ(events, (Events{NumericEntryEvent::began(), NumericEntryEvent::cancelled()}));
  EXPECT_EQ(focused(), entry) << "focus comes back to the field a click opened";

  events.clear();
  entry->set(percent(7));  // outside the range: the editor starts clamped
  // This key reaches the entry only because the first half ended with focus back on it. The model
  // value 7 would read 700; clamped to the range's upper end of 1 it is offered as "100.00".
  key_click(window.get(), "space");
  ASSERT_TRUE(entry->editing());
  EXPECT_EQ(editor_text(entry->editor()), "100.00");
  key_click(window.get(), "escape");
  EXPECT_EQ(events, (Events{NumericEntryEvent::began(), NumericEntryEvent::cancelled()}));
}

TEST_F(Entries, AnOutOfRangeNumberKeepsTheEditorOpenWithTheReason) {
  entry->set(percent());
  show_active(window.get());
  window->repaint();
  open_and_type("150");
  key_click(window.get(), "enter");
  // The limits are given in shown units, so the range 0..1 at a scale of 100 reads 0.00 to 100.00.
  // The same text is used for the event and for the popover.
  const std::string message = "Enter a number between 0.00 and 100.00 %. Your previous value is unchanged.";
  EXPECT_EQ(events, (Events{NumericEntryEvent::began(), NumericEntryEvent::invalid(message)}));
  ASSERT_TRUE(entry->editing());
  EXPECT_EQ(editor_text(entry->editor()), "150");
  EXPECT_EQ(focused(), entry->editor());
  // Samples the left edge at half height, where the frame is drawn. The bounds ask for a clear red
  // and not for one exact shade.
  const auto red = deck::testing::render(*entry).pixelColor(0, entry->height() / 2);
  EXPECT_GT(red.red(), 200);
  EXPECT_LT(red.green(), 90);
  const auto popup = dump_node(window.get(), "inspector/mix-error");
  EXPECT_EQ(popup["name"], message);
  EXPECT_EQ(popup["rect"]["width"], 250);

  // Escape takes the editor and its popover away.
  key_click(window.get(), "escape");
  // An Invalid report does not end the edit: the session that began is still closed by a Cancelled
  // or a Committed.
  EXPECT_EQ(events.back(), NumericEntryEvent::cancelled());
  EXPECT_FALSE(entry->editing());
  EXPECT_TRUE(OverlayHost::of(window.get())->overlays().empty());
}

TEST_F(Entries, ALinkedEntryGivesFocusBackToTheControlThatOpenedIt) {
  deck::EntryLink link;
  auto props = percent();
  // The props take a copy, yet the local link still reaches the entry, as the next steps show:
  // both copies stand for one connection.
  props.link = link;
  entry->set(props);
  show_active(window.get());
  knob->setFocus();
  // The argument names the widget that gets the focus when the edit ends. The entry would
  // otherwise keep it, as it does after a click.
  EXPECT_TRUE(link.begin_editing(knob));
  EXPECT_EQ(focused(), entry->editor());
  commit(entry->editor(), "20");
  key_click(window.get(), "enter");
  EXPECT_EQ(events.back(), NumericEntryEvent::committed(0.2));
  EXPECT_EQ(focused(), knob);
  const auto order = tab_order(window.get());
  EXPECT_EQ(std::find(order.begin(), order.end(), entry), order.end()) << "a linked entry is no Tab stop";

  delete entry;
  // The window would have deleted the entry later; deleted early, it takes itself out of the
  // window, and the fixture's pointer is cleared. The link outlives it and must answer false
  // instead of reaching for it.
  entry = nullptr;
  EXPECT_FALSE(link.begin_editing(knob)) << "the entry is gone";
}

TEST_F(Entries, ADisabledEntryDoesNothingAndDisablingOneThatEditsCancelsAfterTheFrame) {
  auto props = percent();
  props.disabled = true;
  entry->set(props);
  show_active(window.get());
  mouse_click(entry, QPoint(5, 5));
  entry->setFocus();
  key_click(window.get(), "enter");
  EXPECT_FALSE(entry->editing());
  EXPECT_TRUE(events.empty());

  props.disabled = false;
  entry->set(props);
  entry->setFocus();
  // Keys sent while the entry was disabled must not count in the check that follows.
  reached_window.clear();
  key_click(window.get(), "shift-enter");
  EXPECT_FALSE(entry->editing());
  EXPECT_EQ(reached_window, std::vector<std::string>{"enter"}) << "shift-Return goes on";

  key_click(window.get(), "enter");
  ASSERT_TRUE(entry->editing());
  props.disabled = true;
  // The closure runs as one frame. Setting the disabled props inside it leaves the editor alive,
  // and it is closed once the frame is over, so code still running in the frame never loses the
  // editor under its hands.
  update([&] {
    entry->set(props);
    EXPECT_TRUE(entry->editing()) << "not before the frame is over";
  });
  EXPECT_FALSE(entry->editing());
  EXPECT_EQ(events, (Events{NumericEntryEvent::began(), NumericEntryEvent::cancelled()}));
}

TEST_F(Entries, TheClosedFieldExplainsItself) {
  entry->set(percent());
  show_active(window.get());
  const auto node = dump_node(window.get(), "inspector/mix");
  EXPECT_EQ(node["role"], "button");
  EXPECT_EQ(node["name"], "Mix value");
  // The closed field's value is in model units, with the three decimals of a range that spans 1,
  // while the help text is built with the unit and the scale.
  EXPECT_EQ(node["value"], "0.500");
  const std::string help = numeric::help_text({0, 1}, "%", 100);
  EXPECT_EQ(node["description"], help);

  // Sent straight to the entry, so the test need not wait for the hover delay. The event wants the
  // same point both in the widget's and in screen coordinates.
  QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), entry->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(entry, &hover);
  ASSERT_NE(deck::shown_tooltip(), nullptr);
  EXPECT_EQ(deck::shown_tooltip()->accessibleName().toStdString(), help);
  mouse_click(entry, QPoint(5, 5));
  EXPECT_EQ(deck::shown_tooltip(), nullptr) << "a press takes it down";
  EXPECT_EQ(dump_node(window.get(), "inspector/mix/editor")["name"], "Mix");
}

TEST_F(Entries, SettlingTheGroupAppliesTypedTextAndReportsWhatStayedOpen) {
  deck::EditGroup group;
  int knob_settled = 0;
  auto knob_state = std::make_shared<int>(0);
  // Stands for another control in the group. Its callback reports success each time, so a false
  // from settle() can only come from one of the two fields.
  group.register_entry<int>(knob_state, [&](int&) {
    ++knob_settled;
    return true;
  });
  auto props = percent();
  props.edit_group = group;
  entry->set(props);
  auto hex_props = colour();
  hex_props.edit_group = group;
  hex->set(hex_props);
  show_active(window.get());

  open_and_type("abc");
  // One entry that cannot settle makes the whole answer false, but the group still asks the
  // others, and the editor stays open with its text.
  EXPECT_FALSE(group.settle()) << "text that is not a number stays";
  EXPECT_EQ(knob_settled, 1) << "the others settle all the same";
  EXPECT_TRUE(entry->editing());
  // Selects all, so that "40" replaces the refused "abc" and is not added to it.
  key_click(window.get(), "secondary-a");
  commit(entry->editor(), "40");
  EXPECT_TRUE(group.settle());
  EXPECT_EQ(events.back(), NumericEntryEvent::committed(0.4));

  type_hex("102030");
  EXPECT_TRUE(group.settle());
  EXPECT_EQ(colours, std::vector<std::uint32_t>{0x102030});
  // Three calls to settle() in this test, and each reached the knob, whatever the fields answered.
  EXPECT_EQ(knob_settled, 3);
}

TEST_F(Entries, AHexColourIsAppliedInCapitalsOrRefusedWithTheReason) {
  hex->set(colour());
  show_active(window.get());
  type_hex("ff8040");
  key_click(window.get(), "enter");
  EXPECT_EQ(colours, std::vector<std::uint32_t>{0xFF8040});
  // The field shows the new colour by itself: the callback only records it, and nobody has called
  // set() since.
  EXPECT_EQ(hex->text(), "#FF8040");
  EXPECT_FALSE(hex->editing());
  EXPECT_EQ(focused(), hex);

  for (const char* bad : {"#FFF", "##FF8040", "#FF80 40", "#GG8040"}) {
    // Puts the field back on a known colour, so each bad text is judged from the same start.
    // Escape at the end of the round closes the editor for the next one.
    hex->set(colour("#FF8040"));
    type_hex(bad);
    key_click(window.get(), "enter");
    ASSERT_TRUE(hex->editing()) << bad;
    EXPECT_EQ(editor_error(hex->editor()), hex_entry::kInvalidHex) << bad;
    key_click(window.get(), "escape");
    EXPECT_FALSE(hex->editing());
  }
  EXPECT_EQ(colours.size(), 1u);

  // The colour it shows, in any case, is no change; nor is Return untouched.
  type_hex("#ff8040");
  key_click(window.get(), "enter");
  mouse_click(hex, QPoint(5, 5));
  key_click(window.get(), "enter");
  EXPECT_FALSE(hex->editing());
  EXPECT_EQ(colours.size(), 1u);
}

TEST_F(Entries, APressElsewhereAppliesTheHexColour) {
  hex->set(colour());
  show_active(window.get());
  type_hex("#00ff00");
  // Goes through the native window, so Qt itself finds what lies under the point, as with a real
  // press. (400, 230) is in the empty corner below the fields. The window handle exists only once
  // the window has been shown.
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 230));
  QApplication::processEvents();
  EXPECT_EQ(colours, std::vector<std::uint32_t>{0x00FF00});
  EXPECT_EQ(hex->text(), "#00FF00");
}

TEST_F(Entries, ADisabledHexFieldTakesNoInputAndNoTabStop) {
  auto props = colour();
  props.disabled = true;
  hex->set(props);
  show_active(window.get());
  mouse_click(hex, QPoint(5, 5));
  hex->setFocus();
  key_click(window.get(), "enter");
  // The fourth way in, after mouse, focus and key: a press from assistive technology has to
  // respect the disabled state too. The same call opens the editor once the field is enabled.
  click(hex, ClickSource::Accessibility);
  EXPECT_FALSE(hex->editing());
  const auto order = tab_order(window.get());
  EXPECT_EQ(std::find(order.begin(), order.end(), hex), order.end());
  const auto node = dump_node(window.get(), "inspector/tint");
  EXPECT_EQ(node["name"], "Edit hex color");
  EXPECT_EQ(node["value"], "#336699");

  props.disabled = false;
  hex->set(props);
  click(hex, ClickSource::Accessibility);
  EXPECT_TRUE(hex->editing());
  EXPECT_EQ(dump_node(window.get(), "inspector/tint/editor")["name"], "Hex color");
}

}  // namespace
}  // namespace ov_ui
