// The nine menus of the menu bar as plain data, built from a MenuState: what
// each item says, which command it sends, and whether it is checked or
// disabled. Installing them into a window is menu_bar.h's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ov_ui/keys/action.h"
#include "ov_views/shell/menus/menu_state.h"

namespace ov_views::shell::menus {

// The system's editing role of an Edit item.
enum class EditRole : std::uint8_t { None, Undo, Redo, Cut, Copy, Paste, SelectAll };

struct MenuItem {
  enum class Kind : std::uint8_t { Command, Separator, Submenu, Services };
  Kind kind = Kind::Command;
  std::string label{};
  std::shared_ptr<const ov_ui::Action> command{};  // Command items
  EditRole role = EditRole::None;
  bool checked = false;
  bool disabled = false;
  std::vector<MenuItem> items{};  // Submenu items
};

struct Menu {
  std::string name;
  std::vector<MenuItem> items;
};

// The application menu, File, Edit, View, Looks, Perform, Playback, Window
// and Help.
std::vector<Menu> build(const MenuState& state);

// The label of a recent session's item: the path's last component when it
// is a name (invalid UTF-8 replaced), else empty.
std::string recent_session_label(std::string_view path);

}  // namespace ov_views::shell::menus
