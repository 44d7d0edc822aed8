/*
 * Hosts a TextEditor in a Qt widget: key, mouse, input method and focus events become calls on the
 * editor, and the editor's state is drawn and published to accessibility. A change in the editor
 * runs the callback given to set_view, which requests a refresh and a repaint. The refresh brings
 * focus policy, accessibility nodes, listeners and the edit menu in line with the editor. Painting
 * writes layout, bounds and scroll offset back into the editor, and later geometry queries work
 * from those. Offsets exchanged with Qt are UTF-16 units, while the buffer counts bytes, so they
 * are converted on the way.
 */
#include "ov_ui/text_editor/text_editor_view.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <cmath>

#include "editor_frame.h"
#include "ov_ui/a11y/text_access.h"
#include "ov_ui/init.h"
#include "ov_ui/keys.h"
#include "ov_ui/menu/actions.h"
#include "ov_ui/painted_text.h"
#include "ov_ui/text_editor/actions.h"

namespace ov_ui::text_editor {

// What assistive technology reads and does through Qt's text interfaces, in
// UTF-16 offsets of the whole text (marked text included).
class EditorTextAccess final : public a11y::TextAccess {
 public:
  // The view and its text run each get an instance over the same editor; takes_edits is false for
  // the run, so only the view reports itself editable.
  EditorTextAccess(TextEditor& editor, QWidget& view, bool takes_edits)
      : editor_(editor), view_(view), takes_edits_(takes_edits) {}

  QString text() const override { return QString::fromStdString(editor_.buffer.text); }
  int cursor() const override { return utf16(editor_.buffer.head()); }
  std::pair<int, int> selection() const override {
    return {utf16(editor_.buffer.selection.start), utf16(editor_.buffer.selection.end)};
  }
  // Accepts the ends in either order and lifts negative offsets to 0. An end before the start
  // makes a reversed selection: (5, 2) selects 2 to 5 with the caret at 2.
  void set_selection(int start, int end) override {
    const auto from = std::size_t(std::max(0, std::min(start, end)));
    const auto to = std::size_t(std::max(0, std::max(start, end)));
    editor_.set_selected_text_range({from, to}, end < start);
  }
  QRect character_rect(int offset) const override {
    // There is no layout before the first paint or while the placeholder shows, so the rectangle
    // is empty then.
    if (!editor_.last_layout || offset < 0) return {};
    const auto bytes = editor_.buffer.range_from_utf16({std::size_t(offset), std::size_t(offset) + 1});
    const double left = editor_.text_x + editor_.last_layout->x_for_index(bytes.start);
    const double right = editor_.text_x + editor_.last_layout->x_for_index(bytes.end);
    return QRectF(left, 0, right - left, view_.height()).toAlignedRect();
  }
  // The editor hit-tests in window coordinates, so the widget's point is mapped first; -1 means
  // that no character was found.
  int offset_at(QPoint point) const override {
    const auto index = editor_.character_index_for_point(view_.mapTo(view_.window(), QPointF(point)));
    return index ? int(*index) : -1;
  }
  bool editable() const override { return takes_edits_ && !editor_.read_only && !editor_.disabled; }
  void set_text(const QString& text) override { editor_.ax_set_value(text.toStdString()); }
  void replace_selection(const QString& text) override { editor_.ax_replace_selected_text(text.toStdString()); }

 private:
  // Converts a single offset as an empty range, whose two ends are the same.
  int utf16(std::size_t offset) const { return int(editor_.buffer.range_to_utf16({offset, offset}).start); }

