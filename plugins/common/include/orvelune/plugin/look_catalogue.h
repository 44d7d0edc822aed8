// Which looks the look browser shows, in which order: categories, search,
// favourites and recently applied looks over the full look menu.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "orvelune/plugin/look_menus.h"

namespace orvelune::plugin {

inline constexpr std::size_t kRecentLookLimit = 24;

// "built-in:<name>" or "user:<name>".
std::string lookKey(const LookEntry& entry);

// "Featured", "All", "Emulation", "Creative", "Favorites", "Recent", then the
// menu's own categories once each, in natural order.
std::vector<std::string> lookCategories(const std::vector<LookEntry>& menu);

// A search of anything but blanks covers every look.
std::string effectiveCategory(const std::string& selected, const std::string& search);

// Menu indices of the looks shown, in display order.
std::vector<std::int32_t> visibleLooks(const std::vector<LookEntry>& menu, const std::string& category,
                                       const std::string& search, const std::set<std::string>& favorites,
                                       const std::vector<std::string>& recent);

// The selected look stays when it is shown, else the first shown; −1 for none.
std::int32_t keepSelection(std::int32_t selected, const std::vector<std::int32_t>& visible);

// The stored lists: favourites toggled, an applied look put first.
std::set<std::string> savedFavorites();
std::vector<std::string> savedRecentLooks();
void toggleFavorite(const LookEntry& entry);
void recordAppliedLook(const LookEntry& entry);

// Every term of `search` (split at blanks) occurs in `text`, letter case
// aside; no terms match everything.
bool matchesTerms(std::string_view text, std::string_view search);

// Case-insensitive order in which runs of digits compare by value.
bool naturalLess(std::string_view a, std::string_view b);

}  // namespace orvelune::plugin
