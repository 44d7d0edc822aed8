/*
 * Drives a text editor widget in a real window with keys, mouse, input method events, clipboard
 * and accessibility calls, then checks the text, selection and events that come out. The fixture
 * shows and focuses the view; a test sets up the editor or its buffer directly, sends input and
 * reads the buffer back. Flags written on the editor, such as read_only or disabled, reach the
 * view's focus policy and attributes through refresh(). Points and menu anchors come from the last
 * painted layout, so a repaint has to come before them. Ranges are byte offsets with the end
 * excluded.
 */
#include "ov_ui/text_editor/text_editor_view.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "editor_frame.h"
#include "ov_ui/init.h"
#include "ov_ui/keys.h"
#include "ov_ui/text_editor/actions.h"
#include "ov_ui_testing/fake_platform.h"
#include "ov_ui_testing/input.h"
#include "ov_ui_testing/screenshot.h"

namespace ov_ui::text_editor {
namespace {

using namespace ov_ui_testing;

// An editor in a window of its own, focused, recording what it reports.
class Editor : public ::testing::Test {
 protected:
  // Adding the view to the window's layout makes it a child of the window, which then deletes it.
  // Focus is asked for after the window is shown and active, since key presses go to the window
  // and need a focused view to land in.
  Editor() {
    kit();
    window->resize(240, 40);
    auto* layout = new QVBoxLayout(window.get());
    view = new TextEditorView("foo bar baz");
    layout->addWidget(view);
    subscription = editor().events().subscribe([this](const EditorEvent& event) { events.push_back(event); });
    show_active(window.get());
    view->setFocus();
    // Painting fills last_layout and last_bounds. Without them the editor has no positions to hit
    // test against and opens no menu.
    view->repaint();
  }
  // The presenter is global and one test installs a lambda that captures its own locals by
  // reference. Dropping it here keeps later tests from calling into a dead frame.
  ~Editor() override { set_edit_menu_presenter(nullptr); }

  TextEditor& editor() { return view->editor(); }
  EditBuffer& buffer() { return editor().buffer; }
  void press(std::string_view keystroke) { key_click(window.get(), keystroke); }
  // A point over the start of the character at byte `index`, `dx` further right.
  QPoint at_index(std::size_t index, float dx = 1) {
    // Paints synchronously, so the layout read next matches the current text and scroll offset.
    // The reference to it holds until the next paint at most.
    view->repaint();
    const auto& line = *editor().last_layout;
    // The result is in the view's coordinates: text_x moves the line's own x to where the line is
    // drawn. The default dx of 1 puts the rounded point just past the character's left edge, so it
    // still resolves to `index`.
    return QPoint(int(std::lround(editor().text_x + line.x_for_index(index) + dx)), view->height() / 2);
  }
  void set_clipboard_text(const QString& text) { QGuiApplication::clipboard()->setText(text); }