  TextEditor& editor_;
  QWidget& view_;
  bool takes_edits_;
};

namespace {

// Text a key press types: none when the key's text holds a control
// character (Escape, Backspace, Ctrl with a letter).
bool types_text(const QString& text) {
  // A modifier pressed alone has empty text; the loop below would let it through as typed text.
  if (text.isEmpty()) return false;
  for (const QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
  return true;
}

// The child node that carries the characters and their geometry.
class TextRun final : public QWidget {
 public:
  explicit TextRun(QWidget* parent) : QWidget(parent) {
    // The run covers the whole editor, so without this it would take the clicks meant for its
    // parent.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }
};

// Ties an action type to an editor method. The listener holds only a weak reference, so it does
// not keep the editor alive, and an action that comes after the editor is gone does nothing.
template <class A>
Subscription editor_action(QWidget* view, std::weak_ptr<TextEditor> weak, void (TextEditor::*handler)()) {
  return on_action<A>(view, [weak = std::move(weak), handler](const A&, DispatchContext&) {
    if (auto editor = weak.lock()) ((*editor).*handler)();
  });
}

}  // namespace

// The text run must exist before its text access is registered and before the first refresh, which
// applies an accessibility node to it.
TextEditorView::TextEditorView(std::string initial, QWidget* parent)
    : QWidget(parent),
      editor_(std::make_shared<TextEditor>(std::move(initial))),
      render_request_([this] { refresh(); }) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::IBeamCursor);
  set_key_context(this, "OvTextEditor");
  text_run_ = new TextRun(this);
  text_access_ = std::make_unique<EditorTextAccess>(*editor_, *this, true);
  text_run_access_ = std::make_unique<EditorTextAccess>(*editor_, *this, false);
  a11y::set_text_access(*this, text_access_.get());
  a11y::set_text_access(*text_run_, text_run_access_.get());
  editor_->set_view(this, [this] {
    render_request_.request();
    update();
  });
  refresh();
}

// The editor is shared and may outlive the view, so its callback, which captures this view, goes
// first. The text accesses are unregistered while both widgets still exist; the text run is a
// child that Qt deletes only after the members here are destroyed. A menu still on screen is taken
// down by passing the presenter an empty menu.
TextEditorView::~TextEditorView() {
  editor_->set_view(nullptr, nullptr);
  a11y::set_text_access(*this, nullptr);
  a11y::set_text_access(*text_run_, nullptr);
  if (menu_presented_ && edit_menu_presenter()) edit_menu_presenter()(this, std::nullopt);
}

// Copies the editor's current settings into Qt and the accessibility tree. It can run at any time
// and as often as needed, because the listener and menu steps at the end compare with what is
// already in place.
void TextEditorView::refresh() {
  auto& editor = *editor_;
  if (editor.disabled) {
    setFocusPolicy(Qt::NoFocus);
    set_tab_stop(this, false);
  } else {
    // Without a tab index the editor still takes focus from a click but is no tab stop.
    setFocusPolicy(editor.tab_index ? Qt::StrongFocus : Qt::ClickFocus);
    set_tab_stop(this, editor.tab_index.has_value());
    if (editor.tab_index) set_tab_index(this, *editor.tab_index);
  }
  // A read-only editor keeps its focus and selection but gets no input method, matching the early
  // return in inputMethodEvent.
  setAttribute(Qt::WA_InputMethodEnabled, !editor.disabled && !editor.read_only);

  a11y::A11yNode node;
  node.role = editor.accessibility_role;
  node.label = editor.accessibility_label;
  // The node's value leaves out an unfinished composition, while the text run below carries the
  // whole text, marked part included.
  node.value = editor.buffer.committed_text();
  node.description = editor.accessibility_description;
  if (!editor.placeholder.empty()) node.placeholder = editor.placeholder;
  node.disabled = editor.disabled;
  node.read_only = editor.disabled || editor.read_only;
  // The presence of a description is what marks the field invalid, so setting one for another
  // purpose would also report an error.
  node.invalid = editor.accessibility_description.has_value();
  const std::string id = editor.accessibility_id.value_or("editor");
  node.apply(*this, id);
  a11y::A11yNode run;
  run.role = a11y::Role::TextRun;
  run.value = editor.buffer.text;
  run.apply(*text_run_, id + "/text");

  // Cleared ahead of present_menu, which asks the editor for its menu afresh.
  if (editor.disabled) editor.menu_anchor.reset();
  install_listeners();
  present_menu();
}

// Rebuilds the whole listener list, but only when one of the two flags differs from the last run.
// read_only is not among them, so a read-only editor has the same listeners as an editable one. A
// new condition on a listener must also join the flags, or its change goes unnoticed.
void TextEditorView::install_listeners() {
  const auto& editor = *editor_;
  const std::pair flags{editor.disabled, editor.mouse_enabled};
  if (listener_flags_ == flags) return;
  listener_flags_ = flags;
  listeners_.clear();
  if (editor.disabled) return;

  std::weak_ptr<TextEditor> weak = editor_;
  if (editor.mouse_enabled) {
    listeners_.push_back(editor_action<menu::ShowContextMenu>(this, weak, &TextEditor::show_edit_menu));
    // Tab closes the menu and gives the editor its focus back; the focus
    // still moves on from there.
    const auto focus_move = [weak](const Action&, DispatchContext& context) {
      if (auto editor = weak.lock(); editor && editor->menu_anchor) {
        editor->close_edit_menu();
        editor->focus();
      }
      context.propagate();
    };
    listeners_.push_back(on_action(this, FocusNext::kName, focus_move));
    listeners_.push_back(on_action(this, FocusPrevious::kName, focus_move));
  }
  // The editing actions do not depend on mouse_enabled; just the menu and the focus handling above
  // do.
  listeners_.push_back(editor_action<Backspace>(this, weak, &TextEditor::backspace));
  listeners_.push_back(editor_action<Delete>(this, weak, &TextEditor::delete_forward));
  listeners_.push_back(editor_action<DeleteWordBackward>(this, weak, &TextEditor::delete_word_backward));
  listeners_.push_back(editor_action<DeleteToStart>(this, weak, &TextEditor::delete_to_start));
  listeners_.push_back(editor_action<Left>(this, weak, &TextEditor::left));
  listeners_.push_back(editor_action<Right>(this, weak, &TextEditor::right));
  listeners_.push_back(editor_action<WordLeft>(this, weak, &TextEditor::word_left));
  listeners_.push_back(editor_action<WordRight>(this, weak, &TextEditor::word_right));
  listeners_.push_back(editor_action<SelectLeft>(this, weak, &TextEditor::select_left));
  listeners_.push_back(editor_action<SelectRight>(this, weak, &TextEditor::select_right));
  listeners_.push_back(editor_action<SelectWordLeft>(this, weak, &TextEditor::select_word_left));
  listeners_.push_back(editor_action<SelectWordRight>(this, weak, &TextEditor::select_word_right));
  listeners_.push_back(editor_action<SelectAll>(this, weak, &TextEditor::select_all_action));
  listeners_.push_back(editor_action<Home>(this, weak, &TextEditor::home));
  listeners_.push_back(editor_action<End>(this, weak, &TextEditor::end));
  listeners_.push_back(editor_action<SelectToHome>(this, weak, &TextEditor::select_to_home));
  listeners_.push_back(editor_action<SelectToEnd>(this, weak, &TextEditor::select_to_end));
  listeners_.push_back(editor_action<Copy>(this, weak, &TextEditor::copy));
  listeners_.push_back(editor_action<Cut>(this, weak, &TextEditor::cut));
  listeners_.push_back(editor_action<Paste>(this, weak, &TextEditor::paste));
  listeners_.push_back(editor_action<Undo>(this, weak, &TextEditor::undo));
  listeners_.push_back(editor_action<Redo>(this, weak, &TextEditor::redo));
  listeners_.push_back(editor_action<Submit>(this, weak, &TextEditor::submit));
  listeners_.push_back(editor_action<Escape>(this, weak, &TextEditor::escape));
  listeners_.push_back(editor_action<ShowCharacterPalette>(this, weak, &TextEditor::show_character_palette));
}

// The presenter is called while there is a menu, and once more with none after the last one. The
// flag then turns false, so later refreshes without a menu stay silent.
void TextEditorView::present_menu() {
  auto menu = editor_->edit_menu();
  const auto& presenter = edit_menu_presenter();
  if (presenter && (menu || menu_presented_)) presenter(this, menu);
  menu_presented_ = menu.has_value();
}

// The widget's rectangle in window coordinates, the space in which the editor receives mouse
// points.
QRectF TextEditorView::window_bounds() const {
  return QRectF(mapTo(window(), QPoint(0, 0)), QSizeF(size()));
}

QSize TextEditorView::sizeHint() const { return {80, minimumSizeHint().height()}; }

// Rounded up so that a fractional line height is not cut: 13.2 px gives 14. The vertical size
// policy is fixed, so this is also the height a layout gives the view.
QSize TextEditorView::minimumSizeHint() const { return {0, int(std::ceil(QFontMetricsF(font()).height()))}; }

void TextEditorView::paintEvent(QPaintEvent*) {
  auto& editor = *editor_;
  const QRectF bounds = rect();
  // One frame serves both the drawing and the geometry stored below, so hit tests agree with what
  // is on screen.
  const auto frame = prepare_frame(editor, bounds, font(), palette().color(QPalette::WindowText));
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paint_frame(painter, frame, bounds, editor.focused());
  if (painted_text_heard() && !frame.layout->text().isEmpty()) {
    // Typed text scrolls within the field by design; a placeholder that
    // does not fit is cut.
    const QRectF drawn(bounds.left() + frame.placement.text_x, bounds.top(), frame.line.width, bounds.height());
    // Reports only the visible part of the text. The last value tells that a placeholder is cut,
    // with half a pixel of tolerance: in a field 100 px wide, 100.4 still fits and 100.6 does not.
    tell_painted_text(*this, {{frame.layout->text(), drawn & bounds,
                               frame.layout->formats().front().format.foreground().color(),
                               double(QFontInfo(font()).pixelSize()), font().weight() >= QFont::DemiBold,
                               !frame.shows_text && frame.line.width > bounds.width() + 0.5}});
  }
  // What hit tests, the input method and accessibility read until the next
  // paint; nothing to redraw for it.
  if (frame.shows_text) editor.last_layout = frame.line;
  else editor.last_layout.reset();
  // Bounds are recorded as of this paint; together with scroll_x and text_x they describe the same
  // frame as last_layout.
  editor.last_bounds = window_bounds();
  editor.scroll_x = frame.placement.scroll_x;
  editor.text_x = frame.placement.text_x;
}

void TextEditorView::resizeEvent(QResizeEvent*) { text_run_->setGeometry(rect()); }

// Counts clicks up to three. Qt sends the second press of a pair as a double-click event, so a
// series runs 1, then 2 from that event, then 3 for a press soon after and close by. A further
// quick press stays at 3, and a late or distant one starts again at 1.
int TextEditorView::click_count(QMouseEvent* event, bool double_click) {
  const auto now = std::chrono::steady_clock::now();
  const auto interval = std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval());
  const double distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
  const QPointF at = event->position();
  if (double_click) clicks_ = 2;
  else if (clicks_ >= 2 && now - last_press_ <= interval && QLineF(at, last_press_at_).length() <= distance) clicks_ = 3;
  else clicks_ = 1;
  // Stored after the comparison; earlier, each press would be measured against itself and look
  // quick and near.
  last_press_ = now;
  last_press_at_ = at;
  return clicks_;
}

