/*
 * Turns commands, mouse input, clipboard actions and input method calls into changes of one
 * EditBuffer, and reports them to the owner as events. Caret commands go through move(); changes
 * to the text end in after_edit(), which redraws and decides whether Changed is due. Buffer
 * offsets are UTF-8 bytes, so the input method calls convert from and to UTF-16 at their edges.
 * Hit testing and menu placement read last_bounds, last_layout and text_x, so they depend on an
 * earlier layout and fall back or do nothing without one.
 */
#include "ov_ui/text_editor/text_editor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QWidget>
#include <algorithm>

namespace ov_ui::text_editor {
namespace {

ByteRange in_order(std::size_t a, std::size_t b) { return a <= b ? ByteRange{a, b} : ByteRange{b, a}; }

QClipboard* clipboard() { return QGuiApplication::clipboard(); }

}  // namespace

// Keeps the text to one line: newline, return and tab each become a space, so "a\r\nb" gets two
// spaces, and other ASCII control characters are dropped.
std::string insertable_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Unsigned, because bytes of multi-byte UTF-8 characters are 0x80 and up; as a signed char
    // they would be negative, fail the test against 0x20 and be lost.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n' || c == '\r' || c == '\t') out += ' ';
    else if (byte >= 0x20 && byte != 0x7f) out += c;
  }
  return out;
}

TextEditor::TextEditor(std::string initial) : buffer(initial), last_reported(std::move(initial)) {}

QWidget* TextEditor::focus_handle() const { return view_; }

// Asks the window for its focus widget rather than the application, so the editor still counts as
// focused while its window is inactive.
bool TextEditor::focused() const { return view_ && view_->window()->focusWidget() == view_; }

void TextEditor::focus() {
  if (view_) view_->setFocus(Qt::OtherFocusReason);
}

void TextEditor::set_view(QWidget* view, std::function<void()> redraw) {
  view_ = view;
  redraw_ = std::move(redraw);
}

void TextEditor::redraw() {
  if (redraw_) redraw_();
}

// Replaces the whole buffer, and with it the old selection, composition and undo history.
// last_reported follows, so the owner gets no Changed for a text it set itself.
void TextEditor::set_text(std::string text) {
  buffer = EditBuffer(text);
  last_reported = std::move(text);
  redraw();
}

void TextEditor::after_edit() {
  redraw();
  // Text still being composed is not reported, nor is a text equal to the last one reported: with
  // "ab" reported, composing "abc" and then cancelling sends nothing.
  if (buffer.composing() || buffer.text == last_reported) return;
  // Set before sending, so that an edit made by a listener is compared with this text and not the
  // previous one.
  last_reported = buffer.text;
  events_.send(EditorEvent::Changed);
}

// Works in a read-only editor too, since only the selection moves. The step is a plain function
// pointer, so the lambdas passed in cannot capture anything.
void TextEditor::move(void (*step)(EditBuffer&)) {
  step(buffer);
  buffer.last_edit = EditKind::None;
  redraw();
}

// A step that returns false changed nothing, and then there is neither a redraw nor an event.
void TextEditor::edit(bool (*step)(EditBuffer&)) {
  if (read_only) return;
  if (step(buffer)) after_edit();
}

// With a selection the caret goes to its near edge without a further step: from 2..5, left gives 2
// and right gives 5.
void TextEditor::left() {
  move([](EditBuffer& b) {
    b.collapse(b.selection.empty() ? b.previous_boundary(b.selection.start) : b.selection.start);
  });
}

void TextEditor::right() {
  move([](EditBuffer& b) { b.collapse(b.selection.empty() ? b.next_boundary(b.selection.end) : b.selection.end); });
}

