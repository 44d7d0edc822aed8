// The service pages' widgets: switches and their sounds, readouts, help,
// the selectable text, the port field and the service row.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/text_editor/text_editor_view.h"
#include "ov_ui_testing/ring.h"
#include "ov_views/shell/midi_ui/panel.h"
#include "ov_views/shell/midi_ui/port_input.h"
#include "ov_views/shell/midi_ui/selectable_text.h"
#include "ov_views/shell/midi_ui/service_row.h"
#include "ov_views/shell/setup/stack.h"
#include "setup_fixture.h"

namespace ov_views::shell::midi_ui::testing {
namespace {

using ov_ui::deck::keys::KeyFeedback;
using ov_ui::text_input::TextInputEvent;
using setup::kit::Stack;
using setup::testing::SetupTest;
using Kind = TextInputEvent::Kind;

// A window whose content the test renders by element id, as a page would.
class WidgetTest : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    window = std::make_unique<QWidget>();
    window->resize(520, 300);
    // The window owns the stack as its Qt parent, so the raw pointer is good until window.reset().
    stack = new Stack({false, 8, QMargins(10, 10, 10, 10), Qt::AlignLeft | Qt::AlignTop}, window.get());
    (new QVBoxLayout(window.get()))->addWidget(stack);
    ov_ui::deck::deck_font(*window, {12, 400, 100, false});
  }
  void TearDown() override {
    // The widgets go before the base class takes down the model host, which some of them were
    // handed by reference.
    window.reset();
    SetupTest::TearDown();
  }
  // One draw: `body` names the children.
  void render(const std::function<void(Stack&)>& body) {
    // begin and end bracket one pass in which the body names its children. A child named again
    // with the same id and type is the same widget, and the tests lean on that when they keep a
    // pointer across two draws.
    ov_ui::update([&] {
      stack->begin();
      body(*stack);
      stack->end();
    });
    settle();
  }
  // Keys and focus need an active window, so tests that click or type draw first and then call
  // this.
  void show() {
    ov_ui_testing::show_active(window.get());
    settle();
  }

  std::unique_ptr<QWidget> window;
  Stack* stack = nullptr;
};

TEST(PanelTest, AFeedbackValueGivesItsSound) {
  // The numbers skip 3, which is the sound that the power switch test below hears for switching
  // on.
  const std::vector<std::pair<KeyFeedback, int>> cases = {
      {KeyFeedback::Off, 0}, {KeyFeedback::On, 1}, {KeyFeedback::Press, 2}, {KeyFeedback::Step, 4}};
  for (const auto& [feedback, sound] : cases) EXPECT_EQ(panel::feedback_sound(feedback), sound);
}

TEST(PanelTest, OnlyTheAgentEndpointIsAnAddress) {
  EXPECT_EQ(panel::readout_label("mcp/endpoint"), "Address");
  // The match is on the whole id: a longer one, a bare prefix and an empty one all fall back to
  // the other label.
  for (const std::string_view id : {"osc/send-to", "mcp/endpoint/2", "mcp", ""})
    EXPECT_EQ(panel::readout_label(id), "Send to") << id;
}

// A page that counts what its switches asked of it.
class CountingPage : public QWidget {
 public:
  int presses = 0;
};

class PanelWidgetTest : public WidgetTest {};

TEST_F(PanelWidgetTest, APowerSwitchRunsThePagesClosureOnceWithASound) {
  CountingPage page;
  const auto draw = [&](bool on) {
    render([&](Stack& s) {
      // The closure is tied to the page by panel::action, which also lets it be called after the
      // page is gone, as the end of this test does.
      s.child<panel::Power>("power-row").set("MCP server", on, *model_host,
                                             panel::action(&page, [](CountingPage& p) { ++p.presses; }), false);
    });
  };
  draw(false);
  show();
  // The switch is found under an id made from its label, not under the id of the row that holds
  // it.
  auto* key = find(window.get(), "services/power/MCP server");
  ASSERT_NE(key, nullptr);
  ov_ui_testing::mouse_click(key, key->rect().center());
  settle();
  EXPECT_EQ(page.presses, 1);
  // sounds() hands over the list and empties it, so the check after the second click sees that
  // click alone.
  EXPECT_EQ(sounds(), std::vector<int>{3});  // the on-click

  // With a sheet up the switch still acts, silently.
  QWidget sheet;
  ASSERT_TRUE(model_host->claim_modal(&sheet, model_host::modal::Dialog{}));
  // The redraw turns the same switch on, so `key` still points at it for the second click.
  draw(true);
  ov_ui_testing::mouse_click(key, key->rect().center());
  settle();
  EXPECT_EQ(page.presses, 2);
  EXPECT_EQ(sounds(), std::vector<int>{});
  // Released while `sheet` still exists, so the host isn't left holding a claim by a dead widget.
  model_host->release_modal(&sheet);

  // The page gone: nothing runs.
  auto gone = std::make_unique<CountingPage>();
  auto press = panel::action(gone.get(), [](CountingPage& p) { ++p.presses; });
  gone.reset();
  // Called directly, with no switch in between: the closure itself has to notice that its page was
  // deleted.
  press(true);
}

