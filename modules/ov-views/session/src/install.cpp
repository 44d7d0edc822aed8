/*
 * Joins the session flows to the shell by filling hooks on the views and building the handlers for
 * dropped paths and session commands. Little is decided here: the closures pass their call on to a
 * session function or window, along with the model host. Those for quitting, launch, drops and
 * commands hold the host weakly and lock it per call, so they do nothing, or fall back, once it is
 * gone.
 */
#include "ov_views/shell/session_ui/install.h"

#include "ov_ui/keys.h"
#include "ov_ui/tasks.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/session_ui/opening.h"
#include "ov_views/shell/session_ui/render_queue.h"
#include "ov_views/shell/session_ui/session_ui.h"

namespace ov_views::shell::session_ui {

void install_views(Views& views, const std::shared_ptr<model_host::ModelHost>& host) {
  const std::weak_ptr<model_host::ModelHost> weak = host;
  views.request_quit = [weak](const std::shared_ptr<ApplicationWindows>& windows) {
    if (auto live = weak.lock()) {
      request_quit(windows, live);
    } else {
      // With the host gone, request_quit has nothing to work on, so the windows are closed
      // directly.
      windows->close_all();
    }
  };
  // Once the launch has shown its windows: work an earlier run left is
  // offered then, not only when a session is opened over it.
  ov_ui::post([weak] {
    if (auto live = weak.lock()) offer_recovery_at_launch(live);
  });
  views.render_queue = [host](ShellWindow&) -> QWidget* {
    auto windows = current_application_windows();
    // Without current application windows the queue window gets an empty weak pointer, so it must
    // cope with a lock that yields null.
    return new RenderQueueWindow(host, windows ? std::weak_ptr(windows->deck_windows())
                                               : std::weak_ptr<secondary_menus::DeckWindows>());
  };
}

std::function<void(const std::vector<std::filesystem::path>&)> drop_handler(
    const std::shared_ptr<model_host::ModelHost>& host) {
  return [weak = std::weak_ptr<model_host::ModelHost>(host)](const std::vector<std::filesystem::path>& paths) {
    auto live = weak.lock();
    if (!live) return;
    std::vector<std::string> texts;
    for (const auto& path : paths) texts.push_back(path.string());
    open_dropped_paths(live, texts);
  };
}

std::vector<ov_ui::Subscription> bind_session_commands(QWidget* deck,
                                                       const std::shared_ptr<model_host::ModelHost>& host) {
  const std::weak_ptr<model_host::ModelHost> weak = host;
  using Run = void (*)(const ModelHostHandle&);
  // The helper captures by reference because it is used only within this call; the listener it
  // registers outlives the call and so copies weak and run.
  const auto on = [&](std::string_view name, Run run) {
    return ov_ui::on_action(deck, name, [weak, run](const ov_ui::Action&, ov_ui::DispatchContext&) {
      if (auto live = weak.lock()) run(live);
    });
  };
  std::vector<ov_ui::Subscription> listeners;
  listeners.push_back(on(menus::NewSession::kName, new_session));
  listeners.push_back(on(menus::OpenSession::kName, open_session));
  listeners.push_back(on(menus::SaveSession::kName, save_session));
  listeners.push_back(on(menus::SaveSessionAs::kName, save_session_as));
  listeners.push_back(on(menus::RecoverSession::kName, recover_session));
  listeners.push_back(on(menus::DiscardSessionRecovery::kName, discard_session_recovery));
  // Registered by type rather than by name, because the handler needs the path the command
  // carries.
  listeners.push_back(ov_ui::on_action<menus::OpenRecentSession>(
      deck, [weak](const menus::OpenRecentSession& command, ov_ui::DispatchContext&) {
        if (auto live = weak.lock()) open_recent_session(live, command.path);
      }));
  return listeners;
}

}  // namespace ov_views::shell::session_ui