// The editor gets window coordinates through scenePosition, while click_count compares positions
// within the widget. Ignored presses go on to the parent widget.
void TextEditorView::mousePressEvent(QMouseEvent* event) {
  auto& editor = *editor_;
  if (editor.disabled) return event->ignore();
  if (event->button() == Qt::LeftButton) {
    editor.on_mouse_down(event->scenePosition(), click_count(event, false), event->modifiers().testFlag(Qt::ShiftModifier));
  } else if (event->button() == Qt::RightButton && editor.mouse_enabled) {
    editor.on_secondary_mouse_down(event->scenePosition());
  } else {
    return event->ignore();
  }
  event->accept();
}

void TextEditorView::mouseDoubleClickEvent(QMouseEvent* event) {
  auto& editor = *editor_;
  // A double click of another button is handled as one more plain press, so a quick second right
  // click still reaches the editor.
  if (editor.disabled || event->button() != Qt::LeftButton) return mousePressEvent(event);
  editor.on_mouse_down(event->scenePosition(), click_count(event, true), event->modifiers().testFlag(Qt::ShiftModifier));
  event->accept();
}

void TextEditorView::mouseMoveEvent(QMouseEvent* event) {
  if (editor_->disabled) return event->ignore();
  editor_->on_mouse_move(event->scenePosition());
}

