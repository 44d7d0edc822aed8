// The deck's file tasks: a panel asks for a path, and the path goes to the
// model as one intent. The deck loads and writes nothing itself; it reports
// what went wrong with the panel or with the model's reply. A deck closed
// while its panel is up dispatches nothing.
#include <QDir>
#include <QFileDialog>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>

#include "deck_children.h"
#include "deck_report.h"
#include "save_look_name.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_model/model/oneshot.h"
#include "ov_ui/file_panel.h"
#include "ov_ui/tasks.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/native/png_prompt.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/deck.h"
#include "ov_views/shell/shell_window.h"
#include "ov_views/shell/sheet/sheet_focus.h"

namespace ov_views::shell {

namespace intent = ov_model::intent;
namespace oneshot = ov_model::oneshot;

namespace {

// The interval at which a reply still outstanding is looked at again, on the UI thread.
constexpr std::chrono::milliseconds kReplyPoll{20};

// Calls `done` on the UI thread once the model answers or drops the reply's
// sender (none).
template <class T>
void await_reply(oneshot::Receiver<T> receiver, std::function<void(std::optional<T>)> done) {
  // Kept together on the heap because the wait can outlast the call to await_reply. The task has a
  // shared pointer of its own so that the posted cancel can hold it independently.
  struct Waiting {
    oneshot::Receiver<T> receiver;
    std::function<void(std::optional<T>)> done;
    std::shared_ptr<ov_ui::Task> poll = std::make_shared<ov_ui::Task>();
  };
  auto waiting = std::make_shared<Waiting>(Waiting{std::move(receiver), std::move(done)});
  // A deadline of now makes this a look and not a wait, so the UI thread is not held up. An empty
  // outer result means no answer yet; a full one holding nothing means the sender was dropped, and
  // `done` is told so.
  const auto answered = [](Waiting& w) {
    auto answer = w.receiver.wait_until(std::chrono::steady_clock::now());
    if (!answer) return false;
    w.done(std::move(*answer));
    return true;
  };
  // An answer given during the dispatch is taken at once.
  if (answered(*waiting)) return;
  *waiting->poll = ov_ui::every(kReplyPoll, [raw = waiting.get(), keep = waiting, answered]() mutable {
    // `raw` is valid here because `keep`, captured beside it, holds a share of the same state.
    if (!answered(*raw)) return;
    // The poll ends after this run; its closure owns the state.
    ov_ui::post([task = raw->poll] { task->cancel(); });
  });
}

// A panel shown window-modal over the deck window, answering once.
ov_core::Result<void, std::string> show_file_dialog(QWidget* window, QFileDialog::AcceptMode mode,
                                                    const QString& button, const QString& directory,
                                                    const QString& name, const QString& filter,
                                                    PathAnswered answered) {
  // Tested first, since the next line already calls through the pointer.
  if (window == nullptr) return ov_core::err(std::string("the underlying handle is not available"));
  // Nothing here keeps the dialog: its parent owns it, and WA_DeleteOnClose deletes it once it has
  // closed.
  auto* dialog = new QFileDialog(window->window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(mode);
  // Opening needs a file that exists; saving must also accept a name that does not exist yet.
  dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog->setWindowModality(Qt::WindowModal);
  if (!button.isEmpty()) dialog->setLabelText(QFileDialog::Accept, button);
  ov_ui::file_panel::prepare(*dialog, window, !directory.isEmpty());
  if (!directory.isEmpty()) dialog->setDirectory(directory);
  if (!name.isEmpty()) dialog->selectFile(name);
  if (!filter.isEmpty()) {
    dialog->setNameFilter(filter);
    dialog->setDefaultSuffix(QStringLiteral("png"));
  }
  // Shared so that the handler, whose own captures are const, can still empty the callback.
  auto once = std::make_shared<PathAnswered>(std::move(answered));
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, once](int result) {
    if (!*once) return;
    // The callback is taken out before it is called, so a second `finished`, even one that arrives
    // while it runs, finds it empty and stops.
    auto answer = std::exchange(*once, {});
    // Cancelling is no error: it answers with a success that holds no path. Callers test for the
    // error first and the path second.
    if (result != QDialog::Accepted) return answer(std::optional<std::string>());
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty()) return answer(ov_core::err(std::string("save dialog returned no destination")));
    answer(std::optional<std::string>(files.first().toStdString()));
  });
  // Returns at once, while the panel is still up. Success from this function therefore means only
  // that the panel was shown; the choice comes later through `answered`.
  dialog->open();
  return {};
}

}  // namespace