  // Members are destroyed in reverse order: the subscription goes first, while the events vector
  // it appends to and the view it listens to still exist.
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  // Owned by the window, not by the fixture; a test may delete it, but must not use it afterwards.
  TextEditorView* view = nullptr;
  std::vector<EditorEvent> events;
  Subscription subscription;
};

// Runs one keystroke per case from the same start, so a binding that is missing or mapped to the
// wrong action shows up under its own trace.
TEST_F(Editor, EveryBindingReachesTheEditor) {
  // "foo bar baz" with the caret inside "bar", after "b".
  struct Case {
    const char* keystroke;
    std::string text;
    // The range stays ordered even when the caret is at its start; `reversed` tells the two apart.
    // Shift-left from 5 gives {4, 5} with reversed set, shift-right gives {5, 6} without it.
    ByteRange selection;
    bool reversed = false;
  };
  const std::string same = "foo bar baz";
  // The bytes are f0 o1 o2, space 3, b4 a5 r6, space 7, b8 a9 z10, so the length is 11. From caret
  // 5, alt moves stop at the word's edges 4 and 7, and home and end go to 0 and 11. Cmd-backspace
  // removes bytes 0 to 5 and leaves "ar baz".
  const std::vector<Case> cases = {
      {"backspace", "foo ar baz", {4, 4}},
      {"delete", "foo br baz", {5, 5}},
      {"left", same, {4, 4}},
      {"right", same, {6, 6}},
      {"shift-left", same, {4, 5}, true},
      {"shift-right", same, {5, 6}},
      {"alt-left", same, {4, 4}},
      {"alt-right", same, {7, 7}},
      {"alt-shift-left", same, {4, 5}, true},
      {"alt-shift-right", same, {5, 7}},
      {"alt-backspace", "foo ar baz", {4, 4}},
      {"secondary-a", same, {0, 11}},
      {"home", same, {0, 0}},
      {"end", same, {11, 11}},
      {"up", same, {0, 0}},
      {"down", same, {11, 11}},
      {"shift-home", same, {0, 5}, true},
      {"shift-end", same, {5, 11}},
      {"cmd-left", same, {0, 0}},
      {"cmd-right", same, {11, 11}},
      {"cmd-shift-left", same, {0, 5}, true},
      {"cmd-shift-right", same, {5, 11}},
      {"cmd-backspace", "ar baz", {0, 0}},
      {"ctrl-cmd-space", same, {5, 5}},  // no character palette here: handled, nothing changes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keystroke);
    // Resets text and caret so that no case sees the edits or selection of the one before.
    editor().set_text(same);
    buffer().collapse(5);
    press(c.keystroke);
    EXPECT_EQ(buffer().text, c.text);
    EXPECT_EQ(buffer().selection, c.selection);
    EXPECT_EQ(buffer().reversed, c.reversed);
  }
}

// Three separate commits report three changes, yet one undo takes back the whole run "abc" because
// adjacent typing is merged into a single step.
TEST_F(Editor, TypedCommitsAreChangesAndOneUndoStep) {
  editor().set_text("");
  for (const char* letter : {"a", "b", "c"}) commit(view, letter);
  EXPECT_EQ(buffer().text, "abc");
  EXPECT_EQ(events, std::vector<EditorEvent>(3, EditorEvent::Changed));
  press("secondary-z");
  EXPECT_EQ(buffer().text, "");
  // The undo itself is reported as a change: three from the typing and one more here.
  EXPECT_EQ(events.size(), 4u);
  press("secondary-shift-z");
  EXPECT_EQ(buffer().text, "abc");
}

// Text set by the program sends no event and cannot be undone. The first undo removes the "x"; the
// second finds nothing left, changes nothing and reports nothing, which leaves two events in
// total.
TEST_F(Editor, SetTextIsSilentAndBoundsUndo) {
  editor().set_text("name");
  EXPECT_TRUE(events.empty());
  press("x");  // keys type where no binding takes them
  EXPECT_EQ(buffer().text, "namex");
  press("secondary-z");
  press("secondary-z");
  EXPECT_EQ(buffer().text, "name");
  EXPECT_EQ(events, std::vector<EditorEvent>(2, EditorEvent::Changed));
}

TEST_F(Editor, ACompositionTakesEnterAndEscapeFirst) {
  editor().set_text("ab");
  preedit(view, "ka");
  EXPECT_EQ(buffer().text, "abka");
  // "ab" fills bytes 0 to 2, so the two composed letters are marked as 2 to 4.
  EXPECT_EQ(buffer().marked, (ByteRange{2, 4}));
  EXPECT_TRUE(events.empty());  // nothing is reported while composing
  // While text is marked, enter keeps it and clears the mark, which is reported as a change. With
  // no mark left, the next enter submits.
  press("enter");
  EXPECT_FALSE(buffer().marked);
  EXPECT_EQ(events, std::vector<EditorEvent>{EditorEvent::Changed});
  press("enter");
  EXPECT_EQ(events.back(), EditorEvent::Submitted);

  events.clear();
  preedit(view, "x");
  // Escape drops the marked "x" and puts the caret back at 4. The committed text is the same as
  // before, so there is no event; the next escape is the one reported.
  press("escape");
  EXPECT_EQ(buffer().text, "abka");
  EXPECT_EQ(buffer().selection, (ByteRange{4, 4}));
  EXPECT_TRUE(events.empty());
  press("escape");
  EXPECT_EQ(events, std::vector<EditorEvent>{EditorEvent::Escaped});
}

// Follows a composition from two preedits to a commit, checking which readers see the marked text
// and which see the committed text alone.
TEST_F(Editor, PreeditThenCommit) {
  editor().set_text("go ");
  preedit(view, "\u304b");
  // A new preedit replaces the marked text instead of adding to it.
  preedit(view, "\u304b\u3093");
  EXPECT_EQ(buffer().committed_text(), "go ");
  // This range counts UTF-16 units: three for "go " and one for each kana give {3, 5}. In bytes
  // the same text would run from 3 to 9, as each kana takes three bytes in UTF-8.
  EXPECT_EQ(editor().marked_text_range(), (Utf16Range{3, 5}));
  // Qt's surrounding text must leave out the preedit, so the committed text alone is returned.
  EXPECT_EQ(view->inputMethodQuery(Qt::ImSurroundingText).toString(), "go ");
  press("backspace");  // deletions wait for the composition
  EXPECT_EQ(buffer().text, "go \u304b\u3093");
  commit(view, "\u6f22");
  EXPECT_EQ(buffer().text, "go \u6f22");
  EXPECT_FALSE(buffer().marked);
  EXPECT_EQ(events, std::vector<EditorEvent>{EditorEvent::Changed});
  press("secondary-z");  // the whole composition was one step
  EXPECT_EQ(buffer().text, "go ");
}

TEST_F(Editor, AnEmptyInputMethodEventDropsTheComposition) {
  editor().set_text("a");
  preedit(view, "bc");
  // A default event has an empty preedit and an empty commit string: the marked "bc" is replaced
  // by nothing, and no text is added.
  QInputMethodEvent cancel;
  QApplication::sendEvent(view, &cancel);
  EXPECT_EQ(buffer().text, "a");
  EXPECT_FALSE(buffer().marked);
}

TEST_F(Editor, PasteTurnsLineBreaksIntoSpaces) {
  struct Case {
    QString clipboard;
    std::string text;
  };
  // Each break character becomes its own space, so "\r\n" gives two. NUL and DEL are dropped
  // rather than replaced. The length 4 passed to fromUtf8 matters, because without it the string
  // would end at the embedded NUL.
  for (const auto& [clipboard, text] : std::vector<Case>{{"a\nb", "a b"},
                                                         {"a\r\nb", "a  b"},
                                                         {"a\tb", "a b"},
                                                         {QString::fromUtf8("a\0b\x7f", 4) + "c", "abc"},
                                                         {"", ""}}) {
    SCOPED_TRACE(text);
    editor().set_text("");
    set_clipboard_text(clipboard);
    press("secondary-v");
    EXPECT_EQ(buffer().text, text);
  }
  // An empty clipboard text removes the selection; no text at all does nothing.
  editor().set_text("keep");
  buffer().select_all();
  // The clipboard takes ownership of the mime data. This object has no text format at all, which
  // differs from holding an empty string.
  QGuiApplication::clipboard()->setMimeData(new QMimeData);
  press("secondary-v");
  EXPECT_EQ(buffer().text, "keep");
  // Everything is still selected from the step above, so pasting the empty string replaces all of
  // "keep".
  set_clipboard_text("");
  press("secondary-v");
  EXPECT_EQ(buffer().text, "");
}

// A paste right after typing extends the same undo step, so a single undo goes from "abc" to the
// empty text.
TEST_F(Editor, PasteJoinsTheTypingBeforeIt) {
  editor().set_text("");
  press("a");
  set_clipboard_text("bc");
  press("secondary-v");
  EXPECT_EQ(buffer().text, "abc");
  press("secondary-z");
  EXPECT_EQ(buffer().text, "");
}

TEST_F(Editor, CopyAndCut) {
  set_clipboard_text("before");
  press("secondary-c");  // nothing selected: the clipboard stays
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  // Bytes 4 to 7 are "bar". Cutting them leaves both neighbouring spaces, hence the double space,
  // and the caret stays at 4 where the cut began.
  buffer().selection = {4, 7};
  press("secondary-x");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "bar");
  EXPECT_EQ(buffer().text, "foo  baz");
  EXPECT_EQ(buffer().selection, (ByteRange{4, 4}));
  buffer().selection = {0, 3};
  press("secondary-c");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "foo");
  // Copying adds no undo step, so this undo reaches past it to the cut and restores "bar".
  press("secondary-z");
  EXPECT_EQ(buffer().text, "foo bar baz");
}

