// Which named commands a deck answers, decided from the menu snapshot of its
// render, so that the menu bar's enabled items and the commands the deck
// takes are the same set.
#pragma once

#include <string_view>
#include <vector>

#include "ov_views/shell/menus/menu_state.h"

namespace ov_views::shell {

// In the order the listeners are attached. `has_palette`: the main deck.
std::vector<std::string_view> deck_command_names(const menus::MenuState& menu, bool has_palette);

}  // namespace ov_views::shell