TEST_F(PanelWidgetTest, AReadOnlyLineKeepsItsEditorUntilTheTextChanges) {
  const auto draw = [&](const std::string& text) {
    render([&](Stack& s) { s.child<panel::SelectableReadout>("osc/send-to").set(text, 200); });
  };
  draw("192.168.1.20:8000");
  show();
  auto* readout = dynamic_cast<panel::SelectableReadout*>(find(window.get(), "osc/send-to"));
  ASSERT_NE(readout, nullptr);
  // Kept as an address to compare after each redraw: an equal address means the editor was not
  // rebuilt, and so could keep its state.
  auto* editor = &readout->line().editor();
  EXPECT_EQ(editor->editor().accessibility_label, "Send to");
  EXPECT_TRUE(editor->editor().read_only);

  editor->setFocus();
  // Select all, then a letter and a backspace: in an editable field the letter would replace the
  // text. Here the 17 characters stay, and so does the selection over them.
  ov_ui_testing::key_click(window.get(), "secondary-a");
  ov_ui_testing::key_click(window.get(), "x");
  ov_ui_testing::key_click(window.get(), "backspace");
  settle();
  EXPECT_EQ(editor->editor().buffer.text, "192.168.1.20:8000");
  EXPECT_EQ(editor->editor().buffer.selection.size(), 17u);

  // The same text drawn again must not disturb a selection that the user is about to copy.
  draw("192.168.1.20:8000");
  EXPECT_EQ(&readout->line().editor(), editor);
  EXPECT_EQ(editor->editor().buffer.selection.size(), 17u);

  // New text goes into the same editor and drops the selection, whose 0 to 17 would reach past the
  // 13 characters of the new address.
  draw("10.0.0.2:9000");
  EXPECT_EQ(&readout->line().editor(), editor);
  EXPECT_EQ(editor->editor().buffer.text, "10.0.0.2:9000");
  EXPECT_TRUE(editor->editor().buffer.selection.empty());
}

TEST_F(PanelWidgetTest, HelpShowsADarkTooltipThatWrapsAt360) {
  // The sentence is 53 characters with its space, so six of them make 318, far too many for one
  // line of 360 pixels. The height check below relies on that wrap.
  const QString text = QString("Clicks and detents as you turn knobs and press keys. ").repeated(6);
  render([&](Stack& s) {
    auto& help = s.child<panel::Help>(panel::help_id(text));
    help.set(text);
    // The help's content is a stack of its own, with its own begin and end inside the outer pass.
    help.content().begin();
    help.content().child<ov_ui::deck::keys::Key>("test/key").set({.id = "test/key", .label = "Copy"});
    help.content().end();
  });
  show();
  auto* help = dynamic_cast<panel::Help*>(find(window.get(), panel::help_id(text)));
  ASSERT_NE(help, nullptr);
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  // The event goes straight to the widget, so the test doesn't depend on where the pointer is.
  // Entering merely starts the delay: there is no tooltip until the scheduler is moved on by 500
  // ms.
  QApplication::sendEvent(help, &enter);
  EXPECT_EQ(help->tooltip(), nullptr);
  scheduler->advance(std::chrono::milliseconds(500));
  ASSERT_NE(help->tooltip(), nullptr);
  EXPECT_LE(help->tooltip()->width(), 360);
  EXPECT_GT(help->tooltip()->height(), 40);
  // Dark on the silver finish too.
  const QImage picture = help->tooltip()->grab().toImage();
  // A pixel near the corner, clear of the text, shows the background. The fixture sets the silver
  // finish, so a tooltip that followed the theme would be too light here.
  EXPECT_LT(QColor(picture.pixel(2, 2)).lightnessF(), 0.15);

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(help, &leave);
  settle();
  EXPECT_EQ(help->tooltip(), nullptr);
}

