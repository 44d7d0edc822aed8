// Saving the current settings as a user look: a name question, and a replace
// question when a user look of that name exists. The flow holds the model
// host's modal slot from the first question to its end; an answer that comes
// for a question no longer up, or after the slot changed hands, is dropped.
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <cmath>
#include <QVBoxLayout>

#include "ov_model/model/intent.h"
#include "ov_model/model/looks.h"
#include "ov_model/model/model.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/deck.h"
#include "ov_views/shell/shell_window.h"
#include "save_look_name.h"

namespace ov_views::shell {

namespace mh = model_host;

namespace {

// Answers once: through the dialog's buttons, or never when taken down.
template <class D>
DeckPrompts::Presentation present(D* dialog, std::function<void(int)> finished) {
  // The dialog deletes itself once closed, which is why the closure returned below holds it
  // through a QPointer.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::ApplicationModal);
  // The dialog is also the connection's context, so the callback cannot outlive it.
  QObject::connect(dialog, &QDialog::finished, dialog, [finished = std::move(finished)](int result) {
    if (finished) finished(result);
  });
  // open() returns at once; the answer comes later from the event loop, through finished.
  dialog->open();
  QPointer<D> alive = dialog;
  return [alive] {
    if (!alive) return;
    // Closing a dialog rejects it and emits finished. Without this disconnect, a dialog taken down
    // by the flow would report a Cancel that nobody gave.
    QObject::disconnect(alive, &QDialog::finished, nullptr, nullptr);
    alive->close();
  };
}

// An empty return means no question was put and no answer will follow, so the caller must end the
// flow itself. Otherwise the returned closure takes the dialog down without an answer.
std::optional<DeckPrompts::Presentation> standard_look_name(QWidget* window, DeckPrompts::TextAnswered answered) {
  if (window == nullptr) return std::nullopt;
  auto* dialog = new QDialog(window->window());
  dialog->setWindowTitle(QStringLiteral("Save Look"));
  auto* column = new QVBoxLayout(dialog);
  auto* message = new QLabel(QStringLiteral("Save Look"), dialog);
  QFont bold = message->font();
  bold.setBold(true);
  message->setFont(bold);
  column->addWidget(message);
  column->addWidget(new QLabel(QStringLiteral("Saves the current settings to My Looks."), dialog));
  auto* field = new QLineEdit(dialog);
  field->setObjectName("library/save-name/field");
  field->setPlaceholderText(QStringLiteral("Name"));
  // A placeholder is no name: a screen reader hears the field by this.
  field->setAccessibleName(QStringLiteral("Look name"));
  // Qt's placeholder is the text at half strength, 4:1 on a white field;
  // at 0.6 it reads at 4.5:1 and still looks unfilled.
  QPalette ink = field->palette();
  const QColor text = ink.color(QPalette::Text), base = ink.color(QPalette::Base);
  // Mixed channel by channel: a text value of 0 on a base of 255 gives 0.4 * 255 = 102, darker
  // than the 128 or so of half strength.
  const auto blend = [](int a, int b) { return int(std::lround(0.6 * a + 0.4 * b)); };
  ink.setColor(QPalette::PlaceholderText, QColor(blend(text.red(), base.red()), blend(text.green(), base.green()),
                                                 blend(text.blue(), base.blue())));
  field->setPalette(ink);
  field->setFixedSize(240, 24);
  column->addWidget(field);
  auto* buttons = new QDialogButtonBox(dialog);
  buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  column->addWidget(buttons);
  field->setFocus(Qt::OtherFocusReason);
  // The text goes out as typed, since save_named_look() trims it. Cancel, Escape and closing the
  // window all arrive as a rejected result and answer with nothing.
  return present(dialog, [field = QPointer<QLineEdit>(field), answered = std::move(answered)](int result) {
    if (result == QDialog::Accepted && field) return answered(field->text().toStdString());
    answered(std::nullopt);
  });
}

// The question quotes the stored look's own spelling, but Replace answers with the name just
// typed, and that is what gets saved.
std::optional<DeckPrompts::Presentation> standard_replace_look(QWidget* window, const std::string& existing,
                                                               const std::string& name,
                                                               DeckPrompts::TextAnswered answered) {
  if (window == nullptr) return std::nullopt;
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Save Look"),
                              QStringLiteral("Replace the look \u201C%1\u201D?").arg(QString::fromStdString(existing)),
                              QMessageBox::NoButton, window->window());
  box->setInformativeText(
      QStringLiteral("A look with this name is already in My Looks. Replacing it overwrites its settings."));
  QPushButton* replace = box->addButton(QStringLiteral("Replace"), QMessageBox::AcceptRole);
  box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
  box->setDefaultButton(replace);
  // The result number of a message box with custom buttons does not say which was pressed, so the
  // clicked button is compared instead. The replace pointer is only compared, never followed.
  return present(box, [box = QPointer<QMessageBox>(box), replace, name, answered = std::move(answered)](int) {
    if (box && box->clickedButton() == replace) return answered(name);
    answered(std::nullopt);
  });
}

}  // namespace

