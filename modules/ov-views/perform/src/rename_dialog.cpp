/*
 * Shows a dialog over the window that renames one saved look. present() checks the preconditions
 * and builds it; the constructor then claims the host's modal slot, and only a dialog that got the
 * claim becomes visible and active. Enter, Escape, the two keys and the editor's own events all
 * end in finish(), which renames if asked, gives the slot back and returns the focus. active_
 * makes that ending happen once, and owns_modal() keeps the dialog from acting after it has lost
 * the slot.
 */
#include "ov_views/perform/rename_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ov_model/model/model.h"
#include "ov_ui/a11y/a11y_node.h"
#include "ov_ui/deck/deck_text.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/init.h"
#include "ov_ui/keys.h"
#include "ov_ui/text_editor/text_editor_view.h"
#include "ov_views/model_host/modal_claim.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/perform/set_colors.h"

namespace ov_views::shell::perform::rename {

namespace keys = ov_ui::deck::keys;

namespace {

// The name's entry field: a recessed well with a rim that takes the accent
// while the editor has the keyboard, so that it reads as a place to type.
class FieldWell final : public QWidget {
 public:
  FieldWell(ov_ui::text_editor::TextEditorView& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
    auto* inside = new QHBoxLayout(this);
    inside->setContentsMargins(7, 4, 7, 4);
    // The editor moves into the well, which keeps a reference to it for painting.
    editor.setParent(this);
    inside->addWidget(&editor);
    setMinimumHeight(26);
    // Focus moves between other widgets too, so the application-wide signal is what repaints the
    // rim both when the editor gains the keyboard and when it loses it.
    focus_ = connect(qApp, &QApplication::focusChanged, this, [this] { update(); });
  }
  // Disconnects before the QWidget base destroys the child editor. A focus change during that
  // teardown would otherwise still call update() on a half-destroyed well.
  ~FieldWell() override { disconnect(focus_); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The keyboard may sit in a widget inside the editor, so descendants count as typing as well.
    const bool typing = editor_.hasFocus() || editor_.isAncestorOf(QApplication::focusWidget());
    painter.setPen(QPen(typing ? colors::selected_teal() : colors::idle_grey(), 1));
    painter.setBrush(colors::thumbnail_well());
    // The half-pixel inset centres the 1 px pen on whole pixels; without it the antialiased rim
    // would smear over two.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  }

 private:
  ov_ui::text_editor::TextEditorView& editor_;
  QMetaObject::Connection focus_;
};

}  // namespace

// Returns null when the host or window is missing, another dialog is up, editing isn't allowed or
// the look no longer exists. A returned dialog can still have failed its claim, in which case it
// stays hidden.
std::unique_ptr<RenameLookDialog> RenameLookDialog::present(std::shared_ptr<model_host::ModelHost> host,
                                                            const ov_model::session::Id& look, QWidget* window) {
  if (!host || !window || host->modal_up() || !host->model().can_edit_perform()) return nullptr;
  const auto* found = host->model().find_cue(look);
  if (!found) return nullptr;
  return std::unique_ptr<RenameLookDialog>(new RenameLookDialog(std::move(host), look, window, found->name));
}

RenameLookDialog::RenameLookDialog(std::shared_ptr<model_host::ModelHost> host, const ov_model::session::Id& look,
                                   QWidget* window, const std::string& name)
    : QWidget(window), host_(std::move(host)), look_(look), window_(window) {
  setObjectName("perform/rename-modal");
  ov_ui::set_key_context(this, "OvTextEditor");
  setMouseTracking(true);
  // Covers the whole window, not just the box, so that event() can catch the mouse everywhere. The
  // event filter keeps the size in step later.
  setGeometry(window->rect());
  window->installEventFilter(this);

  auto* centre = new QVBoxLayout(this);
  centre->addStretch(1);
  auto* box = new QWidget(this);
  box->setObjectName("perform/rename-dialog");
  box->setAutoFillBackground(true);
  QPalette palette = box->palette();
  palette.setColor(QPalette::Window, colors::pad_face());
  palette.setColor(QPalette::WindowText, colors::name_ink());
  box->setPalette(palette);
  box->setFixedWidth(300);
  ov_ui::deck::deck_font(*box, ov_ui::deck::DeckFont{11, 400, 100, false});
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(14, 12, 14, 12);
  column->setSpacing(8);
  ov_ui::deck::DeckText::Props title;
  title.text = "Rename Session Look";
  title.font = ov_ui::deck::DeckFont{11, 650, 100, false};
  title.color = colors::name_ink();
  column->addWidget(new ov_ui::deck::DeckText(title, box));
  editor_ = new ov_ui::text_editor::TextEditorView(name, box);
  editor_->editor().accessibility_label = "Session look name";
  editor_->editor().accessibility_id = "perform/rename-editor";
  // The whole name starts out selected, so typing replaces it.
  editor_->editor().buffer.select_all();
  editor_->editor().text_color = colors::name_ink();
  editor_->refresh();
  auto* field = new FieldWell(*editor_, box);
  column->addWidget(field);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  rename_ = new keys::Key(box);
  cancel_ = new keys::Key(box);
  row->addWidget(rename_);
  row->addWidget(cancel_);
  column->addLayout(row);
  ov_ui::a11y::A11yNode node;
  node.role = ov_ui::a11y::Role::Dialog;
  node.label = "Rename Session Look";
  node.apply(*box, "perform/rename-dialog");
  auto* across = new QHBoxLayout;
  across->addStretch(1);
  across->addWidget(box);
  across->addStretch(1);
  centre->addLayout(across);
  centre->addStretch(1);

  keys::Key::Props confirm;
  confirm.id = "perform/rename-confirm";
  confirm.label = "Rename";
  confirm.compact = true;
  confirm.on_click = [this] { finish(true); };
  rename_->set(std::move(confirm));
  keys::Key::Props cancel;
  cancel.id = "perform/rename-cancel";
  cancel.label = "Cancel";
  cancel.compact = true;
  cancel.on_click = [this] { finish(false); };
  cancel_->set(std::move(cancel));

  // Has to be read before the editor takes the focus below, or the dialog would later hand the
  // focus back to itself.
  previous_focus_ = window->focusWidget();
  claim_ = std::make_unique<model_host::ModalClaim>(host_, window, model_host::modal::RenameLook{look_});
  // Without the claim active_ stays false: the dialog isn't shown, and finish() and the destructor
  // leave the slot and focus alone.
  active_ = claim_->held();
  editor_events_ = editor_->editor().events().subscribe([this](const ov_ui::text_editor::EditorEvent& event) {
    if (event == ov_ui::text_editor::EditorEvent::Submitted) finish(true);
    if (event == ov_ui::text_editor::EditorEvent::Escaped) finish(false);
  });
  actions_.push_back(ov_ui::on_action<ov_ui::FocusNext>(
      this, [this](const ov_ui::FocusNext&, ov_ui::DispatchContext&) { cycle_focus(true); }));
  actions_.push_back(ov_ui::on_action<ov_ui::FocusPrevious>(
      this, [this](const ov_ui::FocusPrevious&, ov_ui::DispatchContext&) { cycle_focus(false); }));
  // Another owner emptied the slot: the dialog stops showing at once.
  actions_.push_back(host_->subscribe([this](const model_host::ModelEvent& event) {
    // Losing the slot only hides the dialog. active_ remains set, but a later finish() finds the
    // claim not owned and neither renames nor releases.
    if (std::holds_alternative<model_host::event::ModalChanged>(event) && active_ && !owns_modal()) {
      question_.answered();
      hide();
    }
  }));
  setVisible(active_);
  if (active_) {
    question_ = ov_ui::Question(window);
    raise();
    editor_->editor().focus();
  }
}

// Covers a dialog destroyed while still open: the slot and focus go back, with no rename. After
// finish() active_ is already false, so nothing is released twice.
RenameLookDialog::~RenameLookDialog() {
  if (window_) window_->removeEventFilter(this);
  if (active_ && owns_modal()) {
    active_ = false;
    claim_->release();
    restore_focus();
  }
}

bool RenameLookDialog::owns_modal() const { return claim_ && claim_->owns(); }

QWidget* RenameLookDialog::rename_key() const { return rename_; }
QWidget* RenameLookDialog::cancel_key() const { return cancel_; }

// When the earlier widget is gone or there was none, whatever holds the focus in the window is
// cleared, so the keyboard doesn't stay in the closed dialog.
void RenameLookDialog::restore_focus() {
  if (previous_focus_) {
    previous_focus_->setFocus(Qt::OtherFocusReason);
  } else if (window_) {
    if (QWidget* focused = window_->focusWidget()) focused->clearFocus();
  }
}

void RenameLookDialog::finish(bool accept) {
  if (!active_) return;
  // Ownership is read once and governs both the rename and the release below.
  const bool owned = owns_modal();
  // An unfinished input-method composition never becomes part of the name.
  auto& editor = editor_->editor();
  // This is a copy, so its start is still usable after the buffer's own mark is reset. With text
  // "Redxy" and "xy" marked from 3, two characters go at 3, "Red" remains and the caret lands at
  // 3.
  if (const auto marked = editor.buffer.marked) {
    editor.buffer.text.erase(marked->start, marked->size());
    editor.buffer.marked.reset();
    editor.buffer.collapse(marked->start);
    editor.after_edit();
  }
  // Cleared before the dispatch and release, so a ModalChanged event they raise is ignored by the
  // subscription above and a nested finish() returns at once.
  active_ = false;
  if (owned) {
    const std::string text = editor.buffer.committed_text();
    // Goes straight to the host because this dialog still holds the modal slot; a road that
    // refuses intents while a dialog is up would refuse this one.
    if (accept)
      host_->dispatch_system(ov_model::intent::General{ov_model::intent::general::RenameCue{look_, text}});
    claim_->release();
    restore_focus();
  }
  question_.answered();
  hide();
}

// Moves through editor, Rename and Cancel as a ring, since Tab must not leave the dialog. Adding 2
// modulo 3 is one step back: from the editor (0) it gives Cancel (2), and forward from Cancel, (2
// + 1) % 3 gives the editor again.
void RenameLookDialog::cycle_focus(bool forward) {
  QWidget* ring[] = {editor_, rename_, cancel_};
  const QWidget* focused = window_ ? window_->focusWidget() : nullptr;
  int at = -1;
  for (int i = 0; i < 3; ++i)
    if (focused && (ring[i] == focused || ring[i]->isAncestorOf(focused))) at = i;
  // From outside the ring, as if from the editor.
  const int from = at < 0 ? 0 : at;
  const int next = (from + (forward ? 1 : 2)) % 3;
  if (next == 0) {
    // The editor takes the keyboard through its own focus() call, as it does when the dialog
    // opens, while the keys use plain Qt focus.
    editor_->editor().focus();
  } else {
    ring[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  }
}

// Receives keys that the focused child left unhandled. Both endings accept the event so it doesn't
// travel on to the window underneath.
void RenameLookDialog::keyPressEvent(QKeyEvent* event) {
  if (!active_) return QWidget::keyPressEvent(event);
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return finish(false);
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    const QWidget* focused = window_ ? window_->focusWidget() : nullptr;
    // Enter confirms from anywhere in the dialog except the Cancel key, where it cancels.
    return finish(!(focused && focused == cancel_));
  }
  QWidget::keyPressEvent(event);
}

bool RenameLookDialog::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
      // Mouse events that no child took would pass on to the parent window. Accepting them here
      // keeps the views behind the dialog from reacting.
      event->accept();
      return true;
    default:
      return QWidget::event(event);
  }
}

bool RenameLookDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Resize) setGeometry(window_->rect());
  // The filter only watches; returning false lets the window handle its own resize as usual.
  return false;
}

}  // namespace ov_views::shell::perform::rename
