#include "ov_app/windowed/windowed_run.h"

#include <QIcon>
#include <QTimer>
#include <QWidget>
#include <dlfcn.h>
#include <link.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "orvelune/exec/queue.h"
#include "ov_app/desktop/single_instance.h"
#include "ov_app/runtime.h"
#include "ov_app/windowed/startup.h"
#include "ov_platform/hint_panel.h"
#include "ov_platform/pointer_lock.h"
#include "ov_platform/scroll_phases.h"
#include "ov_ui/application.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/init.h"
#include "ov_ui/keys/key_router.h"
#include "ov_ui/menu/edit_menu_presenter.h"
#include "ov_views/guides/deck_dispatch.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/menus/install.h"
#include "ov_views/shell/session_ui/session_ui.h"
#include "ov_views/shell/setup/updater.h"
#include "shell_window_set.h"
#include "qa_dump.h"
#include "qt_main_queue.h"
#include "remote_bridges.h"
#include "teardown_deadline.h"
#include "termination_signals.h"

namespace ov_app {

namespace {

namespace fs = std::filesystem;
using ov_views::model_host::HostEvents;

// What the teardown after the loop may take, and what a signal's whole quit
// may take from its arrival: the shut-down (the recovery copy written) and
// the teardown.
constexpr std::chrono::milliseconds kTeardownGrace{2000};
constexpr std::chrono::milliseconds kSignalQuitLimit{5000};

#ifdef ORVELUNE_QA_HOOKS
constexpr bool kQaHooks = true;
#else
constexpr bool kQaHooks = false;
#endif

RuntimeParts make_runtime(const WindowedStart& start) {
  const LaunchOptions& options = start.options;
  std::shared_ptr<HostEvents> events;
  WindowedRuntime windowed;
  // The engine's test hooks only where this build has them and the command
  // line asks for one; elsewhere the options are refused with the engine's
  // text.
  windowed.test_hooks = kQaHooks && (options.quit_after || options.preview_size || options.freeze_clock);
  windowed.connect_events = [&](ov_host::Host& host) {
    auto connected = ov_views::model_host::ModelHost::connect(host, options.quit_after.has_value());
    if (!connected) fail(connected.error().message);
    events = std::make_shared<HostEvents>(std::move(*connected));
  };
  auto runtime = Runtime::create(options, start.paths, start.core, start.assignments, start.overrides, &windowed);
  RuntimeParts parts{runtime->take_model(), runtime->host_handle(), runtime->core_handle(), runtime->prefs_handle(),
                     runtime->clock_handle(), std::move(events)};
  runtime->release_shared();
  return parts;
}

// LeakSanitizer looks for leaks as the process ends. A library unloaded before
// then takes the roots of its process-long allocations with it, and they show
// as leaks of an unnamed module that no suppression can name: the Vulkan
// loader unloads the driver with the instance, and the software driver keeps
// such allocations in its globals. So a sanitizer build keeps loaded what
// is loaded once the engine is up.
void keep_libraries_loaded() {
#if defined(__SANITIZE_ADDRESS__)
  std::vector<std::string> loaded;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* names) {
        if (info->dlpi_name != nullptr && *info->dlpi_name != '\0')
          static_cast<std::vector<std::string>*>(names)->emplace_back(info->dlpi_name);
        return 0;
      },
      &loaded);
  for (const auto& name : loaded) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

Collaborators collaborators(const WindowedStart& start) {
  Collaborators with;
  // No editor plug-in installer is part of this build yet.
  with.install_plugins = [](const fs::path&) {};
  with.make_runtime = [&start] { return make_runtime(start); };
  with.installed_font =
      fs::path(QCoreApplication::applicationDirPath().toStdString()) / "../share/orvelune/Fonts/Archivo.ttf";
  with.source_font = fs::path(ORVELUNE_APP_MODULE_DIR) / "../../app/Resources/Fonts/Archivo.ttf";
  with.register_deck_fonts = [] { return ov_ui::deck::register_fonts(); };
  with.ui_platform = [] {
    return ov_ui::UiPlatform{std::make_shared<ov_platform::QtPointerLock>(),
                             std::make_shared<ov_platform::QtScrollPhases>(),
                             std::make_shared<ov_platform::QtHintPanel>()};
  };
  with.install_menus = [] {
    ov_ui::menu::install_edit_menu_presenter();
    ov_views::shell::menus::install_menus(ov_ui::key_router(), [] { ov_views::shell::guides::open_acknowledgements(); });
  };
  with.start_bridges = [](ModelHost& host, const BridgeLaunch& launch) { return start_remote_bridges(host, launch); };
  with.install_appearance = [](ModelHost& host, std::optional<std::string> finish) {
    install_appearance(host, finish);
  };
  // No update feed on Linux: the updater says which version this is and
  // keeps the beta choice.
  with.install_updater = [](std::shared_ptr<ov_prefs::Prefs> prefs) {
    if (prefs) ov_views::shell::setup::updater::Updater::install(*prefs);
  };
  with.ending = Ending::process();
  with.make_window_set = [quit = with.ending.quit](const std::shared_ptr<ModelHost>& host) -> std::shared_ptr<WindowSet> {
    // The quit flow's last step ends the event loop without asking the
    // windows again: the main window would hand the close back to it.
    ov_views::shell::session_ui::set_application_quit(quit);
    return std::make_shared<ShellWindowSet>(host);
  };
  with.activate = [](QWidget& main) {
    main.raise();
    main.activateWindow();
  };
  return with;
}

}  // namespace

