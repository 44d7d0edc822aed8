#include "ov_app/windowed/startup.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "ov_app/windowed/source_launch.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_ui/init.h"
#include "ov_ui/tasks.h"
#include "ov_ui/update.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/session_ui/session_ui.h"

namespace ov_app {

namespace {

namespace fs = std::filesystem;
using ov_views::model_host::ModelEvent;

std::chrono::nanoseconds seconds(double value) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(value));
}

void print(const std::string& line) {
  std::fprintf(stderr, "orvelune: %s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace

std::optional<std::string_view> setup_page_key(std::string_view key) {
  static constexpr std::string_view kPages[] = {"updates", "output", "agents", "appearance", "midi", "osc"};
  for (std::string_view page : kPages)
    if (page == key) return page;
  return std::nullopt;
}

void load_interface_font(const fs::path& installed, const fs::path& source) {
  std::error_code ignored;
  const fs::path path = !installed.empty() && fs::is_regular_file(installed, ignored) ? installed : source;
  std::string bytes;
  std::FILE* file = std::fopen(path.c_str(), "rbe");
  int error = file == nullptr ? errno : 0;
  if (file != nullptr) {
    char buffer[65536];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, file)) bytes.append(buffer, got);
    if (std::ferror(file)) error = errno != 0 ? errno : EIO;
    std::fclose(file);
  }
  if (error != 0) {
    print(path.string() + ": " + std::strerror(error));
    return;
  }
  if (QFontDatabase::addApplicationFontFromData(QByteArray(bytes.data(), qsizetype(bytes.size()))) < 0)
    print("font: the text system cannot read " + path.string());
}

// The documents the desktop hands over, on their way to the windows.
struct UrlTask {
  desktop::UrlReceiver urls;
  std::weak_ptr<WindowSet> windows;
  bool ended = false;
};

// What the start-up leaves running, in the order it goes: the tasks first,
// then the windows, the launch run and the bridges, the model host last.
struct Application::Parts {
  std::shared_ptr<ModelHost> host;
  std::shared_ptr<void> bridges;
  std::unique_ptr<source_launch::LiveRun> live_run;
  std::shared_ptr<WindowSet> windows;

  // The timed exit.
  struct Watcher {
    std::optional<std::uint64_t> token;
    bool fired = false;
    ov_ui::Subscription subscription;
    ov_ui::Task exit;
  };
  std::optional<Watcher> watcher;

  std::shared_ptr<UrlTask> url_task;
  ov_ui::Task dumps;

  Ending ending;
  // The termination signal's wait for the recording.
  std::optional<ov_ui::Task> signal_end;

  ~Parts() {
    signal_end.reset();
    dumps.cancel();
    url_task.reset();
    watcher.reset();
    // The quit has shut the host down already unless the loop ended some
    // other way; the engine lets go of the windows before they go.
    if (host) host->shutdown();
    if (windows) windows->close_windows();
    windows.reset();
    live_run.reset();
    bridges.reset();
    host.reset();
  }
};

