// Menu-bar mode: with the deck window closed the application goes on
// rendering outputs, serving agents and rendering the queue, and a status
// item in the desktop's tray shows what runs and offers the actions that
// matter then. A task checks the model's menu-bar flag every 100 ms.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ov_views::model_host {
class ModelHost;
}
namespace ov_views::shell {
class ApplicationWindows;
}

namespace ov_views::shell::session_ui {

// One line of the status menu: an action when tagged, else an information
// line (never enabled); an empty title is a separator.
struct StatusEntry {
  std::optional<std::uint8_t> action;
  std::string title;
  bool checked = false;
  bool enabled = false;
  bool operator==(const StatusEntry&) const = default;
};

enum StatusAction : std::uint8_t {
  kOpenDeck = 1,
  kBypass = 2,
  kCameraOut = 3,
  kFrameShareOut = 4,
  kNdiOut = 5,
  kDisplayOut = 6,
  kRecording = 7,
  kCancelExport = 8,
  kRenderQueue = 9,
  kPauseQueue = 10,
  kQuit = 11,
};

// What the menu shows, read from the model and the engine host.
struct StatusFacts {
  std::string input = "No input";
  std::string look;
  bool bypassed = false;
  bool camera_out = false;
  bool frame_share_out = false;
  bool ndi_out = false;
  bool display_out = false;
  bool recording = false;
  bool live = false;
  std::optional<double> export_progress;  // while a movie export runs
  // The first job that renders (or winds a cancel down): its movie's file
  // name and progress.
  std::optional<std::pair<std::string, double>> batch;
  std::optional<std::string> waiting;
  std::size_t active_jobs = 0;
  bool queue_paused = false;
  std::optional<std::uint16_t> mcp_port;
};

std::vector<StatusEntry> status_entries(const StatusFacts& facts);
StatusFacts status_facts(const model_host::ModelHost& host);

// The tray icon and its menu.
class StatusItem {
 public:
  virtual ~StatusItem() = default;
  // Rebuilds the menu only when the entries differ from the last ones.
  virtual void update(const std::vector<StatusEntry>& entries) = 0;
  // The tags chosen since the last call, in order.
  virtual std::vector<std::uint8_t> take_chosen() = 0;
};
using StatusItemFactory = std::function<std::unique_ptr<StatusItem>()>;
// A QSystemTrayIcon; made only while the desktop has a tray.
std::unique_ptr<StatusItem> tray_status_item();

// Starts the task for the life of the application (the returned handle
// ends it when released).
std::shared_ptr<void> install_background(const std::shared_ptr<ApplicationWindows>& windows,
                                         const std::shared_ptr<model_host::ModelHost>& host,
                                         StatusItemFactory make_item = tray_status_item);

// Opens the deck window when there is none, restores and raises it, and
// ends background rendering.
void open_deck(const std::shared_ptr<ApplicationWindows>& windows, model_host::ModelHost& host);

}  // namespace ov_views::shell::session_ui
