/*
 * Runs a tray menu that shows the state of the session and controls it. A timer calls
 * Background::tick, which reads the model into StatusFacts, turns those into entries and gives
 * them to the status item; choices queued by the menu are carried out later in the same tick.
 * Model changes go through send, so an open dialog blocks them, while window actions still run.
 * The mode needs both its setting and a tray, and losing either brings the deck back.
 */
#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "ov_mcp/bridge/mcp_controller.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/keys.h"
#include "ov_ui/tasks.h"
#include "ov_ui/update.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/services.h"
#include "ov_views/shell/session_ui/menu_bar_mode.h"
#include "ov_views/shell/session_ui/rules.h"
#include "ov_views/shell/session_ui/session_ui.h"
#include "ov_views/shell/tray.h"
#include "report.h"

namespace ov_views::shell::session_ui {
namespace {

namespace services = ov_model::intent::services;
using ov_model::render_queue::JobState;

// A state the host cannot read counts as its default.
template <class T>
T or_default(ov_host::HostResult<T> read) {
  return read ? *read : T{};
}

// Cuts off rather than rounds, so 0.429 gives 42 and 0.999 gives 99. Negative fractions and NaN
// become 0, the latter because std::max keeps its first argument when the comparison fails; there
// is no upper limit.
int percent(double fraction) { return int(std::max(0.0, std::trunc(fraction * 100))); }

StatusEntry action_entry(std::uint8_t tag, std::string title, bool checked = false, bool enabled = true) {
  return StatusEntry{tag, std::move(title), checked, enabled};
}
// No tag means the line cannot be chosen; an empty title turns it into a separator in the tray
// menu.
StatusEntry info_line(std::string title) { return StatusEntry{std::nullopt, std::move(title), false, false}; }

// Dropped while a dialog owns the interface.
void send(model_host::ModelHost& host, ov_model::Intent intent) {
  // The intent is lost, not queued, so a caller that needs it must send it again, as tick does
  // with the background flag.
  if (host.modal_up()) return;
  dispatch(host, std::move(intent));
}

void activate_application(const std::shared_ptr<ApplicationWindows>& windows) {
  if (ShellWindow* main = windows->main_window()) main->activateWindow();
}

bool deck_hidden(const ApplicationWindows& windows) {
  const ShellWindow* main = windows.main_window();
  return main == nullptr || main->isMinimized() || !main->isVisible();
}

void handle(std::uint8_t tag, const std::shared_ptr<ApplicationWindows>& windows, model_host::ModelHost& host) {
  const auto& model = host.model();
  // Read when the choice is carried out, so a toggle flips the current state and not the one the
  // menu showed.
  const auto output = [&] { return or_default(model.host->output_state()); };
  const auto toggle_output = [&](ov_host::OutputKind kind, bool on) {
    send(host, ov_model::intent::Services{services::SetOutputEnabled{!on, kind}});
  };
  switch (tag) {
    case kOpenDeck:
      open_deck(windows, host);
      activate_application(windows);
      break;
    case kBypass: {
      const auto enabled = ov_model::model::Model::param("enabled");
      if (!enabled) break;
      const double now = model.value("enabled", false);
      // Effects count as bypassed at exactly 0: a value of 0 sends 1.0, and any other value sends
      // 0.0.
      send(host, ov_model::intent::EditParameter{now == 0 ? 1.0 : 0.0, *enabled});
      break;
    }
    case kCameraOut: toggle_output(ov_host::OutputKind::VirtualCamera, output().camera.enabled); break;
    case kFrameShareOut: toggle_output(ov_host::OutputKind::FrameShare, output().frame_share.enabled); break;
    case kNdiOut: toggle_output(ov_host::OutputKind::Ndi, output().ndi.enabled); break;
    case kDisplayOut: toggle_output(ov_host::OutputKind::Display, output().display.enabled); break;
    case kRecording: {
      const bool recording = or_default(model.host->recording_state()).recording;
      send(host, ov_model::intent::Services{services::SetRecording{!recording}});
      break;
    }
    case kCancelExport: send(host, ov_model::intent::Services{services::CancelExport{}}); break;
    case kRenderQueue:
      if (auto opened = windows->open_render_queue(); !opened) detail::report("render queue", opened.error());
      activate_application(windows);
      break;
    case kPauseQueue:
      send(host, ov_model::intent::Services{services::SetQueuePaused{!model.services.render_queue.paused}});
      break;
    case kQuit: ov_ui::dispatch_action(static_cast<QWidget*>(nullptr), menus::Quit()); break;
    default: break;
  }
}

// State of the mode between ticks. The windows and host are held weakly, so a running timer does
// not keep them alive. was_on remembers that the mode ran, so the deck is brought back once on
// switching off and not on every tick.
struct Background {
  std::weak_ptr<ApplicationWindows> windows;
  std::weak_ptr<model_host::ModelHost> host;
  StatusItemFactory make_item;
  std::unique_ptr<StatusItem> item;
  bool was_on = false;
  ov_ui::Task task;

