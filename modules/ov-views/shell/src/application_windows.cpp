// The registry, the main deck window, the picture-only window and the
// moves of the engine preview between them.
#include "ov_views/shell/application_windows.h"

#include <QSize>
#include <cstdlib>
#include <utility>

#include "diagnostics.h"
#include "ov_views/native/display_bounds.h"
#include "ov_views/native/surface.h"
#include "ov_views/shell/services.h"
#include "ov_views/shell/tray.h"

namespace ov_views::shell {
namespace {

// The picture-only window takes this size just when the main window lies on no display or is
// absent; otherwise it fills that display.
constexpr float kViewerWidth = 960;
constexpr float kViewerHeight = 600;

// Both sides must be positive before they are multiplied, because two negative ones would give a
// positive area. For x spans 0 to 100 and 60 to 160 the width is 100 - 60 = 40; frames that merely
// touch give 0.
float overlap_area(const Frame& a, const Frame& b) {
  const float width = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const float height = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return width > 0 && height > 0 ? width * height : 0;
}

// The engine draws into the deck's window: its own message is what the
// caller reports.
Status attach_to(ModelHostPort& host, bool picture_only, ShellWindow& window) {
  auto surface = native::surface(window.root());
  if (!surface) return ov_core::err(surface.error().message);
  auto attached = host.attach_preview(picture_only, *surface);
  if (!attached) return ov_core::err(attached.error().message);
  return {};
}

}  // namespace

// The variable's presence is what counts, not its value, so setting it to 0 also keeps new windows
// from asking for focus.
bool quiet_launch() { return std::getenv("ORVELUNE_QA_NO_ACTIVATE") != nullptr; }

// The static is built on first use, so callers do not depend on the order in which globals are
// initialised.
ApplicationWindowsGlobal& application_windows_global() {
  static ApplicationWindowsGlobal global("ov_views::shell::ApplicationWindowsGlobal");
  return global;
}

ov_ui::Global<Services>& services_global() {
  static ov_ui::Global<Services> global("ov_views::shell::Services");
  return global;
}

// Null both before any registry has been published and after the published one was destroyed.
std::shared_ptr<ApplicationWindows> current_application_windows() {
  const auto* weak = application_windows_global().try_get();
  return weak ? weak->lock() : nullptr;
}

// Methods such as make_deck() call shared_from_this(), which needs a shared owner, so the object
// is handed out already owned. An empty screen list falls back to the platform's display bounds.
std::shared_ptr<ApplicationWindows> ApplicationWindows::create(std::shared_ptr<ModelHostPort> model_host, Views views,
                                                               ScreenList screens) {
  if (!screens) screens = &native::display_bounds;
  return std::shared_ptr<ApplicationWindows>(
      new ApplicationWindows(std::move(model_host), std::move(views), std::move(screens)));
}

ApplicationWindows::ApplicationWindows(std::shared_ptr<ModelHostPort> model_host, Views views, ScreenList screens)
    : model_host_(std::move(model_host)), views_(std::move(views)), screens_(std::move(screens)) {}

ApplicationWindows::~ApplicationWindows() = default;

// The first screen of the list is taken as the primary one, so the order given by the screen list
// matters.
std::optional<Frame> ApplicationWindows::primary_display() const {
  const auto screens = screens_();
  if (screens.empty()) return std::nullopt;
  return screens.front();
}

// Picks the screen that shows most of the window. With 600 by 700 on one and 400 by 700 on the
// next, 420000 beats 280000. The comparison is strict, so a tie keeps the earlier screen and a
// window outside every screen gives no result.
std::optional<Frame> ApplicationWindows::display_of(const ShellWindow& window) const {
  const Frame frame = window.frame();
  std::optional<Frame> best;
  float best_area = 0;
  for (const Frame& screen : screens_()) {
    const float area = overlap_area(frame, screen);
    if (area > best_area) {
      best = screen;
      best_area = area;
    }
  }
  return best;
}

// The main deck window and the picture-only window do not count as secondary.
bool ApplicationWindows::is_secondary_window(const QWidget* window) const {
  // A view asks for itself: the window it was put in is what is registered.
  const QWidget* top = window != nullptr ? window->window() : nullptr;
  for (const auto* field : {&setup_, &render_queue_, &workflow_guide_, &reference_guide_})
    if (*field && (*field)->refers_to(top)) return true;
  return false;
}

// The registry is published before the deck is built, so code that runs while building it can
// already find it through current_application_windows().
DeckView* ApplicationWindows::make_deck(bool picture_only, ShellWindow& window) {
  auto self = shared_from_this();
  application_windows_global().set(std::weak_ptr<ApplicationWindows>(self));
  return views_.deck(picture_only, self, window);
}

// A launch frame is used exactly as given, without fitting it to a display.
Frame ApplicationWindows::main_frame(const std::optional<std::array<float, 4>>& launch_frame) const {
  if (launch_frame) {
    const auto& [x, y, width, height] = *launch_frame;
    return Frame{x, y, width, height};
  }
  return centred(kMainWidth, kMainHeight, primary_display());
}

ov_core::Result<ShellWindow*, std::string> ApplicationWindows::open_main(const Frame& frame) {
  WindowOptions options;
  options.frame = frame;
  options.title = "Orvelune";
  options.minimum_size = QSize(1100, 700);
  options.transparent = true;
  options.focus = !quiet_launch();
  ShellWindow* window = ShellWindow::open(WindowKind::Main, options, [this](ShellWindow& built) {
    // The handler's answer decides whether the window may close. It holds the registry weakly, and
    // once that is gone the close is let through.
    built.set_close_handler([weak = weak_from_this()] {
      auto self = weak.lock();
      return self ? self->main_may_close() : true;
    });
    if (views_.attach_menu_bar) views_.attach_menu_bar(built.menu_bar());
    built.set_root(make_deck(false, built));
  });
  // The window is registered and observers are told before the preview is attached. If attaching
  // fails, the window stays open and registered and the caller gets just the error.
  main_ = WindowRef(window);
  watch_panel_windows();
  notify();
  auto registered = main_->get();
  if (!registered) return ov_core::err(registered.error());
  if (auto attached = attach_to(*model_host_, false, **registered); !attached) return ov_core::err(attached.error());
  return window;
}

// Closing the deck leaves the application running only when menu bar mode is on and a tray is
// available. If either is missing, the close is refused and the quit flow takes over once this
// handler has returned.
bool ApplicationWindows::main_may_close() {
  if (!model_host_->menu_bar_mode() || !tray_available()) {
    // The quit flow decides; it closes the windows itself when it quits.
    ov_ui::defer([weak = weak_from_this()] {
      if (auto self = weak.lock()) self->views_.request_quit(self);
    });
    return false;
  }
  // The reference is dropped before notify(), so observers already find no main window.
  main_.reset();
  if (auto panel = std::exchange(panel_window_, std::nullopt)) remove_panel_window(*panel);
  notify();
  // A preview shown in the picture-only window is left where it is. A failed detach is reported
  // but does not stop the close.
  if (model_host_->preview_window() == PreviewWindow::Main) {
    if (auto detached = model_host_->detach_preview(); !detached)
      detail::report("background detach", detached.error().message);
  }
  if (!model_host_->modal_up()) model_host_->start_background_rendering();
  return true;
}

// Having no main window counts as success, while a registered one that can no longer be reached is
// an error.
Status ApplicationWindows::show_deck() {
  if (!main_) return {};
  auto window = main_->get();
  if (!window) return ov_core::err(window.error());
  ShellWindow* shown = *window;
  if (shown->isMinimized()) shown->showNormal();
  shown->show();
  shown->raise();
  shown->activateWindow();
  return {};
}

Status ApplicationWindows::toggle_viewer() {
  // The preview goes back first, and if that fails the viewer stays open and registered. The entry
  // is then cleared and observers told before the window itself is removed.
  if (viewer_) {
    if (auto returned = return_to_main(); !returned) return returned;
    const WindowRef old = *std::exchange(viewer_, std::nullopt);
    notify();
    auto window = old.get();
    if (!window) return ov_core::err(window.error());
    (*window)->remove();
    return {};
  }

  std::optional<Frame> display;
  if (ShellWindow* main = main_window()) display = display_of(*main);
  WindowOptions options;
  options.frame = display ? *display : centred(kViewerWidth, kViewerHeight, primary_display());
  options.decorated = false;
  options.transparent = true;
  options.focus = !quiet_launch();
  ShellWindow* window = ShellWindow::open(WindowKind::Viewer, options, [this](ShellWindow& built) {
    built.set_close_handler([weak = weak_from_this()] {
      auto self = weak.lock();
      if (!self) {
        detail::report("close viewer", "entity released");
        return false;
      }
      return self->viewer_may_close();
    });
    built.set_root(make_deck(true, built));
  });
  // The viewer is registered only after both steps below succeed, so a failure just removes the
  // new window and leaves the registry as it was.
  const auto discard = [window](std::string message) -> Status {
    window->remove();
    return ov_core::err(std::move(message));
  };
  if (auto configured = views_.configure_viewer(*window); !configured) return discard(configured.error());
  if (auto attached = attach_to(*model_host_, true, *window); !attached) return discard(attached.error());
  viewer_ = WindowRef(window);
  notify();
  if (!main_) return {};
  auto main = main_->get();
  if (!main) return ov_core::err(main.error());
  // Its deck no longer holds the picture.
  (*main)->update();
  return {};
}

// With a main window the preview is attached there. Without one there is nowhere to put it, so it
// is detached, and only if the picture-only window is the one holding it.
Status ApplicationWindows::return_to_main() {
  if (main_) {
    auto window = main_->get();
    if (!window) return ov_core::err(window.error());
    if (auto attached = attach_to(*model_host_, false, **window); !attached) return attached;
    (*window)->update();
    return {};
  }
  if (model_host_->preview_window() == PreviewWindow::PictureOnly) {
    if (auto detached = model_host_->detach_preview(); !detached) return ov_core::err(detached.error().message);
  }
  return {};
}

// Reached when the window itself is closing, so unlike toggle_viewer() it does not remove it:
// returning true lets the close go on. False keeps the viewer open when the preview could not be
// handed back.
bool ApplicationWindows::viewer_may_close() {
  if (auto returned = return_to_main(); !returned) {
    detail::report("close viewer", returned.error());
    return false;
  }
  viewer_.reset();
  notify();
  return true;
}

void ApplicationWindows::close_all() {
  quit_state_ = 3;
  if (auto panel = std::exchange(panel_window_, std::nullopt)) remove_panel_window(*panel);
  // The host is shut down while the windows still exist, before the surfaces it may be drawing
  // into are taken away.
  model_host_->shutdown();
  if (auto viewer = std::exchange(viewer_, std::nullopt); viewer && viewer->live()) viewer->live()->remove();
  // The fields are emptied before any of these windows is removed, so whatever runs during a
  // removal finds no entry for them.
  std::optional<WindowRef> secondary[] = {std::exchange(setup_, std::nullopt), std::exchange(render_queue_, std::nullopt),
                                          std::exchange(workflow_guide_, std::nullopt),
                                          std::exchange(reference_guide_, std::nullopt)};
  for (const auto& field : secondary)
    if (ShellWindow* window = live(field)) window->remove();
  // The application quits right after: the main deck window is left to it.
  main_.reset();
  notify();
}

}  // namespace ov_views::shell