class SelectableTextTest : public WidgetTest {
 protected:
  selectable_text::SelectableText& draw(const std::string& text) {
    selectable_text::SelectableText* shown = nullptr;
    render([&](Stack& s) {
      shown = &s.child<selectable_text::SelectableText>("mcp/prompt");
      shown->set(text);
    });
    return *shown;
  }
  // The middle of the character that starts at `byte` on the first line
  // (ASCII text).
  QPoint at(selectable_text::SelectableText& text, std::size_t byte) {
    // Aims a third of the way into the character, nearer its left edge, so that a click puts the
    // caret before it. For byte 2 of "Paste" that is the width of "Pa" plus a third of the "s".
    // Bytes and characters agree just because the text is ASCII.
    const QFontMetricsF metrics(text.font());
    const QString line = QString::fromStdString(text.buffer().text);
    const double x = metrics.horizontalAdvance(line.left(qsizetype(byte)));
    return QPoint(int(x + metrics.horizontalAdvance(line.at(qsizetype(byte))) / 3), 6);
  }
  ov_ui::text_editor::ByteRange selection(selectable_text::SelectableText& text) { return text.buffer().selection; }
};

TEST_F(SelectableTextTest, ClicksSelectACaretAWordOrEverything) {
  auto& text = draw("Paste  this prompt\ninto your agent");
  show();
  ov_ui_testing::mouse_click(&text, at(text, 2));
  // A caret is an empty range, with both ends at the same byte.
  EXPECT_EQ(selection(text), (ov_ui::text_editor::ByteRange{2, 2}));
  EXPECT_TRUE(text.hasFocus());

  // A double click on the run of spaces takes just that run.
  ov_ui_testing::mouse_double_click(&text, at(text, 5));
  // "Paste" fills bytes 0 to 4 and the two spaces 5 and 6. The end of a range is exclusive, hence
  // 5 to 7.
  EXPECT_EQ(selection(text), (ov_ui::text_editor::ByteRange{5, 7}));
  // A third click takes everything, both lines.
  ov_ui_testing::mouse_press(&text, at(text, 5));
  ov_ui_testing::mouse_release(&text, at(text, 5));
  // This press comes soon enough after the double click to count as the third. The range runs over
  // the line break: 18 bytes, the break and 15 more make 34.
  EXPECT_EQ(selection(text), (ov_ui::text_editor::ByteRange{0, text.buffer().text.size()}));

  // After the last character a double click leaves a caret at the end.
  auto& short_text = draw("abc");
  // Close to the right edge of the widget, well past the three letters.
  const QPoint after(short_text.width() - 1, 6);
  ov_ui_testing::mouse_double_click(&short_text, after);
  EXPECT_EQ(selection(short_text), (ov_ui::text_editor::ByteRange{3, 3}));
}

TEST_F(SelectableTextTest, ShiftClickMovesTheCaretEndAcrossTheAnchor) {
  auto& text = draw("0123456789abcdef");
  show();
  ov_ui_testing::mouse_press(&text, at(text, 5));
  ov_ui_testing::mouse_move(&text, at(text, 10), Qt::LeftButton);
  ov_ui_testing::mouse_release(&text, at(text, 10));
  EXPECT_EQ(selection(text), (ov_ui::text_editor::ByteRange{5, 10}));
  EXPECT_FALSE(text.dragging());

  // Waits in real time, as double clicks aren't timed by the test's scheduler. Without it the next
  // press could count as a second click and select a word.
  QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
  ov_ui_testing::mouse_press(&text, at(text, 2), Qt::LeftButton, Qt::ShiftModifier);
  ov_ui_testing::mouse_release(&text, at(text, 2), Qt::LeftButton, Qt::ShiftModifier);
  // The anchor stays at 5 from the drag and the caret jumps from 10 to 2. The range is kept in
  // ascending order, so `reversed` is what tells that the caret is at its start.
  EXPECT_EQ(selection(text), (ov_ui::text_editor::ByteRange{2, 5}));
  EXPECT_TRUE(text.buffer().reversed);

  // Moves the caret end from 2 to 3 while the anchor holds at 5. The plain left key after it
  // collapses the selection to its start, 3, rather than stepping to 2.
  ov_ui_testing::key_click(window.get(), "shift-right");
  EXPECT_EQ(selection(text), (ov_ui::text_editor::ByteRange{3, 5}));
  ov_ui_testing::key_click(window.get(), "left");
  EXPECT_EQ(selection(text), (ov_ui::text_editor::ByteRange{3, 3}));
}

