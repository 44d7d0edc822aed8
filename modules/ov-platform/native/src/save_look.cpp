/*
 * Puts up the alerts that ask for a look's name or for leave to replace one, and sends the answer
 * back through a channel. present() builds a shared Presentation, wires its links and queues
 * start(), so the caller has the handle and the receiver before the alert can show. The alert's
 * end or an early cancel leads to complete(), which sends at most once. The flags started_,
 * cancelled_ and completed_ decide what a late call may still do. Queued calls and the shown
 * alert's connection share ownership, so a presentation can outlive the caller's handle.
 */
#include "ov_platform/native/save_look.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include "alert.h"
#include "main_thread.h"

namespace ov_platform::native::save_look {

namespace {

// Names the field in look_name_alert() and finds it again when the alert finishes, so both uses
// must stay the same string.
constexpr const char* kNameField = "save-look/name";

// Runs `fn` from the event loop, after what is queued now.
void queue_on_main(std::function<void()> fn) {
  QTimer::singleShot(0, QCoreApplication::instance(), std::move(fn));
}

// A widget gets its window handle with its native window, normally on first show, so a parent that
// was not shown yet fails here, as null does.
bool has_window_on_screen(QWidget* parent) {
  return parent != nullptr && parent->window()->windowHandle() != nullptr;
}

}  // namespace

// What a presentation watches: the parent window going, the application
// quitting, and its own alert coming to the front after a cancellation.
// Each holds the presentation weakly.
struct Presentation::Links : QObject {
  std::weak_ptr<Presentation> presentation;
  QPointer<QWidget> parent_window;
  QPointer<QDialog> alert;
  QMetaObject::Connection quitting;
  QMetaObject::Connection parent_gone;
  QMetaObject::Connection finished;

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto self = presentation.lock();
    if (!self) return false;
    // Spontaneous hides come from the window system, for example on minimising, and leave the
    // prompt alone; only a hide made by the program, such as close(), cancels it.
    if (watched == parent_window && event->type() == QEvent::Hide && !event->spontaneous()) {
      self->cancel();
    } else if (watched == alert && (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) &&
               self->cancelled()) {
      // dismiss_if_current() does nothing while another modal widget is in front, so a cancelled
      // alert gets another try when it shows or is activated. The try is queued to run after this
      // event has been delivered.
      queue_on_main([self] { self->dismiss_if_current(); });
    }
    return false;
  }

  ~Links() override {
    disconnect(quitting);
    disconnect(parent_gone);
    disconnect(finished);
    if (parent_window) parent_window->removeEventFilter(this);
    if (alert) alert->removeEventFilter(this);
  }
};

// The prompt held so far is cancelled before it is replaced; otherwise its alert would stay up
// with no handle left to cancel it.
NativeLookPrompt& NativeLookPrompt::operator=(NativeLookPrompt&& other) noexcept {
  if (this != &other) {
    if (presentation_) presentation_->cancel();
    presentation_ = std::move(other.presentation_);
  }
  return *this;
}

NativeLookPrompt::~NativeLookPrompt() {
  if (presentation_) presentation_->cancel();
}

std::unique_ptr<QDialog> look_name_alert() {
  auto* field = new QLineEdit;
  field->setObjectName(kNameField);
  field->setPlaceholderText("Name");
  // A placeholder is no name: a screen reader hears the field by this.
  field->setAccessibleName("Look name");
  field->setFixedSize(240, 24);
  auto alert = std::make_unique<Alert>("save-look/alert", "Save Look", "Saves the current settings to My Looks.",
                                       std::vector<AlertButton>{{"Save", "save-look/save"}, {"Cancel", "save-look/cancel"}},
                                       field);
  field->setFocus();
  return alert;
}

std::unique_ptr<QDialog> replace_look_alert(std::string_view name) {
  // The size is passed along because a string_view need not end in a zero byte.
  const QString message = QString::fromUtf8("Replace the look \u201C") + QString::fromUtf8(name.data(), qsizetype(name.size())) +
                          QString::fromUtf8("\u201D?");
  return std::make_unique<Alert>(
      "replace-look/alert", message, "A look with this name is already in My Looks. Replacing it overwrites its settings.",
      std::vector<AlertButton>{{"Replace", "replace-look/replace"}, {"Cancel", "replace-look/cancel"}});
}

std::optional<Prompt> prompt_look_name(QWidget* parent) {
  require_main_thread(kLookPromptThread);
  return Presentation::present(parent, look_name_alert(), std::nullopt);
}

