/*
 * Builds a text editor view inside a parent widget, passes its events on to the handlers, and
 * takes it down again. Once closed, the view pointer is null, so later calls return early or give
 * an empty or false answer.
 */
#include "entry_editor.h"

#include <QString>

#include "ov_ui/text_editor/text_editor.h"

namespace ov_ui::deck::entry {

EntryEditor::EntryEditor(QWidget& parent, const EditorSettings& settings, EditorHandlers handlers)
    : view_(new text_editor::TextEditorView(settings.text, &parent)) {
  auto& editor = view_->editor();
  editor.buffer.selection = {0, editor.buffer.text.size()};
  editor.accessibility_label = settings.label;
  editor.accessibility_id = settings.id;
  editor.tab_index = settings.tab_index;
  editor.text_color = settings.color;
  editor.align = settings.align;
  view_->refresh();
  view_->show();

  subscriptions_.push_back(editor.events().subscribe([handlers](const text_editor::EditorEvent& event) {
    if (event == text_editor::EditorEvent::Submitted && handlers.submitted) handlers.submitted();
    if (event == text_editor::EditorEvent::Escaped && handlers.escaped) handlers.escaped();
  }));
  subscriptions_.push_back(view_->on_focus_out([focus_left = handlers.focus_left] {
    if (focus_left) focus_left();
  }));
  editor.focus();
}

// Closes without choosing where focus goes; after an explicit close there is nothing left to do.
EntryEditor::~EntryEditor() { close(nullptr); }

std::string EntryEditor::typed_text() const {
  if (!view_) return {};
  return QString::fromStdString(view_->editor().buffer.committed_text()).trimmed().toStdString();
}

void EntryEditor::set_error(std::optional<std::string> message) {
  if (!view_) return;
  view_->editor().accessibility_description = std::move(message);
  view_->refresh();
}

bool EntryEditor::has_focus() const { return view_ && view_->editor().focused(); }

void EntryEditor::close(QWidget* focus_to) {
  // Subscriptions go first, so that moving focus or hiding the view below does not report
  // focus_left to the owner.
  subscriptions_.clear();
  if (!view_) return;
  // Focus moves before the view is hidden, since Qt would otherwise pick the next focus widget
  // itself.
  if (has_focus() && focus_to) focus_to->setFocus(Qt::OtherFocusReason);
  // It may be running the key handler that closes it.
  view_->hide();
  view_->deleteLater();
  view_ = nullptr;
}

}  // namespace ov_ui::deck::entry