TEST_F(SelectableTextTest, KeysSelectAndCopyButNeverEdit) {
  // A known text on the clipboard, so that a copy that does nothing can be told from one that puts
  // an empty string there.
  QGuiApplication::clipboard()->setText("before");
  auto& text = draw("Endpoint http://127.0.0.1:8765/mcp");
  show();
  // Tab reaches it; copying at once copies nothing: the caret is at the end.
  ov_ui_testing::key_click(window.get(), "tab");
  ASSERT_TRUE(text.hasFocus());
  ov_ui_testing::key_click(window.get(), "secondary-c");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");

  ov_ui_testing::key_click(window.get(), "secondary-a");
  ov_ui_testing::key_click(window.get(), "backspace");
  // Backspace with everything selected would empty an editable field.
  EXPECT_EQ(text.buffer().text, "Endpoint http://127.0.0.1:8765/mcp");
  ov_ui_testing::key_click(window.get(), "secondary-c");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Endpoint http://127.0.0.1:8765/mcp");

  ov_ui_testing::key_click(window.get(), "home");
  ov_ui_testing::key_click(window.get(), "shift-alt-right");
  // From the start, one word to the right covers "Endpoint", bytes 0 to 8, without the space after
  // it.
  EXPECT_EQ(selection(text), (ov_ui::text_editor::ByteRange{0, 8}));

  // New text: the selection goes.
  draw("Endpoint http://127.0.0.1:9000/mcp");
  // The new text is 34 bytes long like the old one, so its length can't give the change away; the
  // caret goes to the end.
  EXPECT_EQ(selection(text), (ov_ui::text_editor::ByteRange{34, 34}));
}

// The service pages' text fields stand in a glass of their own: the
// keyboard's ring runs round the field that holds the keys.
TEST_F(WidgetTest, EachTextFieldWearsTheKeyboardRing) {
  render([&](Stack& s) {
    s.child<port_input::PortInput>("osc/port").set({"Port", "8000", [](const TextInputEvent&) {}});
    s.child<panel::SelectableReadout>("osc/local-address").set("192.168.1.20:8000", 200);
  });
  show();
  // Each entry looks up the inner editor, which takes the focus and which the ring is measured
  // round, not the widget that carries the id.
  const std::vector<std::pair<std::string, std::function<QWidget*()>>> fields = {
      {"osc/port", [&] { return &dynamic_cast<port_input::PortInput*>(find(window.get(), "osc/port"))->editor(); }},
      {"osc/local-address",
       [&] { return &dynamic_cast<panel::SelectableReadout*>(find(window.get(), "osc/local-address"))->line().editor(); }},
  };
  for (const auto& [id, field] : fields) {
    QWidget* editor = field();
    // The focus comes with the Tab reason, as it would from the keyboard, because it is the
    // keyboard's ring that is looked for.
    editor->setFocus(Qt::TabFocusReason);
    settle();
    const ov_ui_testing::SeenRing seen = ov_ui_testing::seen_ring(editor);
    EXPECT_TRUE(seen.around()) << id << ": " << seen;
  }
}