void TextEditor::select_left() { move([](EditBuffer& b) { b.move_head(b.previous_boundary(b.head())); }); }
void TextEditor::select_right() { move([](EditBuffer& b) { b.select_right(); }); }
// Starts from the selection's start even when the head is at its other end.
void TextEditor::word_left() { move([](EditBuffer& b) { b.collapse(b.previous_word_start(b.selection.start)); }); }
void TextEditor::word_right() { move([](EditBuffer& b) { b.word_right(); }); }
void TextEditor::select_word_left() { move([](EditBuffer& b) { b.move_head(b.previous_word_start(b.head())); }); }
void TextEditor::select_word_right() { move([](EditBuffer& b) { b.select_word_right(); }); }
void TextEditor::home() { move([](EditBuffer& b) { b.collapse(0); }); }
void TextEditor::end() { move([](EditBuffer& b) { b.collapse(b.text.size()); }); }
void TextEditor::select_to_home() { move([](EditBuffer& b) { b.move_head(0); }); }
void TextEditor::select_to_end() { move([](EditBuffer& b) { b.move_head(b.text.size()); }); }
void TextEditor::select_all_action() { move([](EditBuffer& b) { b.select_all(); }); }

void TextEditor::backspace() {
  edit([](EditBuffer& b) { return b.delete_range(b.previous_boundary(b.head())); });
}
void TextEditor::delete_forward() {
  edit([](EditBuffer& b) { return b.delete_forward(); });
}
void TextEditor::delete_word_backward() {
  edit([](EditBuffer& b) { return b.delete_range(b.previous_word_start(b.head())); });
}
void TextEditor::delete_to_start() {
  edit([](EditBuffer& b) { return b.delete_range(0); });
}
void TextEditor::undo() {
  edit([](EditBuffer& b) { return b.undo(); });
}
void TextEditor::redo() {
  edit([](EditBuffer& b) { return b.redo(); });
}

// With nothing selected the clipboard keeps what it had.
void TextEditor::copy() {
  if (buffer.selection.empty()) return;
  const auto& s = buffer.selection;
  clipboard()->setText(QString::fromStdString(buffer.text.substr(s.start, s.size())));
}

void TextEditor::cut() {
  if (read_only || buffer.selection.empty()) return;
  copy();
  // Taken by value, because the reset and the collapse below change both of its sources.
  const auto target = buffer.marked.value_or(buffer.selection);
  // The snapshot must come before the erase. A composition already took its own when it began, so
  // no second one is pushed.
  if (!buffer.composing()) buffer.push_undo();
  buffer.text.erase(target.start, target.size());
  buffer.marked.reset();
  buffer.collapse(target.start);
  after_edit();
}

// No range is given, so the buffer itself chooses what the text replaces. Clipboard text of
// several lines arrives as one line.
void TextEditor::paste() {
  if (read_only) return;
  const auto* data = clipboard()->mimeData();
  if (!data || !data->hasText()) return;
  buffer.replace(std::nullopt, insertable_text(data->text().toStdString()));
  after_edit();
}

// During a composition this accepts the marked text as it stands, which may send Changed but not
// Submitted; it takes a second call to submit.
void TextEditor::submit() {
  if (buffer.composing()) {
    buffer.marked.reset();
    buffer.last_edit = EditKind::None;
    after_edit();
    return;
  }
  events_.send(EditorEvent::Submitted);
}

// Requires marked text: the optional is read unchecked. With "abXY" and 2..4 marked, it leaves
// "ab" and the caret at 2. Reporting is left to the caller.
void TextEditor::cancel_composition() {
  const auto composed = *buffer.marked;
  buffer.text.erase(composed.start, composed.size());
  buffer.marked.reset();
  buffer.collapse(composed.start);
}

void TextEditor::escape() {
  if (buffer.composing()) {
    // The snapshot taken when the composition began stays for Undo.
    cancel_composition();
    after_edit();
    return;
  }
  // Reached only with no composition open, so the first Escape cancels the composition and the
  // next one reaches the owner.
  events_.send(EditorEvent::Escaped);
}

// This platform has no character palette to open.
void TextEditor::show_character_palette() {}

void TextEditor::on_mouse_down(QPointF at, int click_count, bool shift) {
  selecting = true;
  const auto p = index_for_position(at);
  // Shift wins over the click count: a shifted double click extends the selection and does not
  // pick a word.
  if (shift) {
    buffer.move_head(p);
  } else if (click_count >= 3) {
    buffer.select_all();
  } else if (click_count == 2) {
    const auto segments = word_segments(buffer.text);
    // Segments exclude their end, so a click past the last character matches none, and the caret
    // goes to the end of the text.
    const auto word = std::find_if(segments.begin(), segments.end(),
                                   [&](const ByteRange& segment) { return segment.start <= p && p < segment.end; });
    if (word == segments.end()) buffer.collapse(buffer.text.size());
    else buffer.selection = *word, buffer.reversed = false;
  } else {
    buffer.collapse(p);
  }
  buffer.last_edit = EditKind::None;
  redraw();
}