// Covers three routes that could edit: key bindings, input method events and the menu. Selecting
// and copying have to keep working.
TEST_F(Editor, ReadOnlyChangesNothingButSelects) {
  editor().read_only = true;
  view->refresh();
  for (const char* keystroke : {"x", "backspace", "delete", "alt-backspace", "cmd-backspace", "secondary-x",
                                "secondary-v", "secondary-z", "secondary-shift-z"}) {
    press(keystroke);
    EXPECT_EQ(buffer().text, "foo bar baz") << keystroke;
  }
  // These events are sent straight to the view, so the editor has to refuse them itself and not
  // rely on the input method being switched off.
  commit(view, "y");
  preedit(view, "z");
  EXPECT_EQ(buffer().text, "foo bar baz");
  press("secondary-a");
  EXPECT_EQ(buffer().selection, (ByteRange{0, 11}));
  // Empties the clipboard first, so that the text found after the copy can only come from that
  // copy.
  set_clipboard_text("");
  press("secondary-c");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "foo bar baz");
  press("home");
  EXPECT_EQ(buffer().selection, (ByteRange{0, 0}));

  buffer().select_all();
  // Plants an undo entry by hand. With it and a full selection, undo and cut would have something
  // to act on, so their absence below is due to read_only.
  buffer().undo_stack.push_back({"x", {0, 0}});
  std::vector<std::string> enabled;
  for (const auto& entry : editor().edit_menu_entries())
    if (entry.enabled) enabled.push_back(entry.id);
  EXPECT_EQ(enabled, (std::vector<std::string>{"copy", "select-all"}));
  EXPECT_FALSE(view->testAttribute(Qt::WA_InputMethodEnabled));
}