class PortInputTest : public WidgetTest {
 protected:
  // The owner: keeps every edit as its value, and answers a submit with
  // `on_submit`.
  void draw() {
    render([&](Stack& s) {
      s.child<port_input::PortInput>("osc/port")
          .set({"Port", value, [this](const TextInputEvent& event) {
                  events.push_back(event);
                  if (event.kind == Kind::Changed) value = event.text;
                  if (event.kind == Kind::Submitted && on_submit) value = on_submit(event.text);
                  // Just a note that a draw is due. type() does it after settling, so the field
                  // isn't redrawn from inside its own callback.
                  redraw_wanted = true;
                }});
    });
  }
  // Needs a draw() before it: the cast result is dereferenced without a check.
  port_input::PortInput& field() { return *dynamic_cast<port_input::PortInput*>(find(window.get(), "osc/port")); }
  ov_ui::text_editor::TextEditor& editor() { return field().editor().editor(); }
  void type(std::string_view keys) {
    // One key at a time, with the owner's redraw in between, so each key meets a field that has
    // just been given back its own text.
    for (const char key : keys) {
      ov_ui_testing::key_click(window.get(), std::string(1, key));
      settle();
      if (std::exchange(redraw_wanted, false)) draw();
    }
  }

  std::string value = "8000";
  // Left empty, a submit is recorded but leaves `value` as it was.
  std::function<std::string(const std::string&)> on_submit;
  std::vector<TextInputEvent> events;
  bool redraw_wanted = false;
};

TEST_F(PortInputTest, ReportsEveryEditAndTakesBackTheOwnersText) {
  value = "";
  draw();
  show();
  field().editor().setFocus();
  type("80a");
  // The letter is reported like the digits: the field doesn't filter, and judging the text is left
  // to the owner.
  EXPECT_EQ(events, (std::vector<TextInputEvent>{{Kind::Changed, "8"}, {Kind::Changed, "80"}, {Kind::Changed, "80a"}}));
  EXPECT_EQ(editor().buffer.text, "80a");
  EXPECT_EQ(editor().accessibility_label, "Port");
  EXPECT_EQ(editor().accessibility_id, "osc/port");

  // Drawn with what was typed: caret and undo stay.
  ov_ui_testing::key_click(window.get(), "shift-left");
  draw();
  // The caret was at 3 and shift-left took it to 2. The redraw brings the same "80a", so the
  // selection and the undo history survive.
  EXPECT_EQ(editor().buffer.selection, (ov_ui::text_editor::ByteRange{2, 3}));
  EXPECT_FALSE(editor().buffer.undo_stack.empty());

  events.clear();
  // The answer differs from what is typed below, so the text seen after the submit can only be the
  // owner's.
  on_submit = [](const std::string&) { return std::string("8001"); };
  // Selects the old "80a" so that the first key typed replaces it.
  ov_ui_testing::key_click(window.get(), "secondary-a");
  type("08001");
  ov_ui_testing::key_click(window.get(), "enter");
  settle();
  // Enter was not sent through type(), so the owner's redraw has to be made here for "8001" to
  // reach the field.
  draw();
  EXPECT_EQ(events.back(), (TextInputEvent{Kind::Submitted, "08001"}));
  EXPECT_EQ(editor().buffer.text, "8001");
  EXPECT_EQ(editor().buffer.selection, (ov_ui::text_editor::ByteRange{4, 4}));
  // Text that comes from the owner starts afresh: the caret goes to the end, at 4, and there is no
  // typing left to undo.
  EXPECT_TRUE(editor().buffer.undo_stack.empty());

  ov_ui_testing::key_click(window.get(), "escape");
  settle();
  EXPECT_EQ(events.back(), (TextInputEvent{Kind::Escaped, ""}));
}

TEST_F(PortInputTest, ACompositionIsNotReported) {
  value = "90";
  draw();
  show();
  field().editor().setFocus();
  ov_ui_testing::key_click(window.get(), "end");
  ov_ui_testing::preedit(&field().editor(), "0");
  settle();
  // While the composition is open its "0" is not part of what the field says it holds, even if it
  // is on screen.
  EXPECT_EQ(field().text(), "90");
  // Other events may have come in; what must not is one that already carries the composed text.
  for (const auto& event : events) EXPECT_NE(event.text, "900");
  ov_ui_testing::commit(&field().editor(), "0");
  settle();
  // Stops here if nothing was reported, since back() on an empty vector is undefined.
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), (TextInputEvent{Kind::Changed, "900"}));
}

