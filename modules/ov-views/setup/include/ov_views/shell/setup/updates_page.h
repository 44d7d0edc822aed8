// The Updates page: the application's version and what the updater can do
// in this build, and one box per editor plug-in kind whose hosts run here,
// with its state and the keys that install, update or remove it; the other
// kinds are named once under them. Everything shown is read from the
// updater and installer globals at each draw.
#pragma once

#include <string>
#include <vector>

#include "ov_ui/update.h"
#include "ov_views/shell/setup/plugins.h"
#include "ov_views/shell/setup/setup_window.h"

namespace ov_views::shell::setup::kit {
class Stack;
}
namespace ov_views::shell::setup::updater {
struct Updater;
}

namespace ov_views::shell::setup::pages {

std::string plugin_status(const plugins::PluginStatus& status);
// "version 1.4.0 · build 140", under the application's name.
std::string version_line(const updater::Updater& updater);

class UpdatesPage final : public PageView {
 public:
  explicit UpdatesPage(ModelHost& host, QWidget* parent = nullptr);
  ~UpdatesPage() override;

  void render() override;
  void plugin_box(kit::Stack& column, bool dark, plugins::PluginKind kind);

 private:
  void application_box(kit::Stack& column, bool dark);
  // The key press sound, unless a modal dialog is up.
  void press_feedback();

  ModelHost& host_;
  kit::Stack* column_;
  std::vector<ov_ui::Subscription> subscriptions_;
  ov_ui::RenderRequest render_;
};

}  // namespace ov_views::shell::setup::pages