std::optional<std::string> missing_display() {
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  if (set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return std::nullopt;
  return "the window needs a display (DISPLAY or WAYLAND_DISPLAY is not set); --export works without one";
}

int run_windowed(int argc, char** argv, WindowedStart start) {
  // The commands exist by name before anything can bind or send them.
  if (auto registered = ov_views::shell::menus::register_commands(ov_ui::key_router().registry()); !registered)
    fail(registered.error());
  ov_ui::Application app(argc, argv);
  QGuiApplication::setDesktopFileName("studio.quillfen.orvelune");
  QGuiApplication::setWindowIcon(QIcon::fromTheme("studio.quillfen.orvelune"));
  orvelune::exec::setMainQueue(std::make_shared<QtMainQueue>());

  auto [sender, receiver] = desktop::opened_url_queue();
  auto urls = std::make_shared<desktop::UrlSender>(std::move(sender));
  auto window_set = std::make_shared<std::weak_ptr<WindowSet>>();
  // The two handlers: documents go through the queue, in arrival order; a
  // re-open before the windows exist does nothing.
  const auto open_urls = [urls](desktop::UrlBatch batch) { urls->send(std::move(batch)); };
  const auto reopen = [window_set] {
    if (auto windows = window_set->lock()) windows->reopen();
  };
  std::unique_ptr<desktop::InstanceServer> server;
  if (auto socket = desktop::instance_socket(running_bundle_identifier())) {
    // Another instance that already listens keeps the later starts' documents.
    if (auto listening = desktop::InstanceServer::listen(*socket, [open_urls, reopen](desktop::UrlBatch batch) {
          if (batch.empty()) return reopen();
          open_urls(std::move(batch));
        }))
      server = std::move(*listening);
  }
  if (start.documents) open_urls(std::move(*start.documents));

  std::shared_ptr<void> qa_dump;
  if (kQaHooks) {
    qa_dump = dump_on_signal([window_set] {
      if (auto windows = window_set->lock()) (void)windows->activate_accessibility();
    });
  }
  std::unique_ptr<Application> application;
  Collaborators with = collaborators(start);
  // Watched through the teardown, which must leave nothing of it running.
  std::weak_ptr<ov_host::Host> engine;
  with.make_runtime = [make = std::move(with.make_runtime), &engine] {
    RuntimeParts parts = make();
    keep_libraries_loaded();
    engine = parts.host;
    return parts;
  };
  // A quit never waits for frames still on the GPU, nor a signal's quit for
  // a loop busy elsewhere; a sanitizer build's teardown runs to its end, as
  // the leak check at exit needs it whole.
#if defined(__SANITIZE_ADDRESS__)
  TeardownDeadline deadline(kTeardownGrace);
#else
  TeardownDeadline deadline(kTeardownGrace, &TerminationSignals::arrived(), kSignalQuitLimit);
#endif
  // A logout or an interrupt ends the run as the quit does.
  TerminationSignals signals([&application, &deadline](int) {
    if (application) {
      if (application->recording_to_save()) deadline.allow(kSignalGrace);
      return application->end_on_signal();
    }
    QCoreApplication::exit(0);
  });
  QTimer::singleShot(0, &app, [&] {
    application = start_windowed({start.options, start.paths, std::move(receiver), window_set}, std::move(with));
  });
  const int status = QApplication::exec();
#if !defined(__SANITIZE_ADDRESS__)
  deadline.start(status);
#endif

  // In order: no more documents, then the windows, the bridges and the
  // model host, and with the host the engine, whose device joins the
  // driver's threads. Widgets the windows let go of later are deleted now,
  // while the toolkit still runs.
  server.reset();
  application.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (!engine.expired()) {
    // The driver's threads would still run under the static destructors.
    std::fprintf(stderr, "orvelune: teardown: the engine is still in use at the end of the run\n");
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}

}  // namespace ov_app