class ServiceRowTest : public WidgetTest {
 protected:
  // Draws all of `rows` and returns the one with this id, which has to be in the list: otherwise
  // the pointer stays null and is dereferenced.
  service_row::ServiceRow& draw(const std::string& id, std::optional<bool> expanded) {
    service_row::ServiceRow* row = nullptr;
    render([&](Stack& s) {
      for (const auto& [row_id, state] : rows) {
        auto& shown = s.child<service_row::ServiceRow>(row_id);
        // The id is copied into the callback, which runs long after this pass is over.
        shown.set({"Review setup prompt", [this, row_id = row_id] { activations.push_back(row_id); }, state});
        shown.content().begin();
        shown.content().child<ov_ui::deck::DeckText>(row_id + "/text").set(
            {"Review setup prompt", {11, 400, 100, false}, Qt::black, 0, 1, std::nullopt});
        shown.content().end();
        if (row_id == id) row = &shown;
      }
    });
    (void)expanded;
    return *row;
  }
  static QStringList actions(QWidget* row) {
    return QAccessible::queryAccessibleInterface(row)->actionInterface()->actionNames();
  }

  // No value makes a plain row; false and true make a disclosure row, closed or open. Tests change
  // this list and draw again.
  std::vector<std::pair<std::string, std::optional<bool>>> rows = {{"mcp/review", false},
                                                                    {"osc/address//orvelune/look/next", std::nullopt}};
  std::vector<std::string> activations;
};

TEST_F(ServiceRowTest, EnterActivatesOnlyAPlainRow) {
  auto& disclosure = draw("mcp/review", false);
  auto& plain = draw("osc/address//orvelune/look/next", std::nullopt);
  show();
  plain.setFocus();
  // The focus is on the other row, so this shows both that a click activates and that it doesn't
  // take the focus.
  ov_ui_testing::mouse_click(&disclosure, disclosure.rect().center());
  settle();
  EXPECT_EQ(activations, std::vector<std::string>{"mcp/review"});
  // A click leaves the focus where it was.
  EXPECT_TRUE(plain.hasFocus());

  activations.clear();
  disclosure.setFocus();
  // On a disclosure row Enter does nothing and Space activates. On the plain row further down
  // Enter does activate.
  ov_ui_testing::key_click(window.get(), "enter");
  settle();
  EXPECT_TRUE(activations.empty());
  ov_ui_testing::key_click(window.get(), "space");
  settle();
  EXPECT_EQ(activations, std::vector<std::string>{"mcp/review"});

  activations.clear();
  plain.setFocus();
  ov_ui_testing::key_click(window.get(), "enter");
  settle();
  EXPECT_EQ(activations, std::vector<std::string>{"osc/address//orvelune/look/next"});
  // The focused row is tinted.
  const QImage picture = plain.grab().toImage();
  EXPECT_GT(QColor(picture.pixel(1, 1)).alpha(), 0);
}

TEST_F(ServiceRowTest, ADisclosureRowOffersTheActionThatFlipsIt) {
  auto& disclosure = draw("mcp/review", false);
  auto& plain = draw("osc/address//orvelune/look/next", std::nullopt);
  const QString expand = "expand", collapse = "collapse";
  const auto has = [](const QStringList& names, const QString& part) {
    // Looks for part of a name in either case, so the exact wording of an action is left open.
    return std::any_of(names.begin(), names.end(), [&](const QString& n) { return n.contains(part, Qt::CaseInsensitive); });
  };
  EXPECT_TRUE(has(actions(&disclosure), expand));
  EXPECT_FALSE(has(actions(&disclosure), collapse));
  EXPECT_FALSE(has(actions(&plain), expand) || has(actions(&plain), collapse));
  EXPECT_FALSE(QAccessible::queryAccessibleInterface(&plain)->state().expandable);
  EXPECT_FALSE(QAccessible::queryAccessibleInterface(&disclosure)->state().expanded);

  // The row shows the state it is given: the owner changes the list and draws, and `disclosure`
  // still refers to the same widget.
  rows[0].second = true;
  draw("mcp/review", true);
  EXPECT_TRUE(has(actions(&disclosure), collapse));
  EXPECT_FALSE(has(actions(&disclosure), expand));
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(&disclosure)->state().expanded);
  for (const QString& name : actions(&disclosure))
    if (name.contains(collapse, Qt::CaseInsensitive))
      QAccessible::queryAccessibleInterface(&disclosure)->actionInterface()->doAction(name);
  settle();
  // The action taken through accessibility ends in the same callback as a click, and runs it once.
  EXPECT_EQ(activations, std::vector<std::string>{"mcp/review"});
}

}  // namespace
}  // namespace ov_views::shell::midi_ui::testing
