/*
 * Builds a text field around a TextEditorView, with a magnifier and a clear glyph unless it is
 * plain, and turns editor and focus events into TextInputEvents for the owner's callback. Settings
 * come in through set_props, which also refreshes the view. kept_text_ holds the text last
 * exchanged with the owner, so a value that is merely passed back does not disturb the editor.
 * focused_ is the field's own record of focus, and it keeps Focused and Blurred events in strict
 * alternation.
 */
#include "ov_ui/text_input/text_input.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/keys.h"
#include "ov_ui/text_editor/text_editor_view.h"
#include "text_input_face.h"

namespace ov_ui::text_input {

using text_editor::EditorEvent;
using Kind = TextInputEvent::Kind;

namespace {

// The tight values replace the usual ones when the placeholder would not fit; fit_placeholder
// chooses between them.
constexpr int kFieldTextSize = 11;
constexpr int kFieldPadding = 10;
constexpr int kFieldGap = 6;
constexpr int kFieldTightTextSize = 10;
constexpr int kFieldTightPadding = 5;
constexpr int kFieldTightGap = 3;

}  // namespace

// The magnifier (no input) or the clear glyph (a click clears the text).
class TextInput::Glyph final : public QWidget {
 public:
  Glyph(bool clear, QWidget* parent) : QWidget(parent), clear_(clear) {
    setFixedSize(clear ? QSize(11, 11) : QSize(10, 10));
    if (clear) setCursor(Qt::PointingHandCursor);
    else setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  std::function<void()> on_click;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (clear_) paint_clear_glyph(painter, QSizeF(size()));
    else paint_magnifier(painter);
  }
  // Accepting the press makes Qt send the matching release here and keeps the press from the field
  // behind.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Releasing outside the glyph cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && on_click) on_click();
  }

 private:
  bool clear_;
};

TextInput::TextInput(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(24);
  QFont font = this->font();
  font.setPixelSize(kFieldTextSize);
  setFont(font);

  auto* row = new QHBoxLayout(this);
  // 9 px padding inside the 1 px border.
  row->setContentsMargins(kFieldPadding, 1, kFieldPadding, 1);
  row->setSpacing(kFieldGap);
  magnifier_ = new Glyph(false, this);
  editor_ = new text_editor::TextEditorView({}, this);
  // The field is dark in either finish. Its ink is given to the editor
  // itself: under the application's style sheet a palette set here would
  // not reach the editor, which then drew in the style's dark text.
  editor().text_color = field_ink();
  clear_ = new Glyph(true, this);
  row->addWidget(magnifier_, 0, Qt::AlignVCenter);
  row->addWidget(editor_, 1, Qt::AlignVCenter);
  row->addWidget(clear_, 0, Qt::AlignVCenter);

  // The secondary-click menu, shift-f10 and the editor's own tab handling.
  editor().mouse_enabled = true;
  subscriptions_.push_back(
      editor().events().subscribe([this](const EditorEvent& event) { editor_event(std::uint8_t(event)); }));
  subscriptions_.push_back(editor_->on_focus_in([this] {
    // Focus coming back from a popup or another window arrives without a focus-out before it, so
    // the guard stops a second Focused event.
    if (focused_) return;
    focused_ = true;
    emit_event({Kind::Focused, {}});
    update();
  }));
  subscriptions_.push_back(editor_->on_focus_out([this] { blurred(); }));
  clear_->on_click = [this] {
    clear_text();
    update();
  };
  clear_click_ = on_click(clear_, [this](ClickSource) { clear_->on_click(); });
}

TextInput::~TextInput() = default;

void TextInput::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fit_placeholder();
}

// Picks the usual or the tight look. It measures with the usual size whatever is set now, so the
// outcome cannot flip between calls. isHidden reflects the explicit setting, which makes it usable
// before the window is shown.
void TextInput::fit_placeholder() {
  const QString placeholder = QString::fromStdString(editor().placeholder);
  QFont usual = font();
  usual.setPixelSize(kFieldTextSize);
  // The placeholder shows only while the field is empty, without the clear key.
  const int glyphs = magnifier_->isHidden() ? 0 : magnifier_->width() + kFieldGap;
  // With the magnifier shown, 2 * 10 padding plus 10 + 6 for the glyph leave 124 px of a 160 px
  // field; a wider placeholder goes tight.
  const bool tight =
      !placeholder.isEmpty() && QFontMetricsF(usual).horizontalAdvance(placeholder) + 2 * kFieldPadding + glyphs > width();
  const int padding = tight ? kFieldTightPadding : kFieldPadding;
  const int gap = tight ? kFieldTightGap : kFieldGap;
  usual.setPixelSize(tight ? kFieldTightTextSize : kFieldTextSize);
  // Given to the editor itself, as its ink is: under the application's
  // style sheet it would not inherit this field's font.
  if (editor_->font() != usual) editor_->setFont(usual);
  auto* row = static_cast<QHBoxLayout*>(layout());
  if (row->contentsMargins().left() != padding) row->setContentsMargins(padding, 1, padding, 1);
  if (row->spacing() != gap) row->setSpacing(gap);
}

