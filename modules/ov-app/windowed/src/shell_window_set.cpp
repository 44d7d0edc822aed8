#include "shell_window_set.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "ov_ui/update.h"
#include "ov_ui/window.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/deck.h"
#include "ov_views/shell/menus/menu_bar.h"
#include "ov_views/shell/model_host_adapter.h"
#include "ov_views/shell/stub_views.h"
#include "session_urls.h"

namespace ov_app {

namespace shell = ov_views::shell;

ShellWindowSet::ShellWindowSet(std::shared_ptr<ov_views::model_host::ModelHost> host)
    : host_(std::move(host)), menu_bars_(std::make_shared<shell::menus::MenuBars>()) {
  shell::Views views = shell::stubs::stub_views();
  views.deck = shell::Deck::factory(host_);
  views.refresh_menu_bar = shell::menu_bar_refresh(menu_bars_, host_);
  windows_ = shell::ApplicationWindows::create(shell::model_host_port(host_), std::move(views));
}

ShellWindowSet::~ShellWindowSet() = default;

void ShellWindowSet::install_actions() { shell::ApplicationWindows::install_actions(windows_); }

ov_core::Result<QWidget*, std::string> ShellWindowSet::open_main(const std::optional<std::array<float, 4>>& frame) {
  auto opened = windows_->open_main(windows_->main_frame(frame));
  if (!opened) return ov_core::err(opened.error());
  return static_cast<QWidget*>(*opened);
}

QWidget* ShellWindowSet::main_window() const { return windows_->main_window(); }

Status ShellWindowSet::open_setup(std::string_view page) {
  for (const auto candidate : {shell::SetupPage::Updates, shell::SetupPage::Output, shell::SetupPage::Osc,
                               shell::SetupPage::Midi, shell::SetupPage::Agents, shell::SetupPage::Appearance})
    if (shell::setup_page_key(candidate) == page) return windows_->open_setup(candidate);
  return {};
}

void ShellWindowSet::open_urls(const desktop::UrlBatch& urls) { open_session_urls(*host_, urls); }

void ShellWindowSet::reopen() {
  ov_ui::update([&] {
    if (shell::ShellWindow* main = windows_->main_window()) {
      main->showNormal();
      main->raise();
      main->activateWindow();
      return;
    }
    if (auto opened = open_main(std::nullopt); !opened)
      std::fprintf(stderr, "orvelune: window: %s\n", opened.error().c_str());
  });
}

ov_core::Result<shell::Deck*, std::string> ShellWindowSet::deck() const {
  shell::ShellWindow* main = windows_->main_window();
  shell::Deck* found = main != nullptr ? main->root_as<shell::Deck>() : nullptr;
  if (found == nullptr) return ov_core::err(std::string(ov_ui::kWindowNotFound));
  return found;
}

Status ShellWindowSet::activate_accessibility() {
  auto found = deck();
  if (!found) return ov_core::err(found.error());
  return (*found)->activate_accessibility();
}

ov_core::Result<nlohmann::ordered_json, std::string> ShellWindowSet::text_dump() {
  auto found = deck();
  if (!found) return ov_core::err(found.error());
  return (*found)->text_dump();
}

ov_core::Result<nlohmann::ordered_json, std::string> ShellWindowSet::accessibility_dump() {
  auto found = deck();
  if (!found) return ov_core::err(found.error());
  return (*found)->accessibility_dump();
}

}  // namespace ov_app
