// The application's key table: 61 bindings of key strokes to commands, each
// global or under a key-context predicate, and the text form of a command's
// shortcut that menus, the shortcut sheet, the palette and the deck show.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ov_ui/keys/key_router.h"

namespace ov_views::shell::menus {

// The 61 bindings in table order, each built anew.
std::vector<ov_ui::BindingRow> key_bindings();

// Hands every binding to `router`. A binding the router refuses is a fault
// of the table: the program stops with "orvelune: key bindings: <why>".
void install_key_bindings(ov_ui::KeyRouter& router);

// The shortcut of `command`'s first binding ("Ctrl+K", "Ctrl+Shift+O",
// "Space", "Esc", "1"); none when it has no binding. Reads this thread's
// copy of the table, built on first use.
std::optional<std::string> shortcut_label(const ov_ui::Action& command);
// The same for a key stroke text of the table ("secondary-shift-o").
std::string keystroke_label(std::string_view keystroke);

}  // namespace ov_views::shell::menus