// Checks the whole list of rows in each state: labels and order stay fixed while the enabled ids
// change.
TEST_F(Editor, EditMenuEntries) {
  const std::vector<std::string> labels = {"Undo", "Redo", "", "Cut", "Copy", "Paste", "", "Select All"};
  // The labels are compared on each call, so each use below also proves that no row was added,
  // removed or renamed. The two rows with empty labels do not appear among the enabled ids.
  const auto enabled_ids = [&] {
    std::vector<std::string> ids;
    std::vector<std::string> shown;
    for (const auto& entry : editor().edit_menu_entries()) {
      shown.push_back(entry.label);
      if (entry.enabled) ids.push_back(entry.id);
    }
    EXPECT_EQ(shown, labels);
    return ids;
  };
  EXPECT_EQ(enabled_ids(), (std::vector<std::string>{"paste", "select-all"}));
  // The caret starts at the end, so this selects the "z". Typing "x" replaces it, and the second
  // shift-left selects that "x", which makes cut and copy available along with undo.
  press("shift-left");
  press("x");
  press("shift-left");
  EXPECT_EQ(enabled_ids(), (std::vector<std::string>{"undo", "cut", "copy", "paste", "select-all"}));
  press("secondary-z");  // the selection typed over comes back
  EXPECT_EQ(enabled_ids(), (std::vector<std::string>{"redo", "cut", "copy", "paste", "select-all"}));
  preedit(view, "k");  // composing: no edits from the menu
  EXPECT_EQ(enabled_ids(), (std::vector<std::string>{"select-all"}));
}

