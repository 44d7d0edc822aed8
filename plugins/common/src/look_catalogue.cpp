/*
 * Decides which looks a browser shows, in what order and under which categories, and keeps the
 * saved favorites and recent looks. visibleLooks filters the menu by category and then by search
 * words, and returns indices into that menu, so its result is valid only for the same menu.
 * effectiveCategory is meant to run first, because it widens an active search to the whole menu,
 * and keepSelection afterwards, to move the selection off a hidden entry. Favorites and recents
 * are tied to entries through the string made by lookKey.
 */
#include "orvelune/plugin/look_catalogue.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "orvelune/plugin/plugin_defaults.h"
#include "orvelune/presets.h"

namespace orvelune::plugin {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// tolower is undefined for negative values other than EOF, and char may be signed, hence the cast
// to unsigned char.
char folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool containsFolded(std::string_view text, std::string_view term) {
  return std::search(text.begin(), text.end(), term.begin(), term.end(),
                     [](char a, char b) { return folded(a) == folded(b); }) != text.end();
}

// The terms are views into search and must not outlive it. Runs of blanks produce no empty terms.
std::vector<std::string_view> termsOf(std::string_view search) {
  std::vector<std::string_view> terms;
  std::size_t i = 0;
  while (i < search.size()) {
    while (i < search.size() && isBlank(search[i])) ++i;
    const std::size_t start = i;
    while (i < search.size() && !isBlank(search[i])) ++i;
    if (i > start) terms.push_back(search.substr(start, i - start));
  }
  return terms;
}

}  // namespace

// Every word must occur somewhere in the text, in any order and in either letter case. A blank
// search has no words and so matches everything.
bool matchesTerms(std::string_view text, std::string_view search) {
  for (std::string_view term : termsOf(search)) {
    if (!containsFolded(text, term)) return false;
  }
  return true;
}

// Orders names as a reader would, comparing runs of digits by value: "Look 2" comes before "Look
// 10" because the run "2" is shorter than "10".
bool naturalLess(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool da = std::isdigit(static_cast<unsigned char>(a[i])), db = std::isdigit(static_cast<unsigned char>(b[j]));
    if (da && db) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
      // With leading zeros stripped, the longer run is the larger number, and runs of equal length
      // compare correctly as text. No conversion takes place, so long digit runs cannot overflow.
      // "07" and "7" count as equal here, and comparison goes on after them.
      std::string_view na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
      while (na.size() > 1 && na[0] == '0') na.remove_prefix(1);
      while (nb.size() > 1 && nb[0] == '0') nb.remove_prefix(1);
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      i = ei;
      j = ej;
      continue;
    }
    if (folded(a[i]) != folded(b[j])) return folded(a[i]) < folded(b[j]);
    ++i;
    ++j;
  }
  // One name has run out while everything before matched, so the one with less text left goes
  // first.
  if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
  return a < b;  // equal but for letter case: a fixed order all the same
}

// The prefix keeps a user look apart from a built-in look of the same name. These strings are what
// the saved lists hold, so changing the format would cut existing favorites and recents loose from
// their entries.
std::string lookKey(const LookEntry& entry) { return (entry.user ? "user:" : "built-in:") + entry.name; }

// The fixed categories come first in a set order; the menu's own follow, without duplicates and in
// natural order.
std::vector<std::string> lookCategories(const std::vector<LookEntry>& menu) {
  std::vector<std::string> own;
  for (const LookEntry& entry : menu) {
    if (std::find(own.begin(), own.end(), entry.category) == own.end()) own.push_back(entry.category);
  }
  std::stable_sort(own.begin(), own.end(), [](const std::string& a, const std::string& b) { return naturalLess(a, b); });
  std::vector<std::string> categories = {"Featured", "All", "Emulation", "Creative", "Favorites", "Recent"};
  categories.insert(categories.end(), own.begin(), own.end());
  return categories;
}

std::string effectiveCategory(const std::string& selected, const std::string& search) {
  // all_of is true for an empty string, so an empty search counts as blank too.
  const bool blank = std::all_of(search.begin(), search.end(), isBlank);
  if (!blank || selected.empty()) return "All";
  return selected;
}

