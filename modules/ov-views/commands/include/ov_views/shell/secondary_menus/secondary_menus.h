// Deck commands given while a secondary window (Setup, render queue, the two
// guides) is in front. Those windows hold no deck listeners of their own, so
// each keeps a SecondaryMenuBinding: every draw wraps the window's content in
// a root element ("secondary-menu-root") with one forwarding handler for each
// deck command the deck window takes at that moment, and a handler sends a
// copy of its command to the deck window. A command the deck cannot take has
// no handler and is unavailable in the window.
#pragma once

#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ov_core/result.h"
#include "ov_ui/update.h"
#include "ov_ui/window.h"
#include "ov_views/shell/secondary_menus/deck_window.h"

namespace ov_views::shell::secondary_menus {

// The window the engine preview is attached to.
enum class PreviewTarget : std::uint8_t { Main = 0, Viewer = 1, None = 2 };

// What forwarding reads of the application windows and their model host; the
// shell's window manager provides it. UI thread only.
class DeckWindows {
 public:
  virtual ~DeckWindows() = default;

  // The model host records a modal dialog (export review, save look, rename).
  virtual bool modal() const = 0;
  virtual PreviewTarget preview_target() const = 0;
  // Empty handles when the window is not open.
  virtual ov_ui::WindowHandle<> main_window() const = 0;
  virtual ov_ui::WindowHandle<> viewer_window() const = 0;
  // `window`, or the window it lies in, is recorded as the Setup,
  // render-queue, workflow-guide or reference-guide window.
  virtual bool is_secondary_window(const QWidget* window) const = 0;
  // The deck view of `window`; fails when the window is gone or its root
  // view is not a deck.
  virtual ov_core::Result<DeckView, std::string> deck(const ov_ui::WindowHandle<>& window) const = 0;
  // `changed` runs whenever a window opens, closes or switches.
  virtual ov_ui::Subscription observe(std::function<void()> changed) = 0;
  // `changed` runs whenever the deck view of `window` changes; fails as deck().
  virtual ov_core::Result<ov_ui::Subscription, std::string> observe_deck(const ov_ui::WindowHandle<>& window,
                                                                         std::function<void()> changed) = 0;
};

// The deck window deck commands go to: by the preview's window (no falling
// back from one to the other), none while a modal is up, while the deck shows
// a sheet, or when the windows are gone. Reads only.
std::optional<ov_ui::WindowHandle<>> source(const std::weak_ptr<DeckWindows>& windows);

// The 56 forwarded command names, in the order their handlers are attached:
// every deck command but ToggleFullscreen, CloseViewer, ToggleMidiLearn and
// ShowKeyboardShortcutsFromKey, and the text editor's Undo and Redo.
std::span<const std::string_view> forwarded_commands();

class SecondaryMenuBinding {
 public:
  using Subscribe = std::function<ov_ui::Subscription(std::function<void()>)>;

  // Made by the secondary window's constructor. `name` is what a screen
  // reader hears of the root, which holds the window's keyboard until Tab
  // moves it on ("Setup"). `redraw` asks its view to draw again;
  // `model_events` subscribes to every event of the model host; `windows` is
  // the window manager, when one is registered. The binding becomes ready at
  // the end of the current update, and redraws then. The root also walks the
  // window's stops with Tab and Shift-Tab, and pages the window's scrolled
  // panel with Page Up, Page Down, Home and End.
  SecondaryMenuBinding(QWidget* window, std::string_view name, std::function<void()> redraw,
                       const Subscribe& model_events, std::weak_ptr<DeckWindows> windows);
  ~SecondaryMenuBinding();
  SecondaryMenuBinding(const SecondaryMenuBinding&) = delete;
  SecondaryMenuBinding& operator=(const SecondaryMenuBinding&) = delete;

  // The last step of the window's draw: makes `content` the root's only
  // child and attaches this draw's handlers; returns the root.
  QWidget* bind(QWidget* content);
  QWidget* root() const { return root_; }

 private:
  struct DeckRecord {
    ov_ui::WindowHandle<> window;
    ov_ui::Subscription observation;
  };

  void update_deck(const std::optional<ov_ui::WindowHandle<>>& found);

  QPointer<QWidget> window_;
  QPointer<QWidget> root_;
  std::shared_ptr<std::function<void()>> redraw_;
  std::shared_ptr<bool> ready_;
  std::weak_ptr<DeckWindows> windows_;
  std::vector<ov_ui::Subscription> subscriptions_;
  std::optional<DeckRecord> deck_;
  std::vector<ov_ui::Subscription> handlers_;
  std::vector<ov_ui::Subscription> keys_;
};

}  // namespace ov_views::shell::secondary_menus
