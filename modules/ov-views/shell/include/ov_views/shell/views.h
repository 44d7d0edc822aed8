// The views the shell puts into its windows, as far as the shell reads them,
// and the constructors it is given for them. The start-up hands the shell one
// Views record; until a view's own module exists a stub stands in for it.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ov_core/result.h"
#include "ov_ui/update.h"

class QMenuBar;

namespace ov_views::shell {

class ApplicationWindows;
class ShellWindow;

// The pages of the Setup window.
enum class SetupPage : std::uint8_t { Updates, Output, Osc, Midi, Agents, Appearance };
std::string_view setup_page_key(SetupPage page);

// What the detached panel window shows of the deck's modulation drawer. The
// deck and the panel window hold the same drawer.
class ModulationPanel {
 public:
  virtual ~ModulationPanel() = default;
  // The panel's title bar ("MODULATION" and the guide key), tracking
  // `bar_focus`; the content (rows and tray); the pickers and popovers, when
  // there are any. Asked in this order in every render of the panel window,
  // which places the widgets they return and, when it goes, hands them back
  // without a parent: the drawer owns them.
  virtual QWidget* panel_bar(QWidget* bar_focus) = 0;
  virtual QWidget* panel_content() = 0;
  virtual QWidget* panel_overlay(QWidget* window) = 0;
  // Ends a gesture on the song timeline, releasing the song scrub when the
  // drawer holds it.
  virtual void release_song_drag() = 0;
  // `changed` runs after each change of the drawer.
  virtual ov_ui::Subscription observe(std::function<void()> changed) = 0;
};

// The deck view of the main deck window and of the picture-only window.
class DeckView : public QWidget {
 public:
  using QWidget::QWidget;
  virtual bool command_palette_open() const = 0;
  // Whether the library is on screen; unknown for a deck without one.
  virtual std::optional<bool> shows_library() const { return std::nullopt; }
  // The main deck's drawer; none in picture-only mode.
  virtual std::shared_ptr<ModulationPanel> modulation_drawer() const = 0;
  // The element that tracks the deck view's focus handle: where commands
  // forwarded from other windows are given.
  virtual QWidget* focus_element() = 0;
  // A sheet (the shortcut sheet, the export review) is shown.
  virtual bool presents_sheet() const = 0;
  // `changed` runs after each render of the deck.
  virtual ov_ui::Subscription observe(std::function<void()> changed) = 0;
};

class SetupView : public QWidget {
 public:
  using QWidget::QWidget;
  virtual void set_page(SetupPage page) = 0;
  virtual SetupPage page() const = 0;
};

struct Views {
  // Each constructor makes the window's root view; the shell makes it fill
  // the window.
  std::function<DeckView*(bool picture_only, const std::shared_ptr<ApplicationWindows>& windows, ShellWindow& window)>
      deck;
  // The page: the one asked for, else Output.
  std::function<SetupView*(SetupPage page, ShellWindow& window)> setup;
  std::function<QWidget*(ShellWindow& window)> render_queue;
  std::function<QWidget*(ShellWindow& window)> workflow_guide;
  std::function<QWidget*(ShellWindow& window)> reference_guide;

  // Makes a new window the borderless picture-only window.
  std::function<ov_core::Result<void, std::string>(ShellWindow& window)> configure_viewer;
  // The quit flow: it returns at once while quit_state() is not 0; its last
  // step runs close_all() and quits.
  std::function<void(const std::shared_ptr<ApplicationWindows>& windows)> request_quit;
  // Brings the application forward and shows the about panel.
  std::function<void()> show_about_panel;
  // Asks the update controller to check now; nothing without one.
  std::function<void()> check_for_updates;
  // Takes the menu snapshot and rebuilds the menu bar when it changed.
  std::function<void(bool palette_open, bool viewer_open, std::optional<bool> library_on_screen)> refresh_menu_bar;
  // Keeps the menu bar of a new main deck or secondary window filled and
  // current; without it those windows show none.
  std::function<void(QMenuBar* bar)> attach_menu_bar;
};

}  // namespace ov_views::shell