  void tick() {
    auto w = windows.lock();
    auto h = host.lock();
    if (!w || !h || h->shut_down()) return;
    // Without a tray the mode is off: a deck closed before the tray went
    // comes back.
    const bool on = h->model().services.menu_bar_enabled && tray_available();
    if (!on) {
      if (was_on) {
        open_deck(w, *h);
        activate_application(w);
        was_on = false;
      }
      item.reset();
      return;
    }
    was_on = true;
    if (!item) item = make_item();
    item->update(status_entries(status_facts(*h)));
    const bool hidden = deck_hidden(*w);
    // Sent only on a difference. If a dialog makes send drop it, the flag still differs and the
    // next tick tries again.
    if (hidden != h->model().services.background_rendering)
      send(*h, ov_model::intent::Services{services::SetBackgroundRendering{hidden}});
    for (const std::uint8_t tag : item->take_chosen()) {
      ov_ui::update([&] { handle(tag, w, *h); });
      // Quitting may have shut the host down; choices left in the list are then dropped.
      if (h->shut_down()) return;
    }
  }
};

// Menu clicks only record a tag here; tick collects them, so no command runs from inside a menu's
// own signal.
class TrayStatusItem final : public StatusItem {
 public:
  TrayStatusItem() {
    QPixmap mark(32, 32);
    mark.fill(Qt::transparent);
    {
      QPainter painter(&mark);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setBrush(QColor::fromHslF(0.48765, 0.87097, 0.69));
      painter.setPen(Qt::NoPen);
      painter.drawRoundedRect(QRectF(4, 7, 24, 18), 4, 4);
    }
    icon_.setIcon(QIcon(mark));
    icon_.setToolTip("Orvelune");
    icon_.setContextMenu(&menu_);
    menu_.setObjectName("status-item/menu");
    icon_.show();
  }

  void update(const std::vector<StatusEntry>& entries) override {
    // Called on each tick while the mode is on, so an unchanged list must not rebuild the menu:
    // clear deletes its actions, even under an open menu.
    if (entries == shown_) return;
    shown_ = entries;
    menu_.clear();
    for (const StatusEntry& entry : entries) {
      if (entry.title.empty()) {
        menu_.addSeparator();
        continue;
      }
      QAction* item = menu_.addAction(QString::fromStdString(entry.title));
      // Tests that a tag is present, not its value, so a tag of 0 would still be an action.
      item->setEnabled(entry.action && entry.enabled);
      item->setCheckable(entry.checked);
      item->setChecked(entry.checked);
      if (entry.action)
        QObject::connect(item, &QAction::triggered, &menu_, [this, tag = *entry.action] { chosen_.push_back(tag); });
    }
  }

  std::vector<std::uint8_t> take_chosen() override { return std::exchange(chosen_, {}); }

