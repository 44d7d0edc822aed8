// The search and text field: a text editor in a dark rounded field with a
// magnifier and a clear glyph, and a simpler event stream for its owner. In
// the search style Enter gives up focus after reporting the text, and
// Escape clears the text and gives up focus. The widget is the input's
// state too: an owner renders it by element id and passes its props in
// every render.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ov_ui/tasks.h"
#include "ov_ui/update.h"

namespace ov_ui::text_editor {
class TextEditorView;
class TextEditor;
}  // namespace ov_ui::text_editor

namespace ov_ui::text_input {

struct TextInputEvent {
  enum class Kind : std::uint8_t { Changed = 0, Submitted = 1, Escaped = 2, Focused = 3, Blurred = 4 };
  Kind kind;
  std::string text;  // the committed text, for Changed and Submitted

  friend bool operator==(const TextInputEvent&, const TextInputEvent&) = default;
};

using TextInputCallback = std::function<void(const TextInputEvent&)>;

struct TextInputProps {
  std::string id;     // "library/search"; its parts add "/editor" and "/clear"
  std::string label;  // the editor's accessible label
  std::string text;   // the owner's current text
  std::string placeholder;
  std::shared_ptr<TextInputCallback> on_event;
  int tab_index = 0;
  bool plain = false;  // false: the search style
  bool disabled = false;
};

class TextInput final : public QWidget {
 public:
  explicit TextInput(QWidget* parent = nullptr);
  ~TextInput() override;

  // Adopts the props in each render, keeping the editor (caret, selection,
  // undo) while the owner passes back the text it was last told.
  void set_props(const TextInputProps& props);

  text_editor::TextEditorView& editor_view() { return *editor_; }
  text_editor::TextEditor& editor();
  bool focused() const { return focused_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Glyph;

  // A field too narrow for its placeholder at the usual size takes a
  // smaller text and tighter padding before the placeholder is shortened.
  void fit_placeholder();

  void emit_event(TextInputEvent event);
  void clear_text();
  void release_focus();
  void blurred();
  void editor_event(std::uint8_t event);

  text_editor::TextEditorView* editor_ = nullptr;
  Glyph* magnifier_ = nullptr;
  Glyph* clear_ = nullptr;
  std::string kept_text_;
  std::shared_ptr<TextInputCallback> on_event_;
  bool plain_ = false;
  bool focused_ = false;
  std::vector<Subscription> subscriptions_;
  Subscription clear_click_;
  Task disabling_;
};

}  // namespace ov_ui::text_input
