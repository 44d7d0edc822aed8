#pragma once

namespace ov_ui {

// Installs, once, the application event filter that routes the key events of
// adopted windows and tracks their last input's modality.
void install_key_filter();

}  // namespace ov_ui
