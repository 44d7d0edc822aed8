// A one-line field for a network port. Its owner keeps the text: the field
// edits it, reports every edit, Enter and Escape, and takes the owner's text
// back only when it differs from what was typed. The field refuses nothing;
// what a valid port is, is the owner's to say. Render it under its id.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "ov_ui/text_input/text_input.h"
#include "ov_ui/update.h"

namespace ov_ui::text_editor {
class TextEditorView;
}

namespace ov_views::shell::midi_ui::port_input {

using ov_ui::text_input::TextInputEvent;

class PortInput final : public QWidget {
 public:
  struct Props {
    std::string label;  // the editor's accessibility label ("Port")
    std::string value;  // what the owner holds
    std::function<void(const TextInputEvent&)> on_event;
    int width = 96;  // of the text, px
  };

  explicit PortInput(QWidget* parent = nullptr);
  ~PortInput() override;
  void set(Props props);
  // The last text the field knows.
  const std::string& text() const { return text_; }
  ov_ui::text_editor::TextEditorView& editor() { return *editor_; }

 private:
  void editor_event(std::uint8_t kind);

  std::string text_;
  QWidget* glass_;
  ov_ui::text_editor::TextEditorView* editor_ = nullptr;
  std::function<void(const TextInputEvent&)> on_event_;
  ov_ui::Subscription subscription_;
};

}  // namespace ov_views::shell::midi_ui::port_input