text_editor::TextEditor& TextInput::editor() { return editor_->editor(); }

QSize TextInput::sizeHint() const { return {160, 24}; }

void TextInput::set_props(const TextInputProps& props) {
  plain_ = props.plain;
  on_event_ = props.on_event;
  // When the user types "ab", editor_event keeps "ab" before telling the owner, so an owner that
  // returns "ab" changes nothing here. Any other text replaces the editor's.
  if (props.text != kept_text_) {
    // The owner's text wins; what the owner passes back unchanged leaves
    // caret, selection and undo alone.
    kept_text_ = props.text;
    editor().set_text(props.text);
  }

  auto& editor = this->editor();
  editor.accessibility_label = props.label;
  editor.placeholder = props.placeholder;
  editor.accessibility_id = props.id + "/editor";
  editor.accessibility_role = props.plain ? a11y::Role::TextField : a11y::Role::SearchField;
  editor.tab_index = props.tab_index;
  editor.disabled = props.disabled;
  editor_->refresh();

  if (props.disabled && (editor.focused() || editor.buffer.composing())) {
    // The task is held in disabling_ and takes the field out of use: an unfinished composition is
    // dropped, then focus is released.
    disabling_ = spawn([this] {
      auto& editor = this->editor();
      // A copy, so its offsets stay usable after the buffer's mark is reset. With "xy" marked in
      // "abxyc" the text becomes "abc" and the caret lands at 2.
      if (const auto marked = editor.buffer.marked) {
        editor.buffer.text.erase(marked->start, marked->size());
        editor.buffer.marked.reset();
        editor.buffer.collapse(marked->start);
        editor.after_edit();
      }
      release_focus();
    });
  }

  magnifier_->setVisible(!props.plain);
  // Follows the owner's text, not the editor's, so the glyph appears once the owner passes typed
  // text back.
  clear_->setVisible(!props.text.empty() && !props.plain && !props.disabled);
  // Runs after the magnifier's visibility is set, because the width calculation depends on it.
  fit_placeholder();
  a11y::A11yNode clear;
  clear.role = a11y::Role::Button;
  clear.label = "Clear search";
  clear.apply(*clear_, props.id + "/clear");
  // The effect's presence records the disabled look, so it is created or removed only on a change.
  // Qt deletes the old effect when it is replaced by null.
  if (props.disabled != (graphicsEffect() != nullptr)) {
    if (props.disabled) {
      auto* dimmed = new QGraphicsOpacityEffect(this);
      dimmed->setOpacity(0.3);
      setGraphicsEffect(dimmed);
    } else {
      setGraphicsEffect(nullptr);
    }
  }
  update();
}

void TextInput::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paint_field(painter, rect(), focused_);
}

// With no callback, or an empty one, the event is dropped.
void TextInput::emit_event(TextInputEvent event) {
  // A second reference: the callback may replace the one held here.
  if (auto callback = on_event_; callback && *callback) (*callback)(event);
}

// An empty field sends no Changed event. kept_text_ is cleared before the event, so an owner that
// answers with empty text leaves the editor alone.
void TextInput::clear_text() {
  if (editor().buffer.committed_text().empty()) return;
  editor().set_text({});
  kept_text_.clear();
  emit_event({Kind::Changed, {}});
}

// Clearing the focus normally reaches blurred through the focus-out signal; the direct call covers
// the case where the editor was not the focus widget. The focused_ check there prevents a second
// event.
void TextInput::release_focus() {
  if (window()->focusWidget() == editor_) editor_->clearFocus();
  blurred();
}

void TextInput::blurred() {
  // Done before the focus check, so an open menu closes even when the field was not marked
  // focused.
  if (editor().menu_anchor) editor().close_edit_menu();
  if (!focused_) return;
  focused_ = false;
  emit_event({Kind::Blurred, {}});
  update();
}

void TextInput::editor_event(std::uint8_t event) {
  switch (static_cast<EditorEvent>(event)) {
    case EditorEvent::Changed:
      kept_text_ = editor().buffer.committed_text();
      emit_event({Kind::Changed, kept_text_});
      break;
    case EditorEvent::Submitted:
      emit_event({Kind::Submitted, editor().buffer.committed_text()});
      // A plain field keeps its focus after a submit, while a search field gives it up.
      if (!plain_) release_focus();
      break;
    case EditorEvent::Escaped:
      if (plain_) {
        emit_event({Kind::Escaped, {}});
        break;
      }
      // Escape in a search field sends Changed if there was text, then Escaped, then Blurred if it
      // had focus. A plain field keeps its text and focus and sends Escaped alone.
      clear_text();
      emit_event({Kind::Escaped, {}});
      release_focus();
      break;
  }
  update();
}

}  // namespace ov_ui::text_input