namespace save_look {

// Slashes count as dashes, so a typed "Warm/Cool" finds a user look called "Warm-Cool". Looks that
// are not the user's never match, and the stored spelling of the first match is returned.
std::optional<std::string> existing_user_look(const std::vector<ov_model::looks::Look>& looks,
                                              std::string_view name) {
  std::string key(name);
  std::replace(key.begin(), key.end(), '/', '-');
  for (const auto& look : looks)
    if (look.is_user && ov_model::looks::names_equal(look.name, key)) return look.name;
  return std::nullopt;
}

}  // namespace save_look

void install_standard_save_look_prompts(DeckPrompts& prompts) {
  prompts.look_name = standard_look_name;
  prompts.replace_look = standard_replace_look;
}

void Deck::present_save_look() {
  // Settling comes last because it changes things: it finishes edits under way, which must not
  // happen when the flow cannot start anyway.
  if (model_host_->modal_up() || save_look_ || !settle_before_modal()) return;
  // A hidden widget that stands for this flow as owner of the modal slot. Later checks compare
  // modal_window() with it to see whether the slot is still the flow's.
  auto* owner = new QWidget(this);
  owner->setObjectName("library/save-owner");
  owner->hide();
  if (!model_host_->claim_modal(owner, mh::modal::Dialog{})) {
    delete owner;
    return;
  }
  SaveLookState state;
  // The flow number tells one run from the next, and the serial tells the questions within a run
  // apart: 1 for the name, 2 for the replace question.
  state.flow = ++save_counter_;
  state.serial = 1;
  state.owner = owner;
  state.restore_focus = window_ ? window_->focusWidget() : nullptr;
  pan_anchor_.reset();
  preview_menu_at_.reset();
  const std::uint64_t flow = state.flow;
  // Stored before the question is put, because a prompt may answer before it returns and its
  // answer is checked against save_look_.
  save_look_ = std::move(state);
  auto shown = prompts_.look_name
                   ? prompts_.look_name(window_.data(),
                                        [weak = QPointer<Deck>(this), flow](std::optional<std::string> answer) {
                                          if (!weak || !weak->save_answer_current(flow, 1)) return;
                                          if (!answer) return weak->finish_save_look(flow);
                                          weak->save_named_look(flow, *answer);
                                        })
                   : std::nullopt;
  // The flow may already have ended if the question answered at once.
  if (!save_look_ || save_look_->flow != flow) return;
  if (!shown) return finish_save_look(flow);
  save_look_->cancel = std::move(*shown);
  redraw();
}

// An answer counts only if its flow and question are the ones now up, the owner still lives, and
// the host is running with the slot in that owner's hands.
bool Deck::save_answer_current(std::uint64_t flow, std::uint64_t serial) const {
  return save_look_ && save_look_->flow == flow && save_look_->serial == serial && save_look_->owner &&
         !model_host_->shut_down() && model_host_->modal_window() == save_look_->owner;
}

void Deck::save_named_look(std::uint64_t flow, const std::string& typed) {
  const std::string name = ov_model::looks::trim_white_space(typed);
  // A name of nothing but white space ends the flow as Cancel does, with nothing saved.
  if (name.empty()) return finish_save_look(flow);
  const auto& model = model_host_->model();
  const auto existing = save_look::existing_user_look(model.looks, name);
  // The save goes in only while the flow still holds the slot.
  const auto save = [this, flow](const std::string& saved) {
    if (!save_look_ || save_look_->flow != flow || model_host_->modal_window() != save_look_->owner) return;
    model_host_->dispatch_system(ov_model::intent::General{ov_model::intent::general::SaveLook{saved}});
  };
  if (!existing) {
    save(name);
    return finish_save_look(flow);
  }
  // From here an answer from the name question carries an old serial and is dropped.
  const std::uint64_t serial = ++save_look_->serial;
  auto previous = std::exchange(save_look_->cancel, {});
  auto shown = prompts_.replace_look
                   ? prompts_.replace_look(window_.data(), *existing, name,
                                           [weak = QPointer<Deck>(this), flow, serial,
                                            save](std::optional<std::string> answer) {
                                             if (!weak || !weak->save_answer_current(flow, serial)) return;
                                             if (answer) save(*answer);
                                             weak->finish_save_look(flow);
                                           })
                   : std::nullopt;
  // The name question is taken down only after the replace question has been put. This also runs
  // when the replace question answered at once and ended the flow, since the closure was moved out
  // of the state beforehand.
  if (previous) previous();
  if (!save_look_ || save_look_->flow != flow || save_look_->serial != serial) return;
  if (!shown) return finish_save_look(flow);
  save_look_->cancel = std::move(*shown);
}

void Deck::finish_save_look(std::uint64_t flow) {
  if (!save_look_ || save_look_->flow != flow) return;
  // The state is moved out and cleared first, so any call that comes back here during the clean-up
  // finds no flow and returns.
  SaveLookState state = std::move(*save_look_);
  save_look_.reset();
  if (state.owner) {
    // The slot is released while its owner still exists; only then is the owner deleted.
    model_host_->release_modal(state.owner);
    delete state.owner.data();
  }
  if (state.restore_focus) state.restore_focus->setFocus(Qt::OtherFocusReason);
  else setFocus(Qt::OtherFocusReason);
  redraw();
  // Takes down a question that is still up. The closure does nothing if the dialog is already
  // gone.
  if (state.cancel) state.cancel();
}

}  // namespace ov_views::shell
