// The windowed start-up: once the event loop runs, everything the windowed
// application consists of is built in a fixed order (the runtime, the fonts,
// the kit, the menus, the model host and its bridges, the launch run, the
// appearance, the timed exit, the windows), the application comes to the
// front, and the delayed work starts: the documents handed to the
// application and the interface dumps. UI thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_app/desktop/opened_urls.h"
#include "ov_app/launch_options.h"
#include "ov_app/program_start.h"
#include "ov_app/windowed/ending.h"
#include "ov_app/windowed/window_set.h"
#include "ov_host/clock.h"
#include "ov_host/core.h"
#include "ov_host/host.h"
#include "ov_prefs/prefs.h"

namespace ov_model::model {
class Model;
}
namespace ov_ui {
struct UiPlatform;
}
namespace ov_views::model_host {
class ModelHost;
struct HostEvents;
}  // namespace ov_views::model_host

namespace ov_app {

using ov_views::model_host::ModelHost;

// The window set as the re-open handler finds it: empty until the start-up
// publishes it.
using WindowSetCell = std::shared_ptr<std::weak_ptr<WindowSet>>;

// What the runtime hands the model host.
struct RuntimeParts {
  std::unique_ptr<ov_model::model::Model> model;
  std::shared_ptr<ov_host::Host> host;
  std::shared_ptr<const ov_host::core::Core> core;
  std::shared_ptr<ov_prefs::Prefs> prefs;
  std::shared_ptr<const ov_host::Clock> clock;
  std::shared_ptr<ov_views::model_host::HostEvents> events;
};

// The test settings that take the place of the bridges' preferences.
struct BridgeLaunch {
  std::optional<std::uint16_t> osc_test;
  std::optional<std::uint16_t> osc_test_feedback;
  std::optional<std::uint16_t> mcp_test;
};

// The pieces the start-up builds on, each replaceable by a test.
struct Collaborators {
  // The editor plug-ins' model, from the plug-in root.
  std::function<void(const std::filesystem::path& plugin_root)> install_plugins;
  // The runtime: engine host, preferences, clock, model in its launch state.
  std::function<RuntimeParts()> make_runtime;
  // The interface font: the installed copy, else the source tree's.
  std::filesystem::path installed_font;
  std::filesystem::path source_font;
  std::function<ov_core::Result<void, std::string>()> register_deck_fonts;
  std::function<ov_ui::UiPlatform()> ui_platform;
  std::function<void()> install_menus;
  // The three remote bridges, kept for the life of the application.
  std::function<std::shared_ptr<void>(ModelHost&, const BridgeLaunch&)> start_bridges;
  std::function<void(ModelHost&, std::optional<std::string> finish)> install_appearance;
  std::function<void(std::shared_ptr<ov_prefs::Prefs>)> install_updater;
  std::function<std::shared_ptr<WindowSet>(const std::shared_ptr<ModelHost>&)> make_window_set;
  // Brings the application in front of the others.
  std::function<void(QWidget& main)> activate;
  Ending ending;
};

struct StartupContext {
  LaunchOptions options;
  DataPaths paths;
  desktop::UrlReceiver urls;
  WindowSetCell window_set;
};

// What the start-up leaves running; it lives as long as the application.
class Application {
 public:
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  ModelHost& model_host() const;
  const std::shared_ptr<WindowSet>& window_set() const;

  // A termination signal's quit, with no one to ask: renders and exports
  // are cancelled and the recording stopped as the quit does, the
  // recording is given up to kSignalGrace to finish saving, then the model
  // host shuts down (writing the recovery copy) and the application quits
  // with status 0. Later calls do nothing.
  void end_on_signal();
  // Whether a recording is on or still being saved, which a signal's quit
  // waits for.
  bool recording_to_save() const;

  // What the start-up leaves running, in its source.
  struct Parts;

 private:
  friend std::unique_ptr<Application> start_windowed(StartupContext context, Collaborators with);
  explicit Application(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

// Runs the start-up; a fatal failure goes through `with.ending.fail`.
std::unique_ptr<Application> start_windowed(StartupContext context, Collaborators with);

// Reads the interface font and hands it to the text system: the installed
// file when it is a regular file, else the source tree's. Problems are
// printed and skipped.
void load_interface_font(const std::filesystem::path& installed, const std::filesystem::path& source);

// The interface dumps are written this long after the start-up.
inline constexpr double kDumpDelaySeconds = 2;

// How long a termination signal's quit waits for the recording to be saved.
inline constexpr std::chrono::seconds kSignalGrace{15};

}  // namespace ov_app
