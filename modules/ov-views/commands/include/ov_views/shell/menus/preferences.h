// The deck's interface mode and its looks library, switched through the
// model host. Both do nothing while a modal dialog is up.
#pragma once

#include <string_view>

namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::menus {

// Stores `mode` as uiMode: "simple", or the full mode's word.
void set_ui_mode(model_host::ModelHost& host, std::string_view mode);
// Shows the looks library when it is hidden (absent counts as hidden), and
// hides it when it shows.
void toggle_library(model_host::ModelHost& host);

}  // namespace ov_views::shell::menus
