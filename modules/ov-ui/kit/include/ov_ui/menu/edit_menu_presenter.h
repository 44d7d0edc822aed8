// Shows the text editor's edit menu as a context menu at its anchor. The
// entry installs it once, after ov_ui::init; without it an editor keeps its
// menu's state but draws nothing.
#pragma once

namespace ov_ui::menu {

void install_edit_menu_presenter();

}  // namespace ov_ui::menu
