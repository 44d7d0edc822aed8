// The application's window registry: it opens, tracks and closes every
// window (the main deck window, the picture-only window, Setup, the render
// queue, the two guides and the detached panel window), moves the engine
// preview between the deck windows, answers the application commands and
// keeps the menu bar and the panel window in step with the model. One per
// windowed run, made by the start-up and reached by views through a weak
// handle. UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_core/result.h"
#include "ov_ui/global.h"
#include "ov_ui/update.h"
#include "ov_views/shell/frames.h"
#include "ov_views/shell/model_host_port.h"
#include "ov_views/shell/shell_window.h"
#include "ov_views/shell/views.h"

namespace ov_views::shell::secondary_menus {
class DeckWindows;
}

namespace ov_views::shell {

using Status = ov_core::Result<void, std::string>;

// The screens' frames, the primary screen first.
using ScreenList = std::function<std::vector<Frame>()>;

// The main deck window opens at this size, centred on the primary display,
// unless the launch gives a frame.
inline constexpr float kMainWidth = 1280;
inline constexpr float kMainHeight = 800;

// Set, even to nothing, ORVELUNE_QA_NO_ACTIVATE keeps the start-up and every
// new window from taking the focus. Read afresh at each call.
bool quiet_launch();

class ApplicationWindows : public std::enable_shared_from_this<ApplicationWindows> {
 public:
  static std::shared_ptr<ApplicationWindows> create(std::shared_ptr<ModelHostPort> model_host, Views views,
                                                    ScreenList screens = {});
  ~ApplicationWindows();
  ApplicationWindows(const ApplicationWindows&) = delete;
  ApplicationWindows& operator=(const ApplicationWindows&) = delete;

  // ---- The deck windows ----

  // The launch's --window-frame, else 1280 × 800 centred on the primary
  // display.
  Frame main_frame(const std::optional<std::array<float, 4>>& launch_frame) const;
  // Opens a main deck window at `frame` (a second call opens a second one),
  // starts the panel window's watch and attaches the preview to it. A
  // failure to attach leaves the window open and registered.
  ov_core::Result<ShellWindow*, std::string> open_main(const Frame& frame);
  // Brings the main deck window forward; nothing without one.
  Status show_deck();
  // Opens the picture-only window on the main window's display and moves the
  // preview into it, or moves the preview back and closes it.
  Status toggle_viewer();
  // Moves the preview back to the main deck window (detaches it without
  // one); the picture-only window stays registered.
  Status return_to_main();
  // The quit flow's last step: closes every window but the main deck
  // window and shuts the model host down.
  void close_all();

  // ---- Secondary windows: one of each, reused while open ----

  // With a page, also shows that page.
  Status open_setup(std::optional<SetupPage> page);
  Status open_render_queue();
  Status open_workflow_guide();
  Status open_reference_guide();

  // ---- Commands and the menu bar ----

  // Registers the eleven application commands, the shut-down at quit and the
  // menu refresh; once, at start-up, before the main window opens.
  static void install_actions(const std::shared_ptr<ApplicationWindows>& windows);
  // Rebuilds the menu bar when its snapshot of the model changed.
  void refresh_menus();
  // The window-closing step of Close Window for `window`.
  void close_window(QWidget* window);

  // ---- The detached panel window ----

  // Follows the model's layout changes with sync_panel_window(); the first
  // pass is deferred to the end of the update.
  void watch_panel_windows();
  // Opens, keeps or closes the panel window as the model says; a window it
  // opens takes the focus only with `activate`.
  void sync_panel_window(bool activate);
  // Saves the panel window's frame and closes it.
  void remove_panel_window(const WindowRef& panel);

  // ---- State ----

  ModelHostPort& model_host() const { return *model_host_; }
  const std::shared_ptr<ModelHostPort>& model_host_handle() const { return model_host_; }
  // 0: no quit flow; 1 and 2: the quit flow runs; 3: the windows close.
  std::uint8_t quit_state() const { return quit_state_; }
  void set_quit_state(std::uint8_t state) { quit_state_ = state; }
  // The registered windows; null when none is registered or it is gone.
  ShellWindow* main_window() const { return live(main_); }
  ShellWindow* viewer_window() const { return live(viewer_); }
  ShellWindow* setup_window() const { return live(setup_); }
  ShellWindow* render_queue_window() const { return live(render_queue_); }
  ShellWindow* workflow_guide_window() const { return live(workflow_guide_); }
  ShellWindow* reference_guide_window() const { return live(reference_guide_); }
  ShellWindow* panel_window() const { return live(panel_window_); }
  // Whether a handle is registered for the main deck window, even one whose
  // window is gone.
  bool has_main() const { return main_.has_value(); }
  // `window`, or the window it lies in, is the Setup, render-queue or a
  // guide window.
  bool is_secondary_window(const QWidget* window) const;

  // `changed` runs after the registry changed (a window opened, closed or
  // switched).
  ov_ui::Subscription observe(std::function<void()> changed) { return changed_.subscribe(std::move(changed)); }

  // The registry as the secondary windows' forwarding of deck commands reads
  // it; it holds the registry weakly.
  std::shared_ptr<secondary_menus::DeckWindows> deck_windows();

 private:
  using Field = std::optional<WindowRef> ApplicationWindows::*;
  struct Secondary;
  static const Secondary* secondary_kinds();

  ApplicationWindows(std::shared_ptr<ModelHostPort> model_host, Views views, ScreenList screens);

  static ShellWindow* live(const std::optional<WindowRef>& field) { return field ? field->live() : nullptr; }
  void notify() { changed_.send(); }
  std::optional<Frame> primary_display() const;
  std::optional<Frame> display_of(const ShellWindow& window) const;
  DeckView* make_deck(bool picture_only, ShellWindow& window);
  bool main_may_close();
  bool viewer_may_close();
  Status open_secondary(const Secondary& kind, std::optional<SetupPage> page);
  std::shared_ptr<ModulationPanel> showing_drawer() const;
  ShellWindow* open_panel_window(const Frame& frame, const std::shared_ptr<ModulationPanel>& drawer, bool activate);
  Frame panel_frame() const;

  std::shared_ptr<ModelHostPort> model_host_;
  Views views_;
  ScreenList screens_;
  ov_ui::Subscription menu_subscription_;
  ov_ui::Subscription panel_subscription_;
  std::optional<WindowRef> main_;
  std::optional<WindowRef> viewer_;
  std::optional<WindowRef> setup_;
  std::optional<WindowRef> render_queue_;
  std::optional<WindowRef> workflow_guide_;
  std::optional<WindowRef> reference_guide_;
  std::optional<WindowRef> panel_window_;
  std::uint8_t quit_state_ = 0;
  ov_ui::EventEmitter<> changed_;
  std::shared_ptr<secondary_menus::DeckWindows> deck_windows_;
};

// The registry as views find it without holding it: a weak handle, set by
// each construction of a deck view.
using ApplicationWindowsGlobal = ov_ui::Global<std::weak_ptr<ApplicationWindows>>;
ApplicationWindowsGlobal& application_windows_global();
// The registry when a deck has been built and it still exists.
std::shared_ptr<ApplicationWindows> current_application_windows();

}  // namespace ov_views::shell