std::vector<std::int32_t> visibleLooks(const std::vector<LookEntry>& menu, const std::string& category,
                                       const std::string& search, const std::set<std::string>& favorites,
                                       const std::vector<std::string>& recent) {
  const auto recentPosition = [&](const LookEntry& e) {
    // A look that isn't in the list gets recent.size(), which the "Recent" test below reads as
    // absent.
    return static_cast<std::size_t>(std::find(recent.begin(), recent.end(), lookKey(e)) - recent.begin());
  };
  std::vector<std::int32_t> visible;
  for (std::size_t i = 0; i < menu.size(); ++i) {
    const LookEntry& e = menu[i];
    bool belongs = false;
    if (category == "All") {
      belongs = true;
    } else if (category == "Featured") {
      // Zero means not featured; other values serve as the rank in the sort below.
      belongs = !e.user && presetInfo(e.name).featured != 0;
    } else if (category == "Emulation") {
      belongs = !e.user && emulationOrder(e.name) != 0;
    } else if (category == "Creative") {
      belongs = !e.user && emulationOrder(e.name) == 0 && e.name != "Clean Slate" && e.name != "Clean Scanlines";
    } else if (category == "Favorites") {
      belongs = favorites.count(lookKey(e)) != 0;
    } else if (category == "Recent") {
      belongs = recentPosition(e) < recent.size();
    } else {
      belongs = e.category == category;
    }
    // Search terms contain no blanks, so joining the fields with spaces stops a term from matching
    // across two of them.
    if (belongs && matchesTerms(e.name + " " + e.category + " " + e.summary, search)) {
      visible.push_back(static_cast<std::int32_t>(i));
    }
  }
  const auto entry = [&](std::int32_t i) -> const LookEntry& { return menu[static_cast<std::size_t>(i)]; };
  // The remaining categories keep menu order. The sorts are stable, so looks of equal rank keep it
  // as well.
  if (category == "Featured") {
    std::stable_sort(visible.begin(), visible.end(), [&](std::int32_t a, std::int32_t b) {
      return presetInfo(entry(a).name).featured < presetInfo(entry(b).name).featured;
    });
  } else if (category == "Emulation") {
    std::stable_sort(visible.begin(), visible.end(), [&](std::int32_t a, std::int32_t b) {
      return emulationOrder(entry(a).name) < emulationOrder(entry(b).name);
    });
  } else if (category == "Recent") {
    std::stable_sort(visible.begin(), visible.end(),
                     [&](std::int32_t a, std::int32_t b) { return recentPosition(entry(a)) < recentPosition(entry(b)); });
  }
  return visible;
}

std::int32_t keepSelection(std::int32_t selected, const std::vector<std::int32_t>& visible) {
  if (std::find(visible.begin(), visible.end(), selected) != visible.end()) return selected;
  // Falls back to the first visible look, or to -1 when nothing is visible.
  return visible.empty() ? -1 : visible.front();
}

std::set<std::string> savedFavorites() {
  const std::vector<std::string> keys = savedKeys(kFavoriteLooks);
  return {keys.begin(), keys.end()};
}

std::vector<std::string> savedRecentLooks() { return savedKeys(kRecentLooks); }

void toggleFavorite(const LookEntry& entry) {
  const std::string key = lookKey(entry);
  // The toggle is decided on the list handed to the callback, not on an earlier savedFavorites()
  // result that may be out of date.
  updateSavedKeys(kFavoriteLooks, [&](std::vector<std::string>& favorites) {
    const auto it = std::find(favorites.begin(), favorites.end(), key);
    if (it != favorites.end()) {
      favorites.erase(it);
    } else {
      favorites.push_back(key);
    }
  });
}

void recordAppliedLook(const LookEntry& entry) {
  // putFirst gets the limit so that the list stays bounded; the position in it is what
  // visibleLooks sorts "Recent" by.
  updateSavedKeys(kRecentLooks, [&](std::vector<std::string>& recent) { putFirst(recent, lookKey(entry), kRecentLookLimit); });
}

}  // namespace orvelune::plugin
