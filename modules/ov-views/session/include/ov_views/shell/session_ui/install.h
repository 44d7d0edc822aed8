// How the start-up and the deck reach this module: the quit flow and the
// Render Queue window for the shell's Views, and the deck's listeners of the
// session commands.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "ov_ui/update.h"

class QWidget;

namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell {
struct Views;
}

namespace ov_views::shell::session_ui {

// Fills `views.request_quit` and `views.render_queue`, and offers an earlier
// run's work on the first turn of the event loop after the launch.
void install_views(Views& views, const std::shared_ptr<model_host::ModelHost>& host);

// The deck's handler of dropped files.
std::function<void(const std::vector<std::filesystem::path>&)> drop_handler(
    const std::shared_ptr<model_host::ModelHost>& host);

// The session commands (New, Open, Open Recent, Save, Save As, Recover,
// Discard Recovery) answered on `deck`; keep the listeners as long as it.
std::vector<ov_ui::Subscription> bind_session_commands(QWidget* deck,
                                                       const std::shared_ptr<model_host::ModelHost>& host);

}  // namespace ov_views::shell::session_ui
