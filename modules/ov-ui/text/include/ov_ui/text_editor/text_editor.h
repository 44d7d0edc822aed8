// The single-line text editor's behaviour: an edit buffer with the editor's
// presentation settings, the 25 editor actions, the clipboard commands,
// mouse selection, the edit menu and the input method's operations. Its view
// (text_editor_view.h) draws it and routes input to it. UI thread only.
#pragma once

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/text_editor/edit_buffer.h"
#include "ov_ui/text_editor/edit_menu.h"
#include "ov_ui/text_editor/editor_layout.h"
#include "ov_ui/update.h"

namespace ov_ui::text_editor {

enum class EditorEvent : std::uint8_t { Changed = 0, Submitted = 1, Escaped = 2 };

// Text that typing, pasting, the input method or assistive technology
// inserts: line breaks and tabs become a space each, other control
// characters are dropped (names reach C strings and file names).
std::string insertable_text(std::string_view text);

class TextEditor : public std::enable_shared_from_this<TextEditor> {
 public:
  explicit TextEditor(std::string initial);
  TextEditor(const TextEditor&) = delete;
  TextEditor& operator=(const TextEditor&) = delete;

  EditBuffer buffer;
  std::string last_reported;

  // Set by the owner.
  std::optional<int> tab_index;
  std::string placeholder;
  std::string accessibility_label;
  std::optional<std::string> accessibility_description;  // an entry error; the node is then invalid
  std::optional<std::string> accessibility_id;
  a11y::Role accessibility_role = a11y::Role::TextField;
  std::optional<QColor> text_color;
  Align align = Align::Left;
  bool disabled = false;
  bool read_only = false;
  bool mouse_enabled = false;

  // Kept by the view from its last paint, in window coordinates.
  std::optional<ShapedLine> last_layout;
  std::optional<QRectF> last_bounds;
  float scroll_x = 0;
  float text_x = 0;

  std::optional<QPointF> menu_anchor;
  bool selecting = false;

  EventEmitter<EditorEvent>& events() { return events_; }

  // The view that draws the editor; its focus is the editor's focus.
  QWidget* focus_handle() const;
  bool focused() const;
  void focus();
  void set_view(QWidget* view, std::function<void()> redraw);

  // Replaces the text by the owner's: caret at the end, no history, no event.
  void set_text(std::string text);
  // The tail of every edit: redraw, then report a change of the committed
  // text unless a composition is in progress.
  void after_edit();
  void redraw();

  // The actions.
  void left();
  void right();
  void select_left();
  void select_right();
  void word_left();
  void word_right();
  void select_word_left();
  void select_word_right();
  void home();
  void end();
  void select_to_home();
  void select_to_end();
  void select_all_action();
  void backspace();
  void delete_forward();
  void delete_word_backward();
  void delete_to_start();
  void undo();
  void redo();
  void copy();
  void cut();
  void paste();
  void submit();
  void escape();
  void show_character_palette();

  // Mouse selection; points in window coordinates.
  void on_mouse_down(QPointF at, int click_count, bool shift);
  void on_mouse_move(QPointF at);
  void on_mouse_up();
  void on_secondary_mouse_down(QPointF at);
  std::size_t index_for_position(QPointF at) const;

  // The edit menu.
  std::vector<EditMenuEntry> edit_menu_entries() const;
  // The open menu with its callbacks (which hold the editor weakly).
  std::optional<EditMenu> edit_menu();
  void show_edit_menu();
  void close_edit_menu();

  // What the input method asks and does; ranges in UTF-16 code units.
  std::pair<std::string, Utf16Range> text_for_range(Utf16Range range) const;
  std::pair<Utf16Range, bool> selected_text_range() const;
  std::optional<Utf16Range> marked_text_range() const;
  std::size_t text_length_utf16() const;
  void replace_text_in_range(std::optional<Utf16Range> range, std::string_view text);
  void replace_and_mark_text_in_range(std::optional<Utf16Range> range, std::string_view text,
                                      std::optional<Utf16Range> selected);
  void unmark_text();
  void set_selected_text_range(Utf16Range range, bool backwards);
  std::optional<QRectF> bounds_for_range(Utf16Range range, QRectF element_bounds) const;
  std::optional<std::size_t> character_index_for_point(QPointF at) const;

  // What assistive technology does.
  void ax_set_value(std::string_view text);
  void ax_replace_selected_text(std::string_view text);

 private:
  // Removes the marked text and puts the caret where the composition began.
  void cancel_composition();
  void move(void (*step)(EditBuffer&));
  void edit(bool (*step)(EditBuffer&));

  EventEmitter<EditorEvent> events_;
  QPointer<QWidget> view_;
  std::function<void()> redraw_;
};

}  // namespace ov_ui::text_editor