namespace {

// A look is a JSON file: a name that says otherwise gets ".json" after it,
// as a session's gets ".orvelune", so that the file is what it is called
// and the status names the file written.
std::string look_file(const std::string& path) {
  // Compared in lower case: "Warm.JSON" is kept, "Warm" becomes "Warm.json" and "Warm.v2" becomes
  // "Warm.v2.json".
  std::string extension = std::filesystem::path(path).extension().string();
  // Read as unsigned char because std::tolower is undefined for negative values, which a plain
  // char may have for bytes outside ASCII.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".json" ? path : path + ".json";
}

}  // namespace

DeckPrompts DeckPrompts::standard() {
  DeckPrompts prompts;
  prompts.open_file = [](QWidget* window, const std::string& button, PathAnswered answered) {
    return show_file_dialog(window, QFileDialog::AcceptOpen, QString::fromStdString(button), {}, {}, {},
                            std::move(answered));
  };
  prompts.new_file = [](QWidget* window, const std::string& directory, const std::string& name,
                        PathAnswered answered) {
    return show_file_dialog(window, QFileDialog::AcceptSave, {}, QString::fromStdString(directory),
                            QString::fromStdString(name), {}, std::move(answered));
  };
  prompts.png_file = [](QWidget* window, const std::string& name, PathAnswered answered) {
    // Turns the native panel's answer into the three cases the other prompts give: an error, no
    // path, or a path.
    return native::prompt_png_named(window, name, [answered = std::move(answered)](native::PngAnswer answer) {
      if (!answer) return answered(ov_core::err(answer.error()));
      if (!*answer) return answered(std::optional<std::string>());
      answered(std::optional<std::string>((*answer)->path));
    });
  };
  install_standard_save_look_prompts(prompts);
  return prompts;
}

// The panel and the load both finish after this returns, so the deck is held by a QPointer, which
// turns null if the deck is destroyed. A panel error is reported even then, because reporting
// needs no deck.
void Deck::open_media() {
  auto shown = prompts_.open_file(window_, "Open Media", [weak = QPointer<Deck>(this)](PathAnswer answer) {
    if (!answer) return deck_detail::report("open dialog", answer.error());
    if (!*answer || !weak) return;
    // The sending half travels in the intent and the receiving half stays here to be polled.
    auto [reply, result] = oneshot::channel<ov_core::Result<ov_host::MediaInfo, ov_host::HostError>>();
    weak->model_host_->dispatch_system(intent::OpenMedia{**answer, std::move(reply)});
    await_reply<ov_core::Result<ov_host::MediaInfo, ov_host::HostError>>(std::move(result), [](auto loaded) {
      // An empty `loaded` means the reply was dropped unanswered, and nothing is reported;
      // otherwise only a failed load is.
      if (loaded && !*loaded) deck_detail::report("open", loaded->error().message);
    });
  });
  if (!shown) deck_detail::report("open dialog", shown.error());
}

// Look files put their errors in the deck's own error text, unlike media and image export, which
// go through report.
void Deck::look_file_failed(const std::string& text) {
  error_text_ = text;
  redraw();
}

