/*
 * Works out the tile menu, the sidebar tabs and the stored width from plain arguments, keeping no
 * state, so each result can be recomputed whenever an input changes.
 */
#include "ov_views/shell/library/chrome_rules.h"

#include <algorithm>

namespace ov_views::shell::library {

std::vector<TileMenuEntry> tile_menu_entries(bool user_look, bool can_edit_perform,
                                             std::optional<std::size_t> session_looks) {
  // No list yet counts as room; with a limit of 64, 63 looks still leave room and 64 do not.
  const bool room = !session_looks || *session_looks < kMaxSessionLooks;
  std::vector<TileMenuEntry> out{{"Add to Session Looks", "library/add-to-session", can_edit_perform && room, false}};
  if (user_look) {
    out.push_back({"Rename…", "library/rename-look", can_edit_perform, false});
    out.push_back({"Duplicate", "library/duplicate-look", can_edit_perform, false});
    out.push_back({"Delete Look", "library/delete-look", can_edit_perform, true});
  }
  return out;
}

std::string delete_question(const std::string& name) { return "Delete the look “" + name + "”?"; }

std::vector<SidebarTab> sidebar_tabs(double strip_width, std::size_t looks, std::size_t session_looks) {
  // With 28 px taken off, a library 258 wide gives 230 and is wide; 257 is not.
  const bool wide = strip_width >= 230;
  SidebarTab library{"Library", std::nullopt, std::nullopt,
                     "Every look. Click to use one; right-click to add it to Session Looks."};
  if (wide) library.value = std::to_string(looks);
  SidebarTab session{wide ? "Session Looks" : "Session", std::nullopt, "Session looks",
                     "Session looks for this show: keys 1–9, the sequence and the recorded set."};
  // A narrow strip drops the library count altogether and shows the session count only when it is
  // not zero.
  if (wide || session_looks != 0) session.value = std::to_string(session_looks);
  return {library, session};
}

double dragged_width(double start_width, float start_x, float x) {
  return std::clamp(start_width + double(x - start_x), kLibraryMinWidth, kLibraryMaxWidth);
}

}  // namespace ov_views::shell::library
