// The rules behind the library's small controls: the tile menu's entries,
// the sidebar's tabs, and the width a drag of the resize groove stores.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ov_views::shell::library {

inline constexpr double kLibraryMinWidth = 200;
inline constexpr double kLibraryMaxWidth = 760;
inline constexpr double kLibraryDefaultWidth = 236;
inline constexpr std::size_t kMaxSessionLooks = 64;

struct TileMenuEntry {
  std::string label;
  std::string id;
  bool enabled = true;
  bool destructive = false;
  bool operator==(const TileMenuEntry&) const = default;
};

// `session_looks`: none when the session has no session-look list yet.
std::vector<TileMenuEntry> tile_menu_entries(bool user_look, bool can_edit_perform,
                                             std::optional<std::size_t> session_looks);

// "Delete the look “{name}”?"
std::string delete_question(const std::string& name);

struct SidebarTab {
  std::string label;
  std::optional<std::string> value;
  std::optional<std::string> accessible_label;
  std::string help;
  bool operator==(const SidebarTab&) const = default;
};

// The two tabs for a strip `strip_width` wide (the library less 28 px).
std::vector<SidebarTab> sidebar_tabs(double strip_width, std::size_t looks, std::size_t session_looks);

// The width a drag stores: the width at the press plus the travel, within
// the limits.
double dragged_width(double start_width, float start_x, float x);

}  // namespace ov_views::shell::library