// The deck is tested before the answer here, the reverse of open_media, because the error text
// belongs to the deck as well.
void Deck::open_document() {
  auto shown = prompts_.open_file(window_, "Import Look", [weak = QPointer<Deck>(this)](PathAnswer answer) {
    if (!weak) return;
    if (!answer) return weak->look_file_failed(answer.error());
    if (*answer) weak->model_host_->dispatch_system(intent::General{intent::general::ImportLook{**answer}});
  });
  if (!shown) look_file_failed(shown.error());
}

void Deck::export_look() {
  const auto& model = model_host_->model();
  // With no current look the name is empty and the panel suggests just ".json".
  std::string name = model.look_index < model.looks.size() ? model.current_look().name : std::string();
  // A slash in a look's name would name a folder in the panel's name field.
  std::replace(name.begin(), name.end(), '/', '-');
  // A look called "Warm/Cold" is offered as "Warm-Cold.json". The name can be edited in the panel,
  // so look_file checks the extension again on the path that comes back.
  auto shown = prompts_.new_file(window_, QDir::homePath().toStdString(), name + ".json",
                                 [weak = QPointer<Deck>(this)](PathAnswer answer) {
                                   if (!weak) return;
                                   if (!answer) return weak->look_file_failed(answer.error());
                                   if (*answer)
                                     weak->model_host_->dispatch_system(
                                         intent::General{intent::general::ExportLook{look_file(**answer)}});
                                 });
  if (!shown) look_file_failed(shown.error());
}

void Deck::export_image() {
  const auto& model = model_host_->model();
  if (model.services.export_running) return;
  // Left empty when no media is loaded or it has no path; the suggested name then has no file to
  // go by.
  std::optional<std::string> media;
  if (model.media.kind != ov_host::MediaKind::None && model.media_path) media = std::string(*model.media_path);
  auto shown = prompts_.png_file(window_, native::suggested_png_name(media),
                                 [weak = QPointer<Deck>(this)](PathAnswer answer) {
                                   if (!answer) return deck_detail::report("export dialog", answer.error());
                                   if (!*answer || !weak) return;
                                   auto [reply, result] = oneshot::channel<ov_core::Result<void, ov_host::HostError>>();
                                   // The panel asked before it returned an existing file.
                                   weak->model_host_->dispatch_system(
                                       intent::ExportStill{**answer, std::move(reply), true});
                                   await_reply<ov_core::Result<void, ov_host::HostError>>(
                                       std::move(result), [](auto written) {
                                         if (written && !*written) deck_detail::report("export", written->error().message);
                                       });
                                 });
  if (!shown) deck_detail::report("export dialog", shown.error());
}

// Only a movie gets the review sheet; other media go straight to the image panel. Nothing happens
// without media, during an export or under a dialog.
void Deck::request_export() {
  const auto& model = model_host_->model();
  if (model.media.kind == ov_host::MediaKind::None || model.services.export_running || model_host_->modal_up())
    return;
  if (model.media.kind != ov_host::MediaKind::Movie) return export_image();
  auto* review = export_review();
  // The sheet is looked for first, so a deck without one settles nothing. If settling is refused,
  // the export stops here with the clocks untouched.
  if (review == nullptr || !settle_before_modal()) return;
  dismiss_live_clock();
  // This deck's clock is closed above, and the loop does the same for the other window. A window
  // may be missing or have a root that is not a deck, hence both tests.
  if (const auto windows = windows_.lock()) {
    for (ShellWindow* other : {windows->main_window(), windows->viewer_window()})
      if (other != nullptr && other != window_)
        if (Deck* deck = other->root_as<Deck>()) deck->dismiss_live_clock();
  }
  if (sheet_focus_) sheet_focus_->sync(std::uint8_t(DeckSheet::ExportReview), this, window_);
  review->present();
  redraw();
}

void Deck::dismiss_live_clock() {
  // The cast gives null both for a deck without a dock and for a dock that is not a DeckPart, and
  // there is then nothing to close.
  if (auto* dock = dynamic_cast<DeckPart*>(children_->live_dock.data())) dock->close_clock();
}

}  // namespace ov_views::shell