void TextEditorView::mouseReleaseEvent(QMouseEvent* event) {
  if (editor_->disabled || event->button() != Qt::LeftButton) return event->ignore();
  editor_->on_mouse_up();
}

// Only printable text is inserted here. Other keys go to QWidget, which leaves them to the parent.
void TextEditorView::keyPressEvent(QKeyEvent* event) {
  auto& editor = *editor_;
  if (editor.disabled || editor.read_only || !types_text(event->text())) return QWidget::keyPressEvent(event);
  editor.replace_text_in_range(std::nullopt, event->text().toStdString());
  event->accept();
}

// Applies one event in a fixed order: the committed text, then caret or selection attributes, then
// the new preedit. Selection offsets therefore refer to the text after the commit, and the preedit
// goes in after the commit.
void TextEditorView::inputMethodEvent(QInputMethodEvent* event) {
  auto& editor = *editor_;
  if (editor.disabled || editor.read_only) return event->ignore();
  const auto utf16 = [](int value) { return std::size_t(std::max(0, value)); };
  const QString preedit = event->preeditString();
  const QString commit = event->commitString();
  const bool was_composing = editor.buffer.composing();

  if (!commit.isEmpty() || event->replacementLength() > 0) {
    std::optional<Utf16Range> range;
    if (event->replacementLength() > 0) {
      // Relative to where the composition sits, else to the caret.
      if (was_composing) editor.replace_and_mark_text_in_range(std::nullopt, "", std::nullopt);
      const int caret = int(editor.selected_text_range().first.end);
      // The caret is read once the composition is gone, so its characters do not shift the range.
      // With the caret at 8, a replacement start of -3 and length 3, the range is 5 to 8.
      const int start = caret + event->replacementStart();
      range = Utf16Range{utf16(start), utf16(start + event->replacementLength())};
    }
    editor.replace_text_in_range(range, commit.toStdString());
  }
  std::optional<Utf16Range> preedit_caret;
  for (const auto& attribute : event->attributes()) {
    if (attribute.type == QInputMethodEvent::Cursor) preedit_caret = Utf16Range{utf16(attribute.start), utf16(attribute.start)};
    // A selection counts only without a preedit. A negative length selects backwards: start 6 and
    // length -2 give 4 to 6, reversed.
    if (attribute.type == QInputMethodEvent::Selection && preedit.isEmpty()) {
      const int start = attribute.start;
      const int end = attribute.start + attribute.length;
      editor.set_selected_text_range({utf16(std::min(start, end)), utf16(std::max(start, end))}, end < start);
    }
  }
  if (!preedit.isEmpty()) {
    editor.replace_and_mark_text_in_range(std::nullopt, preedit.toStdString(), preedit_caret);
  } else if (commit.isEmpty() && event->replacementLength() == 0 && editor.buffer.composing()) {
    // The input method dropped its composition.
    editor.replace_and_mark_text_in_range(std::nullopt, "", std::nullopt);
  }
  event->accept();
}