// The name is copied into the presentation, since the view may be gone by the time Replace is
// clicked and the name becomes the answer.
std::optional<Prompt> prompt_replace_look(QWidget* parent, std::string_view name) {
  require_main_thread(kLookPromptThread);
  return Presentation::present(parent, replace_look_alert(name), std::string(name));
}

std::optional<Prompt> Presentation::present(QWidget* parent, std::unique_ptr<QDialog> alert,
                                            std::optional<std::string> confirmed) {
  if (!has_window_on_screen(parent)) return std::nullopt;
  auto [sender, receiver] = answer_channel<LookAnswer>();
  std::shared_ptr<Presentation> self(new Presentation);
  self->alert_ = std::move(alert);
  self->sender_ = std::move(sender);
  self->confirmed_ = std::move(confirmed);

  auto links = std::make_unique<Links>();
  links->presentation = self;
  links->parent_window = parent->window();
  links->alert = self->alert_.get();
  links->parent_window->installEventFilter(links.get());
  links->alert->installEventFilter(links.get());
  const std::weak_ptr<Presentation> weak = self;
  // A strong reference here would form a cycle, because the presentation owns the links that these
  // connections belong to.
  const auto cancel = [weak] {
    if (auto presentation = weak.lock()) presentation->cancel();
  };
  links->parent_gone = QObject::connect(links->parent_window, &QObject::destroyed, links.get(), cancel);
  links->quitting = QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, links.get(), cancel);
  self->links_ = std::move(links);

  // The queued start keeps the presentation until it has run.
  queue_on_main([self] { self->start(); });
  return Prompt{NativeLookPrompt(self), std::move(receiver)};
}

void Presentation::start() {
  // The queued start also runs after an early cancel, which has already answered; it must then
  // show nothing.
  if (completed_ || cancelled_ || started_) return;
  started_ = true;
  alert_->setWindowModality(Qt::ApplicationModal);
  // Asking for the id creates the native window, without which windowHandle() below would be null.
  alert_->winId();
  if (QWidget* parent = links_->parent_window) {
    alert_->windowHandle()->setTransientParent(parent->windowHandle());
    // The size must be final before centring. For a 400 by 300 parent at (0, 0) the centre is
    // (199, 149); a 200 by 100 alert has its own centre at (99, 49), so it moves to (100, 100).
    alert_->adjustSize();
    alert_->move(parent->geometry().center() - alert_->rect().center());
  }
  // The shown alert holds its presentation until it ends.
  links_->finished = QObject::connect(alert_.get(), &QDialog::finished, links_.get(),
                                      [self = shared_from_this()](int response) {
                                        // Ends the cycle in which the presentation owns the alert
                                        // and the alert's connection holds the presentation.
                                        QObject::disconnect(self->links_->finished);
                                        LookAnswer answer;
                                        // A click on the first button after cancel() still counts
                                        // as cancelled. An empty field answers an empty string,
                                        // which is distinct from nullopt.
                                        if (response == kFirstButton && !self->cancelled_) {
                                          if (self->confirmed_) {
                                            answer = self->confirmed_;
                                          } else if (auto* field = self->alert_->findChild<QLineEdit*>(kNameField)) {
                                            answer = field->text().toStdString();
                                          }
                                        }
                                        self->complete(std::move(answer));
                                      });
  alert_->show();
}

void Presentation::complete(LookAnswer answer) {
  if (completed_) return;
  completed_ = true;
  // The flag is set and the sender taken out before sending, so a receiver that calls back into
  // this object cannot cause a second answer.
  if (auto sender = std::exchange(sender_, std::nullopt)) sender->send(std::move(answer));
}

void Presentation::cancel() {
  if (completed_ || cancelled_) return;
  cancelled_ = true;
  // Before the start there is no alert whose end could answer, so the answer goes out at once;
  // afterwards it comes from the finished handler once the alert is dismissed.
  if (!started_) complete(std::nullopt);
  queue_on_main([self = shared_from_this()] { self->dismiss_if_current(); });
}

void Presentation::dismiss_if_current() {
  require_main_thread(kLookPromptThread);
  if (!alert_ || QApplication::activeModalWidget() != alert_.get()) return;
  alert_->reject();
  alert_->hide();
}

QDialog* Presentation::alert() const { return alert_.get(); }

Presentation::~Presentation() {
  // The links go first, while the alert still exists, so that its filter and connections are
  // removed before its deferred deletion.
  links_.reset();
  // Deleting the alert from inside its own signal would pull it from under
  // Qt; the event loop deletes it.
  if (alert_) alert_.release()->deleteLater();
}

}  // namespace ov_platform::native::save_look
