// The library's collections and use cases as the browse list offers them,
// and the texts the header and the looks area derive from the filter and the
// search.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ov_views::shell::library {

struct BrowseRow {
  std::string_view value;
  std::string_view title;
  std::string_view heading;  // empty unless the row opens a group
};

inline constexpr std::size_t kBrowseRowCount = 12;
extern const std::array<BrowseRow, kBrowseRowCount> kBrowseRows;

// The row the cursor starts on when the list opens: the filter's, else 0.
std::size_t browse_row_of(std::string_view filter);

// The cursor after a key; none: the key is not the list's. `enter` reports
// the row chosen (none past the rows).
struct BrowseKeyResult {
  std::size_t cursor = 0;
  std::optional<std::size_t> chosen;
};
std::optional<BrowseKeyResult> browse_key(std::size_t cursor, std::string_view key, bool modified);

// "All looks", "More…" for the two chips' collections, else the filter.
std::string browse_key_label(std::string_view filter);
// The chosen collection's display name: "My Looks" for "Saved".
std::string collection_name(std::string_view filter);
// "Searching all looks · clear search to return to {}".
std::string search_hint(std::string_view filter);
// The line shown when no section remains.
std::string empty_text(std::string_view filter, std::string_view search);

}  // namespace ov_views::shell::library