void TextEditor::on_mouse_move(QPointF at) {
  if (!selecting) return;
  buffer.move_head(index_for_position(at));
  redraw();
}

void TextEditor::on_mouse_up() { selecting = false; }

void TextEditor::on_secondary_mouse_down(QPointF at) {
  focus();
  const auto p = index_for_position(at);
  // Inside a selection it stays, so that Cut and Copy act on it.
  if (p < buffer.selection.start || p >= buffer.selection.end) buffer.collapse(p);
  // Setting the anchor is what brings the menu up: edit_menu() yields one for as long as it is
  // set, unless the mouse or the editor is disabled.
  menu_anchor = at;
  redraw();
}

std::size_t TextEditor::index_for_position(QPointF at) const {
  if (!last_bounds || !last_layout) return buffer.text.size();
  // An empty buffer may have its placeholder laid out, whose offsets mean nothing in the text.
  if (buffer.text.empty()) return 0;
  if (at.y() < last_bounds->top()) return 0;
  if (at.y() > last_bounds->top() + last_bounds->height()) return buffer.text.size();
  const float local_x = float(at.x() - last_bounds->left()) - text_x;
  const auto index = last_layout->closest_index(local_x);
  // The grapheme boundary nearest to it, the earlier on a tie.
  std::size_t best = buffer.text.size();
  // The operands are ordered before subtracting because the offsets are unsigned. The search
  // starts from the text's end, which is not a cluster start. In "日本", with starts 0 and 3 and end
  // 6, index 4 gives 3; in a lone 4-byte emoji, index 2 ties and gives 0.
  std::size_t best_distance = best > index ? best - index : index - best;
  for (const auto start : grapheme_starts(buffer.text)) {
    const auto distance = start > index ? start - index : index - start;
    if (distance < best_distance || (distance == best_distance && start < best)) best = start, best_distance = distance;
  }
  return best;
}

// A composition or a read-only editor turns off the entries that change the text, while Copy and
// Select All stay available. The ids must match those compared in edit_menu().
std::vector<EditMenuEntry> TextEditor::edit_menu_entries() const {
  const bool editable = !read_only && !buffer.composing();
  const bool selected = !buffer.selection.empty();
  return {
      {"undo", "Undo", editable && !buffer.undo_stack.empty()},
      {"redo", "Redo", editable && !buffer.redo_stack.empty()},
      {},
      {"cut", "Cut", editable && selected},
      {"copy", "Copy", selected},
      {"paste", "Paste", editable},
      {},
      {"select-all", "Select All", !buffer.text.empty()},
  };
}

std::optional<EditMenu> TextEditor::edit_menu() {
  if (!menu_anchor || !mouse_enabled || disabled) return std::nullopt;
  EditMenu menu;
  menu.anchor = *menu_anchor;
  menu.entries = edit_menu_entries();
  // The menu may outlive the editor, so its callbacks hold weak references and do nothing once it
  // is gone. Choosing an entry leaves the anchor set; on_dismiss clears it.
  menu.on_select = [weak = weak_from_this()](std::string_view id) {
    auto editor = weak.lock();
    if (!editor) return;
    if (id == "undo") editor->undo();
    else if (id == "redo") editor->redo();
    else if (id == "cut") editor->cut();
    else if (id == "copy") editor->copy();
    else if (id == "paste") editor->paste();
    else if (id == "select-all") editor->select_all_action();
  };
  menu.on_dismiss = [weak = weak_from_this()] {
    if (auto editor = weak.lock()) editor->close_edit_menu();
  };
  return menu;
}

// Opens the menu without a pointer, at the foot of the caret, or at the line's start when no
// layout exists yet.
void TextEditor::show_edit_menu() {
  if (!last_bounds) return;
  const float head_x = last_layout ? last_layout->x_for_index(buffer.head()) : 0;
  menu_anchor = QPointF(last_bounds->left() + text_x + head_x, last_bounds->bottom());
  redraw();
}

void TextEditor::close_edit_menu() {
  menu_anchor.reset();
  redraw();
}

