// The detached panel window follows the model: it opens one deferred pass
// after the model shows the Modulation panel, at its remembered frame when
// that lies on a screen, and closes when the model stops showing it.
#include <QSize>
#include <utility>

#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/panel_window/panel_window.h"

namespace ov_views::shell {

using ov_prefs::Key;
using ov_prefs::PrefValue;

// The subscription and both deferred passes hold only a weak pointer, so none of them keeps this
// object alive, and a pass that runs after its end does nothing. The object must already be owned
// by a shared_ptr here: otherwise the weak pointer is empty and no pass ever syncs.
void ApplicationWindows::watch_panel_windows() {
  const std::weak_ptr<ApplicationWindows> weak = weak_from_this();
  panel_subscription_ = model_host_->subscribe([weak](const HostNotice& notice) {
    if (notice.kind != HostNotice::Kind::Changed || notice.bit != kLayoutChanged) return;
    ov_ui::defer([weak] {
      if (auto self = weak.lock()) self->sync_panel_window(true);
    });
  });
  // A first pass for a panel the model already shows before any notice arrives. It passes false,
  // so that window opens without taking the focus.
  ov_ui::defer([weak] {
    if (auto self = weak.lock()) self->sync_panel_window(false);
  });
}

std::shared_ptr<ModulationPanel> ApplicationWindows::showing_drawer() const {
  ShellWindow* main = main_window();
  const auto* deck = main != nullptr ? main->root_as<DeckView>() : nullptr;
  if (deck == nullptr) return nullptr;
  auto drawer = deck->modulation_drawer();
  if (!drawer || !model_host_->is_panel_showing("modulation")) return nullptr;
  return drawer;
}

// Brings the window in line with the model: a live window is kept while the drawer shows, a dead
// or unwanted one is dropped, and a missing one is opened. Repeated passes with nothing changed
// open no second window, but each still notifies.
void ApplicationWindows::sync_panel_window(bool activate) {
  const auto drawer = showing_drawer();
  // The field is emptied before the removal because remove() skips the close handler, which is
  // what clears it when the user closes the window.
  if (auto panel = std::exchange(panel_window_, std::nullopt)) {
    if (panel->live() != nullptr && drawer) {
      panel_window_ = std::move(panel);
    } else {
      remove_panel_window(*panel);
    }
  }
  if (!drawer || panel_window_) {
    notify();
    return;
  }
  panel_window_ = WindowRef(open_panel_window(panel_frame(), drawer, activate));
  notify();
}

Frame ApplicationWindows::panel_frame() const {
  if (const PrefValue* stored = model_host_->layout(Key::panelWindowFrames))
    if (const auto* entries = stored->get_if<ov_prefs::StringArray>())
      if (auto frame = panel_window::stored_frame(*entries, screens_())) return *frame;
  return centred(panel_window::kDefaultWidth, panel_window::kDefaultHeight, primary_display());
}

ShellWindow* ApplicationWindows::open_panel_window(const Frame& frame, const std::shared_ptr<ModulationPanel>& drawer,
                                                   bool activate) {
  WindowOptions options;
  options.frame = frame;
  options.title = "ORVELUNE Modulation";
  options.minimum_size = QSize(720, 300);
  options.floating = true;
  options.focus = activate && !quiet_launch();
  // An empty reference stands in when there is no main window, so the panel is built either way.
  const WindowRef deck = main_ ? *main_ : WindowRef();
  return ShellWindow::open(
      WindowKind::Panel, options,
      [&](ShellWindow& built) {
        // Runs while the window is still live, so its frame can be read and saved before it goes.
        // The host is captured by itself: the frame and the cleared list of open panels are stored
        // even when this object has ended.
        built.set_close_handler([weak = weak_from_this(), host = model_host_, window = QPointer<ShellWindow>(&built)] {
          if (auto self = weak.lock()) self->panel_window_.reset();
          if (window) panel_window::save_frame(*host, panel_window::frame_to_save(*window));
          panel_window::set_layout(*host, Key::openPanelWindows, PrefValue::of_string_array({}));
          return true;
        });
        // The bar of the other windows: its items reach the panel's own Close
        // and, through the panel's forwarding, the deck.
        if (views_.attach_menu_bar) views_.attach_menu_bar(built.menu_bar());
        built.set_root(new panel_window::PanelWindow(model_host_, drawer, deck, built));
      },
      main_window());
}

// Saves the frame here since remove() bypasses the close handler. For the same reason the stored
// list of open panels is left as it is.
void ApplicationWindows::remove_panel_window(const WindowRef& panel) {
  ShellWindow* window = panel.live();
  if (window == nullptr || window->root_as<panel_window::PanelWindow>() == nullptr) return;
  panel_window::save_frame(*model_host_, panel_window::frame_to_save(*window));
  window->remove();
}

}  // namespace ov_views::shell