TEST_F(Editor, MouseSelection) {
  mouse_click(view, at_index(1));
  EXPECT_EQ(buffer().selection, (ByteRange{1, 1}));
  // Shift keeps the anchor at 1 from the click before and moves the other end to 6.
  mouse_click(view, at_index(6), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(buffer().selection, (ByteRange{1, 6}));

  mouse_double_click(view, at_index(3));  // the space between two words
  EXPECT_EQ(buffer().selection, (ByteRange{3, 4}));
  mouse_click(view, at_index(3));  // the third click
  EXPECT_EQ(buffer().selection, (ByteRange{0, 11}));

  // A double-click held and dragged: the word's start stays the anchor.
  mouse_click(view, at_index(8));
  const QPointF word(at_index(8));
  // Built by hand so that the button stays down: no release is sent until the drag is finished. Qt
  // needs the point in view, window and global coordinates.
  QMouseEvent second(QEvent::MouseButtonDblClick, word, view->mapTo(window.get(), word), view->mapToGlobal(word),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &second);
  EXPECT_EQ(buffer().selection, (ByteRange{8, 11}));
  // Dragging left past the anchor at 8 lets go of the word's end at 11: the range becomes {1, 8},
  // with the caret at its start.
  mouse_move(view, at_index(1), Qt::LeftButton);
  EXPECT_EQ(buffer().selection, (ByteRange{1, 8}));
  EXPECT_TRUE(buffer().reversed);
  mouse_release(view, at_index(1));

  mouse_press(view, at_index(2));
  mouse_move(view, at_index(5), Qt::LeftButton);
  mouse_release(view, at_index(5));
  EXPECT_EQ(buffer().selection, (ByteRange{2, 5}));
  // A move with no button held must leave the finished selection alone.
  mouse_move(view, at_index(9));
  EXPECT_EQ(buffer().selection, (ByteRange{2, 5}));
}

TEST_F(Editor, HitTests) {
  // Called for its repaint, which fills last_bounds and last_layout; the point it returns is not
  // used.
  at_index(0);
  const auto& bounds = *editor().last_bounds;
  const double x = bounds.left() + 20;
  // Outside the line vertically, x is ignored: above gives the start of the text and below gives
  // its end, 11.
  EXPECT_EQ(editor().index_for_position({x, bounds.top() - 1}), 0u);
  EXPECT_EQ(editor().index_for_position({x, bounds.bottom() + 1}), 11u);
  const auto& line = *editor().last_layout;
  // The middle of character 1. A point exactly there resolves to the index before it, and one
  // pixel further right resolves to 2.
  const double halfway = bounds.left() + editor().text_x + (line.x_for_index(1) + line.x_for_index(2)) / 2;
  EXPECT_EQ(editor().index_for_position({halfway, bounds.center().y()}), 1u);
  EXPECT_EQ(editor().index_for_position({halfway + 1, bounds.center().y()}), 2u);

  // Unlike index_for_position, this lookup does not clamp: a point past the end of the line is on
  // no character and gives nothing.
  EXPECT_EQ(editor().character_index_for_point({bounds.left() + editor().text_x + line.width + 1, bounds.top()}),
            std::nullopt);
  // An empty range still has a rectangle, as tall as the line's bounds and placed at the caret's
  // x.
  const auto caret = editor().bounds_for_range({4, 4}, bounds);
  ASSERT_TRUE(caret);
  EXPECT_EQ(caret->height(), bounds.height());
  EXPECT_DOUBLE_EQ(caret->left(), bounds.left() + editor().text_x + line.x_for_index(4));

  // Never painted: every hit test gives the end, and no menu opens.
  TextEditor fresh("abc");
  EXPECT_EQ(fresh.index_for_position({0, 0}), 3u);
  fresh.show_edit_menu();
  EXPECT_FALSE(fresh.menu_anchor);
}

TEST_F(Editor, SecondaryClickOpensTheMenuThroughThePresenter) {
  // Records the presenter's calls in order. An engaged value is a menu to show; an empty one means
  // the menu has closed.
  std::vector<std::optional<EditMenu>> shown;
  set_edit_menu_presenter([&](QWidget* editor_view, const std::optional<EditMenu>& menu) {
    EXPECT_EQ(editor_view, view);
    shown.push_back(menu);
  });
  mouse_click(view, at_index(2), Qt::RightButton);  // without mouse_enabled: nothing
  EXPECT_FALSE(editor().menu_anchor);
  EXPECT_TRUE(shown.empty());

  editor().mouse_enabled = true;
  view->refresh();
  buffer().selection = {4, 7};
  mouse_click(view, at_index(5), Qt::RightButton);  // inside the selection: it stays
  EXPECT_EQ(buffer().selection, (ByteRange{4, 7}));
  ASSERT_FALSE(shown.empty());
  ASSERT_TRUE(shown.back());
  EXPECT_EQ(shown.back()->id, "edit-menu");
  EXPECT_EQ(shown.back()->label, "Edit");
  EXPECT_EQ(shown.back()->entries.size(), 8u);
  // The anchor is handed over in window coordinates, so the view's offset inside the window's
  // layout must be added.
  EXPECT_EQ(shown.back()->anchor, QPointF(view->mapTo(window.get(), at_index(5))));

  // Choosing a row runs its command on the selection kept by the right-click, and the dismissal
  // then clears the anchor and tells the presenter.
  shown.back()->on_select("cut");
  shown.back()->on_dismiss();
  EXPECT_EQ(buffer().text, "foo  baz");
  EXPECT_FALSE(editor().menu_anchor);
  EXPECT_FALSE(shown.back());

  mouse_click(view, at_index(4), Qt::RightButton);  // at the selection's end: the caret moves
  buffer().selection = {0, 3};
  // A range's end is excluded, so a click at 3 is outside {0, 3} and collapses the selection
  // there. The earlier click at 5 was inside {4, 7}.
  mouse_click(view, at_index(3), Qt::RightButton);
  EXPECT_EQ(buffer().selection, (ByteRange{3, 3}));
  ASSERT_TRUE(shown.back());
  // Tab closes the menu and lets focus move on.
  press("tab");
  EXPECT_FALSE(shown.back());
  EXPECT_EQ(window->focusWidget(), view);
}

TEST_F(Editor, ShowContextMenuOpensAtTheCaret) {
  press("shift-f10");  // not mouse_enabled: nothing
  EXPECT_FALSE(editor().menu_anchor);
  editor().mouse_enabled = true;
  view->refresh();
  buffer().collapse(4);
  press("shift-f10");
  ASSERT_TRUE(editor().menu_anchor);
  const auto& bounds = *editor().last_bounds;
  // With no pointer position to use, the menu hangs from the bottom of the editor at the caret's
  // x.
  EXPECT_EQ(editor().menu_anchor->y(), bounds.bottom());
  EXPECT_DOUBLE_EQ(editor().menu_anchor->x(),
                   bounds.left() + editor().text_x + editor().last_layout->x_for_index(4));
  const auto menu = editor().edit_menu();
  ASSERT_TRUE(menu);
  menu->on_select("select-all");
  EXPECT_EQ(buffer().selection, (ByteRange{0, 11}));
  // An id that matches no row is ignored and leaves the selection as it was.
  menu->on_select("no-such-row");
  EXPECT_EQ(buffer().selection, (ByteRange{0, 11}));

  editor().disabled = true;  // a disabled editor's menu closes when it renders
  view->refresh();
  EXPECT_FALSE(editor().menu_anchor);
}

TEST_F(Editor, TheMenuOutlivingItsEditorDoesNothing) {
  editor().mouse_enabled = true;
  editor().show_edit_menu();
  auto menu = editor().edit_menu();
  ASSERT_TRUE(menu);
  // The menu was copied out, so its callbacks outlive the editor they refer to. They have to
  // notice that it is gone and do nothing.
  delete view;
  menu->on_select("select-all");
  menu->on_dismiss();
}

TEST_F(Editor, DisabledTakesNoInput) {
  editor().disabled = true;
  view->refresh();
  EXPECT_EQ(view->focusPolicy(), Qt::NoFocus);
  EXPECT_FALSE(is_action_available(view, Backspace::kName));
  mouse_click(view, at_index(1));
  // A new editor has its caret at the end, 11; the click at index 1 did not move it.
  EXPECT_EQ(buffer().selection, (ByteRange{11, 11}));
}

// The view can take focus from setFocus() without being a tab stop; giving it a tab_index is what
// puts it in the tab order.
TEST_F(Editor, TabIndexMakesATabStop) {
  EXPECT_TRUE(tab_order(window.get()).empty());
  editor().tab_index = 3;
  view->refresh();
  EXPECT_EQ(tab_order(window.get()), std::vector<QWidget*>{view});
}

TEST_F(Editor, TheLineScrollsToKeepTheCaretInView) {
  editor().set_text(std::string(80, 'm'));
  view->repaint();
  const auto& line = *editor().last_layout;
  ASSERT_GT(line.width, view->width());
  EXPECT_FLOAT_EQ(editor().text_x + line.width + kCaretWidth, float(view->width()));
  press("home");
  view->repaint();
  EXPECT_EQ(editor().scroll_x, 0);
  press("end");
  // Five letters remain and fit the view, so the scroll offset must fall back to 0 instead of
  // leaving the text pushed off to the left.
  for (int i = 0; i < 75; ++i) press("backspace");
  view->repaint();
  EXPECT_EQ(editor().scroll_x, 0);
  EXPECT_EQ(editor().text_x, 0);
}

// Calls prepare_frame directly on editors that have no view, to inspect colours, runs and caret
// without reading pixels.
TEST_F(Editor, PlaceholderAndMarkedRuns) {
  TextEditor empty("");
  empty.placeholder = "Search";
  const QColor ink = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 0.8f);
  auto frame = prepare_frame(empty, QRectF(0, 0, 200, 20), view->font(), ink);
  ASSERT_EQ(frame.layout->formats().size(), 1);
  // The placeholder takes 0.6 of the ink's own alpha: 0.6 times 0.8 is 0.48. The caret keeps the
  // ink unchanged.
  EXPECT_NEAR(frame.layout->formats()[0].format.foreground().color().alphaF(), 0.6 * 0.8, 0.01);
  ASSERT_TRUE(frame.caret);
  EXPECT_EQ(frame.caret->left(), 0);
  EXPECT_EQ(frame.caret_colour, ink);

  empty.align = Align::Centre;
  frame = prepare_frame(empty, QRectF(0, 0, 200, 20), view->font(), ink);
  EXPECT_FLOAT_EQ(float(frame.caret->left()), (200 - frame.line.width) / 2);

  TextEditor composing("ab");
  // With no range given, the text goes in at the caret, after "ab". That gives two runs, the plain
  // one and the underlined marked one starting at 2.
  composing.buffer.replace_and_mark(std::nullopt, "cd", std::nullopt);
  frame = prepare_frame(composing, QRectF(0, 0, 200, 20), view->font(), ink);
  const auto runs = frame.layout->formats();
  ASSERT_EQ(runs.size(), 2);
  EXPECT_EQ(runs[1].start, 2);
  EXPECT_EQ(runs[1].length, 2);
  EXPECT_TRUE(runs[1].format.fontUnderline());

  TextEditor read_only("ab");
  read_only.read_only = true;
  // A read-only editor draws no caret, though a selection in it is still painted.
  EXPECT_FALSE(prepare_frame(read_only, QRectF(0, 0, 200, 20), view->font(), ink).caret);
  read_only.buffer.select_all();
  frame = prepare_frame(read_only, QRectF(0, 0, 200, 20), view->font(), ink);
  ASSERT_TRUE(frame.selection);
  EXPECT_NEAR(frame.selection_colour.alphaF(), 0.3, 0.01);
}

