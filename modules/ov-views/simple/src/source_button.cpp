/*
 * Holds the state behind the source picker: whether it is open, which slot it fills and whether
 * its window list is unfolded. A view reads that state, calls the methods on presses and hears
 * through the redraw hook when to draw again. Commands for the model leave as intents through
 * send. Picking a file finishes later: open_file hands a callback to the open panel, and the
 * answer comes back to file_chosen with the slot it was asked for.
 */
#include "ov_views/shell/sources/source_button.h"

#include <QFileDialog>
#include <QPointer>

#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_model/model/oneshot.h"
#include "ov_ui/file_panel.h"
#include "ov_views/model_host/model_host.h"

namespace ov_views::shell::sources {

namespace intent = ov_model::intent;

// The dialog opens without blocking and deletes itself on close; the answer comes later through
// its signals, with nullopt for a cancel.
OpenPanel platform_open_panel() {
  return [](QWidget* window, const std::string& prompt, std::function<void(OpenAnswer)> answered) {
    auto* dialog = new QFileDialog(window ? window->window() : nullptr, QString::fromStdString(prompt));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    ov_ui::file_panel::prepare(*dialog, window);
    // Both handlers share one callback, and the first to fire swaps it for an empty one, so the
    // caller is answered at most once.
    auto shared = std::make_shared<std::function<void(OpenAnswer)>>(std::move(answered));
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [shared](const QStringList& files) {
      std::vector<std::string> paths;
      for (const QString& file : files) paths.push_back(file.toStdString());
      if (*shared) std::exchange(*shared, {})(paths);
    });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [shared] {
      if (*shared) std::exchange(*shared, {})(std::nullopt);
    });
    dialog->open();
  };
}

// open_file relies on weak_from_this, which needs a shared owner, so the new object goes straight
// into a shared_ptr.
std::shared_ptr<SourceButton> SourceButton::create(std::shared_ptr<model_host::ModelHost> model_host,
                                                   OpenPanel open_panel, Dispatch dispatch) {
  return std::shared_ptr<SourceButton>(new SourceButton(std::move(model_host), std::move(open_panel), std::move(dispatch)));
}

SourceButton::SourceButton(std::shared_ptr<model_host::ModelHost> model_host, OpenPanel open_panel, Dispatch dispatch)
    : model_host_(std::move(model_host)), open_panel_(std::move(open_panel)), dispatch_(std::move(dispatch)) {
  // Read from the member, because the parameter has already been moved from.
  if (!dispatch_)
    dispatch_ = [host = model_host_.get()](ov_model::Intent sent) { host->dispatch_system(std::move(sent)); };
}

// An intent that meets a modal is dropped, not queued. Callers change their own state regardless:
// choose closes the picker even then.
void SourceButton::send(ov_model::Intent sent) {
  if (model_host_->modal_up()) return;
  dispatch_(std::move(sent));
}

void SourceButton::redraw() {
  if (redraw_) redraw_();
}

void SourceButton::present(LiveSlot slot) {
  open_ = true;
  slot_ = slot;
  send(intent::Sources{intent::sources::DiscoverLiveSources{}});
  redraw();
}

// Only the press that opens the picker resets the slot and looks for sources: with the picker open
// for B, one press closes it and the next opens it for A.
void SourceButton::press_input() {
  const bool was_open = open_;
  open_ = !open_;
  if (!was_open) {
    slot_ = LiveSlot::A;
    send(intent::Sources{intent::sources::DiscoverLiveSources{}});
  }
  redraw();
}

void SourceButton::dismissed() {
  open_ = false;
  redraw();
}

void SourceButton::choose(const ov_host::LiveSource& source) {
  open_ = false;
  send(intent::Services{intent::services::StartLive{source, slot_ == LiveSlot::B}});
  redraw();
}

void SourceButton::request_screens() { send(intent::Sources{intent::sources::FetchScreenSources{}}); }

void SourceButton::toggle_windows() {
  windows_expanded_ = !windows_expanded_;
  redraw();
}

void SourceButton::stop() {
  open_ = false;
  send(intent::Services{intent::services::StopLive{slot_ == LiveSlot::B}});
  redraw();
}

void SourceButton::open_file(QWidget* window) {
  open_ = false;
  // Copied now because slot_ may change before the answer comes: a file asked for B still goes to
  // B after press_input has set A.
  const LiveSlot slot = slot_;
  redraw();
  if (!open_panel_) return;
  const std::string prompt = slot == LiveSlot::A
                                 ? "Open Media"
                                 : "Source B: fills the key, or cuts the picture, when Key or Fill is set to Source B";
  // The answer may come after the button is gone: then it is dropped.
  open_panel_(window, prompt, [weak = weak_from_this(), slot](OpenAnswer answer) {
    if (auto self = weak.lock()) self->file_chosen(answer, slot);
  });
}

// A cancelled panel and an empty list both send nothing. Of several paths the first is used.
void SourceButton::file_chosen(const OpenAnswer& answer, LiveSlot slot) {
  if (!answer || answer->empty()) return;
  const std::string& path = answer->front();
  if (slot == LiveSlot::A) {
    // Nobody waits for the answer: the model reports a failure itself.
    auto [reply, unused] = ov_model::oneshot::channel<ov_core::Result<ov_host::MediaInfo, ov_host::HostError>>();
    send(intent::OpenMedia{path, std::move(reply)});
  } else {
    send(intent::Inspector{intent::inspector::SetSourceB{path}});
  }
}

void SourceButton::open_screen_settings() {
  // X11 asks no permission for screen capture: there is no settings page
  // to open, and the model never reports a refusal here.
}

void SourceButton::press_record(bool recording) {
  send(intent::Services{intent::services::SetRecording{!recording}});
}

void SourceButton::feedback(ov_ui::deck::keys::KeyFeedback value) { sources::feedback(*model_host_, value); }

void feedback(model_host::ModelHost& model_host, ov_ui::deck::keys::KeyFeedback value) {
  if (model_host.shut_down() || model_host.modal_up()) return;
  // The host gets the enum's number unchanged, except that 3 is sent as 4.
  const auto kind = std::uint8_t(value);
  model_host.play_control_feedback(kind == 3 ? 4 : kind);
}

}  // namespace ov_views::shell::sources
