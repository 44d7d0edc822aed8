// The context menu's actions and key bindings (key context "OvContextMenu";
// shift-f10 everywhere). The menu and the views that offer one handle them.
#pragma once

#include <string_view>
#include <vector>

#include "ov_ui/keys/action.h"
#include "ov_ui/keys/key_router.h"

namespace ov_ui::menu {

// clang-format off
struct SelectNext : UnitAction<SelectNext> { static constexpr std::string_view kName = "ov_menu::SelectNext"; };
struct SelectPrevious : UnitAction<SelectPrevious> { static constexpr std::string_view kName = "ov_menu::SelectPrevious"; };
struct Confirm : UnitAction<Confirm> { static constexpr std::string_view kName = "ov_menu::Confirm"; };
struct Cancel : UnitAction<Cancel> { static constexpr std::string_view kName = "ov_menu::Cancel"; };
struct ShowContextMenu : UnitAction<ShowContextMenu> { static constexpr std::string_view kName = "ov_menu::ShowContextMenu"; };
// clang-format on

void register_actions(ActionRegistry& registry);
// The 6 bindings, in table order.
std::vector<BindingRow> key_bindings();

}  // namespace ov_ui::menu