Application::Application(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
Application::~Application() = default;
ModelHost& Application::model_host() const { return *parts_->host; }
const std::shared_ptr<WindowSet>& Application::window_set() const { return parts_->windows; }

namespace {

// Polls until the recording is no longer being saved or `deadline` passes,
// then shuts the host down and quits.
void finish_on_signal(Application::Parts& parts, double deadline) {
  ModelHost& host = *parts.host;
  if (!host.shut_down()) {
    auto state = host.model().host->recording_state();
    if (state && (state->recording || state->finishing) && ov_ui::now() < deadline) {
      parts.signal_end =
          ov_ui::after(std::chrono::milliseconds(50), [&parts, deadline] { finish_on_signal(parts, deadline); });
      return;
    }
    if (!state) {
      print("could not check whether the recording finished saving: " + state.error().message);
    } else if (state->recording || state->finishing) {
      print("the recording did not finish saving in time");
    } else if (state->error) {
      print("recording failed while quitting: " + *state->error);
    }
  }
  host.shutdown();
  parts.ending.quit();
}

}  // namespace

bool Application::recording_to_save() const {
  ModelHost& host = *parts_->host;
  if (host.shut_down()) return false;
  const auto state = host.model().host->recording_state();
  return state && (state->recording || state->finishing);
}

void Application::end_on_signal() {
  Parts& parts = *parts_;
  if (parts.signal_end) return;
  ModelHost& host = *parts.host;
  namespace services = ov_model::intent::services;
  if (!host.shut_down()) {
    ov_ui::update([&] {
      host.dispatch_system(ov_model::intent::Services{services::SetQueuePaused{true}});
      host.dispatch_system(ov_model::intent::Services{services::CancelRenders{}});
      host.dispatch_system(ov_model::intent::Services{services::CancelExport{}});
      host.dispatch_system(ov_model::intent::Services{services::SetRecording{false}});
    });
  }
  parts.signal_end.emplace();
  finish_on_signal(parts, ov_ui::now() + std::chrono::duration<double>(kSignalGrace).count());
}

namespace {

// Takes each batch in arrival order until the queue ends or the windows go.
void drain_urls(const std::shared_ptr<UrlTask>& task) {
  while (!task->ended) {
    auto batch = task->urls.try_next();
    if (!batch) break;
    auto windows = task->windows.lock();
    if (!windows) {
      task->ended = true;
      break;
    }
    windows->open_urls(*batch);
  }
  if (task->urls.ended()) task->ended = true;
  // An ended task takes no more: later batches are dropped at the sender.
  if (task->ended) task->urls = desktop::UrlReceiver();
}

// False once the run has failed.
bool write_dump(const Ending& ending, const std::string& path,
                const ov_core::Result<nlohmann::ordered_json, std::string>& dump) {
  std::string failure;
  if (!dump) {
    failure = dump.error();
  } else {
    try {
      if (auto written = write_output(path, dump->dump(2)); !written) failure = written.error();
    } catch (const nlohmann::json::exception& error) {
      failure = error.what();
    }
  }
  if (failure.empty()) return true;
  ending.fail(failure);
  return false;
}

}  // namespace

std::unique_ptr<Application> start_windowed(StartupContext context, Collaborators with) {
  const LaunchOptions& options = context.options;
  const Ending& ending = with.ending;
  auto parts = std::make_unique<Application::Parts>();
  parts->ending = with.ending;

  // 1 to 6: plug-ins, runtime, fonts, kit, menus.
  with.install_plugins(context.paths.plugin_root);
  RuntimeParts runtime = with.make_runtime();
  if (!runtime.events) {
    ending.fail("windowed startup registers host events");
    return nullptr;
  }
  load_interface_font(with.installed_font, with.source_font);
  if (auto registered = with.register_deck_fonts(); !registered) print("deck fonts: " + registered.error());
  ov_ui::init(with.ui_platform());
  with.install_menus();

  // 7 to 12: the model host and its bridges.
  auto created = ModelHost::create(std::move(runtime.model), runtime.host, runtime.core, runtime.prefs, runtime.clock,
                                   std::move(*runtime.events));
  if (!created) {
    ending.fail(created.error());
    return nullptr;
  }
  parts->host = std::move(*created);
  ModelHost& host = *parts->host;
  parts->bridges = with.start_bridges(host, {options.osc_test, options.osc_test_feedback, options.mcp_test});

  // 13 to 15: the launch run, the appearance, the updater.
  parts->live_run = source_launch::start(host, options, ending);
  with.install_appearance(host, options.finish);
  with.install_updater(runtime.prefs);

  // 16: the timed exit, armed by the engine's first picture after the
  // statistics start.
  if (options.quit_after) {
    auto& watcher = parts->watcher.emplace();
    Application::Parts* owner = parts.get();
    watcher.subscription = host.subscribe([owner, delay = *options.quit_after, stats = options.stats_json,
                                           ending](const ModelEvent& event) {
      auto& w = *owner->watcher;
      const auto* drawn = std::get_if<ov_views::model_host::event::FirstDrawable>(&event);
      // This engine reports its first picture without the token: the one
      // report after the statistics started.
      if (drawn == nullptr || !w.token || w.fired || (drawn->value != *w.token && drawn->value != 0)) return;
      w.fired = true;
      w.exit = ov_ui::after(seconds(delay), [owner, stats, ending] {
        ModelHost& host = *owner->host;
        if (stats) {
          auto json = host.model().host->stats_json();
          if (!json) return ending.fail(json.error().message);
          if (auto written = write_output(*stats, *json); !written) return ending.fail(written.error());
        }
        host.shutdown();
        ending.quit();
      });
    });
    auto token = runtime.host->stats_start();
    if (!token) {
      ending.fail(token.error().message);
      return nullptr;
    }
    watcher.token = *token;
  }

  // 17 to 20: the windows. A run that records and quits, or quits on a
  // timer, does what it was started for without asking first.
  if (options.record_live || options.quit_after) ov_views::shell::session_ui::leave_recovery_for_next_start();
  parts->windows = with.make_window_set(parts->host);
  WindowSet& windows = *parts->windows;
  windows.install_actions();
  windows.install_background();
  auto main = windows.open_main(options.window_frame);
  if (!main) {
    ending.fail(main.error());
    return nullptr;
  }
  if (!ov_views::shell::quiet_launch()) with.activate(**main);
  if (options.show) {
    if (auto page = setup_page_key(*options.show)) {
      if (auto opened = windows.open_setup(*page); !opened) {
        ending.fail(opened.error());
        return nullptr;
      }
    }
  }

  // 21 and 22: re-open requests and handed documents reach the windows from
  // now on, in the order they came.
  *context.window_set = parts->windows;
  auto task = std::make_shared<UrlTask>();
  task->urls = std::move(context.urls);
  task->windows = parts->windows;
  parts->url_task = task;
  task->urls.on_wake([weak = std::weak_ptr(task)] {
    ov_ui::post([weak] {
      if (auto live = weak.lock()) drain_urls(live);
    });
  });

  // 23: the interface dumps, two seconds on.
  if (options.dump_text || options.dump_a11y) {
    if (auto active = windows.activate_accessibility(); !active) {
      ending.fail(active.error());
      return nullptr;
    }
    Application::Parts* owner = parts.get();
    parts->dumps = ov_ui::after(seconds(kDumpDelaySeconds), [owner, options, ending] {
      if (QCoreApplication::instance() == nullptr) return ending.fail("app was released");
      if (QCoreApplication::closingDown()) return ending.fail("app is quitting");
      WindowSet& windows = *owner->windows;
      if (windows.main_window() == nullptr) return ending.fail("window not found");
      if (options.dump_text && !write_dump(ending, *options.dump_text, windows.text_dump())) return;
      if (options.dump_a11y) write_dump(ending, *options.dump_a11y, windows.accessibility_dump());
    });
  }
  return std::unique_ptr<Application>(new Application(std::move(parts)));
}

}  // namespace ov_app
