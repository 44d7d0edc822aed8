// The application's own commands, its shut-down at quit and the menu
// refresh. The commands are listened for application-wide, so they work
// from every window and with none.
#include <QApplication>
#include <QPointer>
#include <string_view>

#include "diagnostics.h"
#include "ov_ui/keys/key_router.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/menus/commands.h"

namespace ov_views::shell {
namespace {

using Body = Status (*)(ApplicationWindows&);

// The subscription is detached instead of stored, so nothing in this file can cancel a listener
// later. A listener can therefore run after the registry is gone, which is why those below hold it
// weakly.
void listen(std::string_view name, ov_ui::ActionListener listener) {
  ov_ui::key_router().on_app_action(name, ov_ui::Phase::Bubble, std::move(listener)).detach();
}

// A command whose body reports its failure as a line on the error stream.
void on(const std::weak_ptr<ApplicationWindows>& weak, std::string_view name, Body body) {
  // The weak pointer is locked at each dispatch, and the strong reference lasts until the body
  // returns, so the registry cannot be destroyed under it.
  listen(name, [weak, body](const ov_ui::Action&, ov_ui::DispatchContext&) {
    auto windows = weak.lock();
    const Status done = windows ? body(*windows) : Status(ov_core::err(std::string("entity released")));
    if (!done) detail::report("window", done.error());
  });
}

}  // namespace

// The host must already be set on the registry, since it is subscribed to here without a check.
void ApplicationWindows::install_actions(const std::shared_ptr<ApplicationWindows>& windows) {
  const std::weak_ptr<ApplicationWindows> weak = windows;
  on(weak, menus::OpenSetup::kName, [](ApplicationWindows& w) { return w.open_setup(std::nullopt); });
  on(weak, menus::ShowSetupWindow::kName, [](ApplicationWindows& w) { return w.open_setup(std::nullopt); });
  on(weak, menus::OpenRenderQueue::kName, [](ApplicationWindows& w) { return w.open_render_queue(); });
  on(weak, menus::OpenWorkflowGuide::kName, [](ApplicationWindows& w) { return w.open_workflow_guide(); });
  on(weak, menus::OpenReferenceGuide::kName, [](ApplicationWindows& w) { return w.open_reference_guide(); });
  // The hooks in the views are optional. An empty one counts as success, so no line is reported.
  on(weak, menus::About::kName, [](ApplicationWindows& w) -> Status {
    if (w.views_.show_about_panel) w.views_.show_about_panel();
    return {};
  });
  on(weak, menus::ShowDeck::kName, [](ApplicationWindows& w) { return w.show_deck(); });
  on(weak, menus::CheckForUpdates::kName, [](ApplicationWindows& w) -> Status {
    if (w.views_.check_for_updates) w.views_.check_for_updates();
    return {};
  });
  // Handled here, the command goes no further: the menus' plain quit,
  // registered earlier, does not run.
  listen(menus::Quit::kName, [weak](const ov_ui::Action&, ov_ui::DispatchContext&) {
    if (auto w = weak.lock(); w && w->views_.request_quit) w->views_.request_quit(w);
  });
  // Unlike the plain quit above, this one propagates, so other listeners of the same command still
  // get their turn.
  listen(menus::CloseAllWindows::kName, [weak](const ov_ui::Action&, ov_ui::DispatchContext& context) {
    context.propagate();
    if (auto w = weak.lock(); w && w->views_.request_quit) w->views_.request_quit(w);
  });
  listen(menus::CloseWindow::kName, [weak](const ov_ui::Action&, ov_ui::DispatchContext&) {
    if (!weak.lock()) return;
    // The active window is read during the dispatch and closed later. The guarded pointer turns
    // null if the window is destroyed in between, and nothing is closed then.
    QWidget* active = QApplication::activeWindow();
    if (active == nullptr) return;
    // After the dispatch that named the window has finished.
    ov_ui::defer([weak, active = QPointer<QWidget>(active)] {
      if (auto w = weak.lock(); w && active) w->close_window(active);
    });
  });

  // Only the host is held here, not the registry, so the shut-down still happens when the registry
  // has gone first but something else keeps the host alive. close_all() calls shutdown() too, so a
  // quit through it can reach the host twice.
  QObject::connect(qApp, &QCoreApplication::aboutToQuit,
                   [host = std::weak_ptr<ModelHostPort>(windows->model_host_)] {
                     if (auto model_host = host.lock()) model_host->shutdown();
                   });

  windows->menu_subscription_ = windows->model_host_->subscribe([weak](const HostNotice& notice) {
    if (notice.kind != HostNotice::Kind::InterfacePreference && notice.kind != HostNotice::Kind::Changed) return;
    if (auto w = weak.lock()) w->refresh_menus();
  });
  // The first refresh gives the menus their state before any notice has arrived.
  windows->refresh_menus();
}

// The library state has three values: empty means there is no main window or its root is no deck,
// while true and false come from the deck itself.
void ApplicationWindows::refresh_menus() {
  bool palette_open = false;
  std::optional<bool> library_on_screen;
  if (ShellWindow* main = main_window()) {
    if (const auto* deck = main->root_as<DeckView>()) {
      palette_open = deck->command_palette_open();
      library_on_screen = deck->shows_library();
    }
  }
  if (views_.refresh_menu_bar) views_.refresh_menu_bar(palette_open, viewer_window() != nullptr, library_on_screen);
}

// The order of the tests decides how a window goes: the main one asks for a quit, the viewer first
// hands the preview back, and a secondary window loses its registry entry before it is removed.
void ApplicationWindows::close_window(QWidget* window) {
  if (main_ && main_->refers_to(window)) {
    views_.request_quit(shared_from_this());
    return;
  }
  if (viewer_ && viewer_->refers_to(window)) {
    if (auto toggled = toggle_viewer(); !toggled) detail::report("viewer", toggled.error());
    return;
  }
  for (auto* field : {&setup_, &render_queue_, &workflow_guide_, &reference_guide_})
    if (*field && (*field)->refers_to(window)) field->reset();
  if (auto* shell = dynamic_cast<ShellWindow*>(window)) {
    // Shell windows are removed outright. Other widgets get an ordinary close, which their own
    // close event can still refuse.
    shell->remove();
  } else {
    window->close();
  }
}

}  // namespace ov_views::shell
