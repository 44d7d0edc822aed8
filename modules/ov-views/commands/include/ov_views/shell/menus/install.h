// The start-up step of the menus: the platform commands' listeners and the
// key table. Run once on the UI thread after ov_ui::init and before the
// model host exists; the window manager registers its own listeners later,
// and its Quit (the quit flow) then runs before the plain quit here.
#pragma once

#include <functional>

namespace ov_ui {
class KeyRouter;
}

namespace ov_views::shell::menus {

// Registers application-wide bubble listeners for Quit (quits at once), Hide
// (minimises the application's windows), HideOthers and ShowAll (nothing to
// do on Linux), Minimize and Zoom (the active window, minimised or
// maximised and back), BringAllToFront (raises the application's windows)
// and OpenAcknowledgements (`open_acknowledgements`), then binds the key
// table. The listeners last as long as the router.
void install_menus(ov_ui::KeyRouter& router, std::function<void()> open_acknowledgements);

}  // namespace ov_views::shell::menus