TEST_F(Editor, Accessibility) {
  editor().accessibility_id = "palette/search";
  editor().accessibility_label = "Search";
  editor().placeholder = "Find";
  view->refresh();
  preedit(view, "xy");
  auto* node = QAccessible::queryAccessibleInterface(view);
  ASSERT_TRUE(node);
  EXPECT_EQ(view->objectName(), "palette/search");
  EXPECT_EQ(node->text(QAccessible::Name), "Search");
  EXPECT_EQ(node->text(QAccessible::Value), "foo bar baz");  // without the marked text
  // The child holding the drawn line reports what is on screen, marked text included, while the
  // editor's own value leaves it out. The character count follows the screen: 11 and 2 make 13.
  auto* run = QAccessible::queryAccessibleInterface(view->findChild<QWidget*>("palette/search/text"));
  ASSERT_TRUE(run);
  EXPECT_EQ(run->text(QAccessible::Value), "foo bar bazxy");
  ASSERT_TRUE(node->textInterface());
  EXPECT_EQ(node->textInterface()->characterCount(), 13);
  // Committing nothing ends the composition and removes "xy", so the steps below start from the
  // plain text.
  commit(view, "");

  // Set value: one undo step, one change.
  events.clear();
  ASSERT_TRUE(node->editableTextInterface());
  node->setText(QAccessible::Value, "new");
  EXPECT_EQ(buffer().text, "new");
  EXPECT_EQ(events, std::vector<EditorEvent>{EditorEvent::Changed});
  node->textInterface()->setSelection(0, 0, 1);
  node->editableTextInterface()->replaceText(0, 1, "N");
  EXPECT_EQ(buffer().text, "New");
  // Two undos return to the start, one for the replaced letter and one for the value set before
  // it.
  press("secondary-z");
  press("secondary-z");
  EXPECT_EQ(buffer().text, "foo bar baz");

  editor().read_only = true;
  editor().accessibility_description = "Enter a number";
  view->refresh();
  // The same node is asked again: whether it offers editing follows the editor's current state,
  // not the state when the node was first fetched.
  EXPECT_FALSE(node->editableTextInterface());
  EXPECT_TRUE(node->state().readOnly);
  node->setText(QAccessible::Value, "ignored");
  EXPECT_EQ(buffer().text, "foo bar baz");
  EXPECT_EQ(node->text(QAccessible::Description), "Enter a number");
  node->textInterface()->setSelection(0, 4, 7);  // selecting works on a read-only editor
  EXPECT_EQ(buffer().selection, (ByteRange{4, 7}));
}

// Saves pictures and asserts nothing about them. Bytes 5 to 15 select "saturation".
TEST_F(Editor, Screenshots) {
  editor().set_text("Tape saturation");
  buffer().selection = {5, 15};
  save_png(window.get(), "text-editor-selection");
  editor().set_text("Look ");
  preedit(view, "vers");
  save_png(window.get(), "text-editor-marked");
  editor().set_text("");
  editor().placeholder = "Search controls";
  view->refresh();
  save_png(window.get(), "text-editor-placeholder");
}

}  // namespace
}  // namespace ov_ui::text_editor