std::pair<std::string, Utf16Range> TextEditor::text_for_range(Utf16Range range) const {
  const auto bytes = buffer.range_from_utf16(range);
  // Ordered first, since the size of a reversed range would wrap around. The range returned is
  // converted back from the bytes, so it shows where the conversion put the ends.
  const auto ordered = in_order(bytes.start, bytes.end);
  return {buffer.text.substr(ordered.start, ordered.size()), buffer.range_to_utf16(bytes)};
}

std::pair<Utf16Range, bool> TextEditor::selected_text_range() const {
  return {buffer.range_to_utf16(buffer.selection), buffer.reversed};
}

std::optional<Utf16Range> TextEditor::marked_text_range() const {
  if (!buffer.marked) return std::nullopt;
  return buffer.range_to_utf16(*buffer.marked);
}

// Converts the end offset, which gives the length: "é😀" is 6 bytes but 3 UTF-16 units.
std::size_t TextEditor::text_length_utf16() const {
  return buffer.range_to_utf16({buffer.text.size(), buffer.text.size()}).end;
}

void TextEditor::replace_text_in_range(std::optional<Utf16Range> range, std::string_view text) {
  if (read_only) return;
  buffer.replace(range, insertable_text(text));
  after_edit();
}

void TextEditor::replace_and_mark_text_in_range(std::optional<Utf16Range> range, std::string_view text,
                                                std::optional<Utf16Range> selected) {
  if (read_only) return;
  buffer.replace_and_mark(range, insertable_text(text), selected);
  // Only redraws while the text stays marked; Changed waits until the composition ends.
  after_edit();
}

// Keeps the composed text and drops only its mark, so after_edit() can now report it.
void TextEditor::unmark_text() {
  if (read_only) return;
  if (buffer.marked) {
    buffer.marked.reset();
    buffer.last_edit = EditKind::None;
  }
  after_edit();
}

void TextEditor::set_selected_text_range(Utf16Range range, bool backwards) {
  const auto bytes = buffer.range_from_utf16(range);
  // The ends may come in either order; the direction is carried by `backwards` alone.
  buffer.selection = in_order(bytes.start, bytes.end);
  buffer.reversed = backwards;
  buffer.last_edit = EditKind::None;
  redraw();
}

// Measured from the bounds passed in, not last_bounds, so the result is in the caller's
// coordinates. An empty range gives a rectangle of zero width, as for a caret.
std::optional<QRectF> TextEditor::bounds_for_range(Utf16Range range, QRectF element_bounds) const {
  if (!last_layout) return std::nullopt;
  const auto bytes = buffer.range_from_utf16(range);
  const double origin = element_bounds.left() + text_x;
  const double left = origin + last_layout->x_for_index(bytes.start);
  const double right = origin + last_layout->x_for_index(bytes.end);
  return QRectF(left, element_bounds.top(), right - left, element_bounds.height());
}

std::optional<std::size_t> TextEditor::character_index_for_point(QPointF at) const {
  if (!last_bounds || !last_layout) return std::nullopt;
  const float local_x = float(at.x() - last_bounds->left()) - text_x;
  if (local_x >= last_layout->width) return std::nullopt;
  // The laid-out line can be longer than the buffer, as a placeholder is; over an empty text the
  // clamp gives 0.
  const auto index = std::min(last_layout->index_left_of(local_x), buffer.text.size());
  return buffer.range_to_utf16({index, index}).start;
}

// Unlike set_text(), this counts as an edit, so the owner gets Changed if the text differs. An
// open composition is removed first, so that the replacement acts on the whole text and not on the
// marked part.
void TextEditor::ax_set_value(std::string_view text) {
  if (read_only) return;
  if (buffer.marked) cancel_composition();
  buffer.select_all();
  buffer.last_edit = EditKind::None;
  buffer.replace(std::nullopt, insertable_text(text));
  // Cleared again after the replacement, so that the next edit does not find the kind this one
  // left.
  buffer.last_edit = EditKind::None;
  after_edit();
}

void TextEditor::ax_replace_selected_text(std::string_view text) {
  if (read_only) return;
  buffer.replace(std::nullopt, insertable_text(text));
  after_edit();
}

}  // namespace ov_ui::text_editor
