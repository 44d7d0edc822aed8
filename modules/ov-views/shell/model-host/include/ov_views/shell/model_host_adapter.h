// The model host as the application shell sees it.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "ov_views/shell/model_host_port.h"

namespace ov_views::model_host {
class ModelHost;
}
namespace ov_views::shell::menus {
class MenuBars;
}

namespace ov_views::shell {

// The shell's port on `host`, holding it. The finish the windows are drawn
// in comes from `finish` when given (the application's appearance settings,
// which know a finish forced for the run), else from the stored preference.
std::shared_ptr<ModelHostPort> model_host_port(std::shared_ptr<model_host::ModelHost> host,
                                               std::function<ov_ui::deck::Finish()> finish = {});

// The menu refresh of the windowed application (Views::refresh_menu_bar):
// the menu snapshot of `host`'s model, built into `bars` when it changed.
// This build has no update controller.
std::function<void(bool palette_open, bool viewer_open, std::optional<bool> library_on_screen)> menu_bar_refresh(
    std::shared_ptr<menus::MenuBars> bars, std::shared_ptr<model_host::ModelHost> host);

}  // namespace ov_views::shell
