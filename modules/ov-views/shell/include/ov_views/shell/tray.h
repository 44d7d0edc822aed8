// Whether the desktop shows tray icons. Menu-bar mode lives in the tray
// here: without one (GNOME without an extension has none) a closed deck
// would leave the program running with no way back but a second start, so
// there the mode is unavailable and closing the deck quits as without it.
#pragma once

#include <functional>

namespace ov_views::shell {

bool tray_available();
// Replaces the desktop's answer (tests); an empty function restores it.
void set_tray_probe(std::function<bool()> probe);

// Why the mode cannot be switched on, where it is offered.
inline constexpr const char* kNoTrayNote =
    "Unavailable: this desktop shows no tray icons, so a closed deck could not be opened again. Closing the deck "
    "quits.";

}  // namespace ov_views::shell