QVariant TextEditorView::inputMethodQuery(Qt::InputMethodQuery query) const {
  const auto& editor = *editor_;
  const auto& buffer = editor.buffer;
  // Qt's surrounding text leaves the composition out.
  const QString committed = QString::fromStdString(buffer.committed_text());
  const auto [selection, reversed] = editor.selected_text_range();
  int cursor = int(reversed ? selection.start : selection.end);
  int anchor = int(reversed ? selection.end : selection.start);
  // The committed text lacks the marked characters, so during a composition caret and anchor both
  // sit where it begins: with "ab" committed and "xy" marked after it, 2 is reported, not 4.
  if (const auto marked = editor.marked_text_range()) cursor = anchor = int(marked->start);
  switch (query) {
    case Qt::ImEnabled:
      return !editor.disabled && !editor.read_only;
    case Qt::ImCursorRectangle: {
      const auto head = std::size_t(reversed ? selection.start : selection.end);
      const auto caret = editor.bounds_for_range({head, head}, window_bounds());
      // Until the editor can place the caret, the input method gets one at the left edge.
      if (!caret) return QRectF(0, 0, kCaretWidth, height());
      // The editor answers in window coordinates and for an empty range, so the result is moved
      // into the widget and widened to the caret's width.
      return caret->translated(-window_bounds().topLeft()).adjusted(0, 0, kCaretWidth, 0);
    }
    case Qt::ImFont:
      return font();
    case Qt::ImCursorPosition:
    // The surrounding text is the whole text, so the absolute position equals the position within
    // it.
    case Qt::ImAbsolutePosition:
      return cursor;
    case Qt::ImAnchorPosition:
      return anchor;
    case Qt::ImSurroundingText:
      return committed;
    case Qt::ImCurrentSelection:
      // The selection's offsets include marked text, so they would not fit the committed string
      // during a composition.
      return buffer.composing() ? QString()
                                : committed.mid(qsizetype(selection.start), qsizetype(selection.end - selection.start));
    case Qt::ImTextBeforeCursor:
      return committed.left(cursor);
    case Qt::ImTextAfterCursor:
      return committed.mid(cursor);
    case Qt::ImHints:
      return int(Qt::ImhNone);
    default:
      return QWidget::inputMethodQuery(query);
  }
}

void TextEditorView::focusInEvent(QFocusEvent*) {
  update();
  focus_in_.send();
}

void TextEditorView::focusOutEvent(QFocusEvent* event) {
  update();
  // Losing focus to another window or to a popup does not count as leaving the field, so
  // subscribers hear nothing; the repaint above still happens.
  if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) focus_out_.send();
}

}  // namespace ov_ui::text_editor
