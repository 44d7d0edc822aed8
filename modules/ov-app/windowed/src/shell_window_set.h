// The application's windows as the start-up asks for them: the shell's
// window registry with the deck in the main window, stand-ins for the views
// still to come, the menu bar's snapshot refreshed as the deck asks, and the
// session flows (commands, quit, documents, menu-bar mode).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ov_app/windowed/window_set.h"

namespace ov_views::model_host {
class ModelHost;
}
namespace ov_views::shell {
class ApplicationWindows;
class Deck;
namespace menus {
class MenuBars;
}
}  // namespace ov_views::shell

namespace ov_app {

// The finish the windows are drawn in: the launch's (`--finish`), else the
// stored one, with the desktop's colour scheme followed for the run.
void install_appearance(ov_views::model_host::ModelHost& host, const std::optional<std::string>& finish);

class ShellWindowSet final : public WindowSet {
 public:
  explicit ShellWindowSet(std::shared_ptr<ov_views::model_host::ModelHost> host);
  ~ShellWindowSet() override;

  void install_actions() override;
  void install_background() override;
  ov_core::Result<QWidget*, std::string> open_main(const std::optional<std::array<float, 4>>& frame) override;
  QWidget* main_window() const override;
  Status open_setup(std::string_view page) override;
  void open_urls(const desktop::UrlBatch& urls) override;
  void reopen() override;
  Status activate_accessibility() override;
  ov_core::Result<nlohmann::ordered_json, std::string> text_dump() override;
  ov_core::Result<nlohmann::ordered_json, std::string> accessibility_dump() override;
  void close_windows() override;

 private:
  ov_core::Result<ov_views::shell::Deck*, std::string> deck() const;

  std::shared_ptr<ov_views::model_host::ModelHost> host_;
  std::shared_ptr<ov_views::shell::menus::MenuBars> menu_bars_;
  std::shared_ptr<ov_views::shell::ApplicationWindows> windows_;
  std::shared_ptr<void> background_;
};

}  // namespace ov_app
