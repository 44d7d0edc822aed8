/*
 * Holds the fixed table of browse rows and answers from it which row a filter stands on and where
 * a key moves the cursor. The row index is the shared currency: the start row, the moved cursor
 * and the chosen row all point into the same table. The text helpers work from the filter and
 * search strings alone.
 */
#include "ov_views/shell/library/browse.h"

#include <algorithm>

namespace ov_views::shell::library {

// Row order is display order. "Featured" and "Saved" are valid filters without a row here, so the
// cursor starts on row 0 for them.
const std::array<BrowseRow, kBrowseRowCount> kBrowseRows = {{
    {"All", "All looks", "COLLECTIONS"},
    {"Emulation", "Emulation", ""},
    {"Creative", "Creative", ""},
    {"Favourites", "Favourites", ""},
    {"Home Video", "Home Video", "USE CASE"},
    {"Music Video", "Music Video", ""},
    {"Found Footage", "Found Footage", ""},
    {"Retro Gaming", "Retro Gaming", ""},
    {"Broadcast", "Broadcast", ""},
    {"Screen Insert", "Screen Insert", ""},
    {"Experimental", "Experimental", ""},
    {"Reference", "Reference", ""},
}};

std::size_t browse_row_of(std::string_view filter) {
  const auto found =
      std::find_if(kBrowseRows.begin(), kBrowseRows.end(), [&](const BrowseRow& row) { return row.value == filter; });
  return found == kBrowseRows.end() ? 0 : std::size_t(found - kBrowseRows.begin());
}

std::optional<BrowseKeyResult> browse_key(std::size_t cursor, std::string_view key, bool modified) {
  if (modified) return std::nullopt;
  if (key == "up") return BrowseKeyResult{cursor == 0 ? 0 : cursor - 1, std::nullopt};
  // Stops at the last row instead of wrapping: from 11, 12 is cut back to 11.
  if (key == "down") return BrowseKeyResult{std::min(cursor + 1, kBrowseRowCount - 1), std::nullopt};
  if (key == "enter") {
    BrowseKeyResult result{cursor, std::nullopt};
    // A cursor past the table still consumes Enter but chooses nothing, so a chosen index can be
    // used on the table directly.
    if (cursor < kBrowseRowCount) result.chosen = cursor;
    return result;
  }
  return std::nullopt;
}

std::string browse_key_label(std::string_view filter) {
  if (filter == "All") return "All looks";
  if (filter == "Featured" || filter == "Saved") return "More…";
  return std::string(filter);
}

std::string collection_name(std::string_view filter) {
  return filter == "Saved" ? std::string("My Looks") : std::string(filter);
}

std::string search_hint(std::string_view filter) {
  return "Searching all looks · clear search to return to " + collection_name(filter);
}

std::string empty_text(std::string_view filter, std::string_view search) {
  // A search takes precedence over the filter's own text and is quoted as typed, spaces included.
  if (!search.empty()) return "Nothing matches “" + std::string(search) + "”.";
  if (filter == "Saved") return "No library looks yet. Tune a look, then Save to Library (Ctrl+Shift+S) to keep it in My Looks.";
  if (filter == "Favourites") return "No favourites yet. Star a look to pin it here.";
  return "No looks here yet.";
}

}  // namespace ov_views::shell::library
