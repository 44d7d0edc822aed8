// What the start-up asks of the application's windows: their actions, the
// main deck window, a Setup page, the documents handed to the application,
// a re-open, and the main window's interface dumps.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "ov_app/desktop/opened_urls.h"
#include "ov_core/result.h"

class QWidget;

namespace ov_app {

using Status = ov_core::Result<void, std::string>;

// The Setup window's pages by their keys: "updates", "output", "agents",
// "appearance", "midi", "osc"; none for any other text.
std::optional<std::string_view> setup_page_key(std::string_view key);

class WindowSet {
 public:
  virtual ~WindowSet() = default;

  // The application's commands (MIDI learn's toggle among them) and the
  // quit handling; once, before the first window.
  virtual void install_actions() = 0;
  // The menu-bar mode that keeps exports running without the deck window.
  virtual void install_background() = 0;
  // Opens the main deck window at `frame` (x, y, width, height in points,
  // top-left origin), else 1280 × 800 centred on the main display.
  virtual ov_core::Result<QWidget*, std::string> open_main(const std::optional<std::array<float, 4>>& frame) = 0;
  // The main deck window while it exists.
  virtual QWidget* main_window() const = 0;
  // `page` is one of setup_page_key's keys.
  virtual Status open_setup(std::string_view page) = 0;
  // Session files open as sessions, the application's URLs as Setup pages.
  virtual void open_urls(const desktop::UrlBatch& urls) = 0;
  // Shows the deck window again, opening a new one when it is gone.
  virtual void reopen() = 0;

  // In the main window: the accessibility tree exists from now on.
  virtual Status activate_accessibility() = 0;
  // The main window's accessible texts with their frames.
  virtual ov_core::Result<nlohmann::ordered_json, std::string> text_dump() = 0;
  // The main window's accessibility tree.
  virtual ov_core::Result<nlohmann::ordered_json, std::string> accessibility_dump() = 0;

  // Deletes every window the set opened, at the end of the run: the views
  // and what they hold go before the model host and the engine.
  virtual void close_windows() {}
};

}  // namespace ov_app
