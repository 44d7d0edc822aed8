/*
 * A one-line text field on dark glass that reports edits, submission and escape to its owner
 * through a single callback. text_ mirrors what the editor last held: editor_event() updates it
 * from the editor, and set() compares the owner's value with it to decide whether the editor must
 * be overwritten.
 */
#include "ov_views/shell/midi_ui/port_input.h"

#include <QHBoxLayout>

#include "ov_ui/deck/focus_ring.h"
#include "ov_ui/deck/palette.h"
#include "ov_ui/deck/surfaces.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/text_editor/text_editor_view.h"

namespace ov_views::shell::midi_ui::port_input {

namespace te = ov_ui::text_editor;
using ov_ui::deck::surfaces::SmokedGlass;

PortInput::PortInput(QWidget* parent) : QWidget(parent) {
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  glass_ = new SmokedGlass({3, false}, this);
  auto* glass = glass_;
  glass->setFixedHeight(26 + 2 * SmokedGlass::kLipMargin);
  // The font is set on the glass, the editor's parent.
  ov_ui::deck::deck_font(*glass, ov_ui::deck::DeckFont{13, 600, 70, false});
  outer->addWidget(glass, 0, Qt::AlignLeft);
  auto* inner = new QHBoxLayout(glass);
  const int lip = SmokedGlass::kLipMargin;
  inner->setContentsMargins(8 + lip, lip, 8 + lip, lip);
  editor_ = new te::TextEditorView({}, glass);
  new ov_ui::deck::FocusRing(*editor_, 2);
  inner->addWidget(editor_);
  editor_->editor().text_color = ov_ui::deck::display_cyan();
  subscription_ = editor_->editor().events().subscribe(
      [this](const te::EditorEvent& event) { editor_event(static_cast<std::uint8_t>(event)); });
}

PortInput::~PortInput() = default;

void PortInput::set(Props props) {
  on_event_ = std::move(props.on_event);
  glass_->setFixedWidth(props.width + 2 * SmokedGlass::kLipMargin);
  auto& editor = editor_->editor();
  // The owner's text replaces the editor's only when it is not what was
  // typed: an ordinary edit never resets the caret.
  if (props.value != text_) {
    text_ = props.value;
    editor.set_text(props.value);
  }
  editor.accessibility_label = props.label;
  editor.accessibility_id = objectName().toStdString();
  editor.tab_index = 0;
  editor.mouse_enabled = true;
  editor_->refresh();
}

void PortInput::editor_event(std::uint8_t kind) {
  // Recorded even when nobody listens, so the next set() compares against what is really in the
  // field.
  text_ = editor_->editor().buffer.committed_text();
  if (!on_event_) return;
  // A copy, because the owner may call set() from inside the callback, which replaces on_event_
  // while it is still running.
  const auto on_event = on_event_;
  switch (static_cast<te::EditorEvent>(kind)) {
    case te::EditorEvent::Changed: return on_event({TextInputEvent::Kind::Changed, text_});
    case te::EditorEvent::Submitted: return on_event({TextInputEvent::Kind::Submitted, text_});
    // Escape carries no text; what to do with the typed value is left to the owner.
    case te::EditorEvent::Escaped: return on_event({TextInputEvent::Kind::Escaped, {}});
  }
}

}  // namespace ov_views::shell::midi_ui::port_input