 private:
  QMenu menu_;
  // Declared after the menu, so it is destroyed first and does not point at a menu that is gone.
  QSystemTrayIcon icon_;
  std::vector<StatusEntry> shown_;
  std::vector<std::uint8_t> chosen_;
};

}  // namespace

// Builds the menu in display order from the facts alone, without touching the host. A batch job at
// 0.429 named clip.mov, for example, gives "Batch: clip.mov · 42%".
std::vector<StatusEntry> status_entries(const StatusFacts& f) {
  std::vector<StatusEntry> entries;
  entries.push_back(action_entry(kOpenDeck, "Open ORVELUNE"));
  entries.push_back(info_line(f.input));
  entries.push_back(info_line("Look: " + f.look));
  entries.push_back(action_entry(kBypass, "Bypass effects", f.bypassed));
  entries.push_back(action_entry(kCameraOut, "Camera out", f.camera_out));
  entries.push_back(action_entry(kFrameShareOut, "Frame share out", f.frame_share_out));
  entries.push_back(action_entry(kNdiOut, "NDI out", f.ndi_out));
  entries.push_back(action_entry(kDisplayOut, "Display out", f.display_out));
  entries.push_back(action_entry(kRecording, f.recording ? "Stop recording" : "Start recording", false, f.live));
  entries.push_back(info_line(""));
  if (f.export_progress) {
    entries.push_back(info_line("Export: " + std::to_string(percent(*f.export_progress)) + "%"));
    entries.push_back(action_entry(kCancelExport, "Cancel export"));
  }
  if (f.batch)
    entries.push_back(info_line("Batch: " + f.batch->first + " · " + std::to_string(percent(f.batch->second)) + "%"));
  if (f.active_jobs > 0 && f.waiting) entries.push_back(info_line(*f.waiting));
  entries.push_back(action_entry(kRenderQueue, "Render queue… (" + std::to_string(f.active_jobs) + ")"));
  if (f.active_jobs > 0) entries.push_back(action_entry(kPauseQueue, f.queue_paused ? "Resume queue" : "Pause queue"));
  entries.push_back(info_line(f.mcp_port ? "MCP: http://127.0.0.1:" + std::to_string(*f.mcp_port) + "/mcp" : "MCP off"));
  entries.push_back(info_line(""));
  entries.push_back(action_entry(kQuit, "Quit ORVELUNE"));
  return entries;
}

StatusFacts status_facts(const model_host::ModelHost& host) {
  const auto& m = host.model();
  StatusFacts f;
  const auto output = or_default(m.host->output_state());
  const auto live = or_default(m.host->live_state());
  const auto recording = or_default(m.host->recording_state());
  // An opened media file takes precedence over live source A; with neither, input keeps its
  // default from StatusFacts.
  if (m.media_path) {
    f.input = file_name(*m.media_path);
  } else if (live.source_a) {
    f.input = live.source_a->name;
  }
  f.look = m.look().name;
  f.bypassed = m.value("enabled", false) == 0;
  f.camera_out = output.camera.enabled;
  f.frame_share_out = output.frame_share.enabled;
  f.ndi_out = output.ndi.enabled;
  f.display_out = output.display.enabled;
  f.recording = recording.recording;
  f.live = live.live;
  if (m.services.export_running) f.export_progress = m.services.export_progress;
  const auto& queue = m.services.render_queue;
  for (const auto& job : queue.jobs) {
    if (job.unfinished()) ++f.active_jobs;
    // The first match wins. A cancelled job that still has its session counts as well as a
    // rendering one.
    if (!f.batch && (job.state == JobState::Rendering || (job.state == JobState::Cancelled && job.session)))
      f.batch = std::pair{file_name(job.source.string()), job.progress};
  }
  f.waiting = queue.waiting;
  f.queue_paused = queue.paused;
  // The port is set only while the server listens; without services, a controller or a listening
  // server the menu reads "MCP off".
  if (const auto* services = services_global().try_get(); services != nullptr && services->mcp) {
    const auto& status = services->mcp->status();
    if (status.kind == ov_mcp::bridge::ServerStatus::Kind::Listening) f.mcp_port = status.port;
  }
  return f;
}

std::unique_ptr<StatusItem> tray_status_item() { return std::make_unique<TrayStatusItem>(); }

// The returned handle is the only strong reference to the state: the timer holds it weakly, so the
// caller must keep the handle for as long as the mode should run.
std::shared_ptr<void> install_background(const std::shared_ptr<ApplicationWindows>& windows,
                                         const std::shared_ptr<model_host::ModelHost>& host,
                                         StatusItemFactory make_item) {
  auto background = std::make_shared<Background>();
  background->windows = windows;
  background->host = host;
  background->make_item = std::move(make_item);
  background->task = ov_ui::every(std::chrono::milliseconds(100),
                                  [weak = std::weak_ptr<Background>(background)] {
                                    if (auto b = weak.lock()) b->tick();
                                  });
  return background;
}

// Handles a deck that is closed, minimised, hidden or behind other windows. Since the menu's
// handler calls it too, it may run inside another ov_ui::update.
void open_deck(const std::shared_ptr<ApplicationWindows>& windows, model_host::ModelHost& host) {
  ov_ui::update([&] {
    if (windows->main_window() == nullptr) {
      if (auto opened = windows->open_main(windows->main_frame(std::nullopt)); !opened)
        detail::report("reopen deck", opened.error());
    }
    if (ShellWindow* main = windows->main_window()) {
      if (main->isMinimized()) main->showNormal();
      main->show();
      main->raise();
      main->activateWindow();
    } else if (windows->has_main()) {
      detail::report("restore deck", "window not found");
    }
    // Clears the flag at once instead of waiting for the next tick. With a dialog up this is
    // dropped, and the deck is shown all the same.
    send(host, ov_model::intent::Services{services::SetBackgroundRendering{false}});
    if (auto shown = windows->show_deck(); !shown) detail::report("show deck", shown.error());
  });
}

}  // namespace ov_views::shell::session_ui
