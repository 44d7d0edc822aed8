/*
 * Checks the browse list, the tile menu, the sidebar tabs, the resize width and the exploration
 * seeds as plain functions, without a window or a model. Most tests sit right on a limit, one
 * value to each side of it, so a shifted comparison shows up at once.
 */
#include <gtest/gtest.h>

#include "ov_views/shell/library/browse.h"
#include "ov_views/shell/library/chrome_rules.h"
#include "ov_views/shell/library/thumbnail_batch.h"

namespace ov_views::shell::library {
namespace {

TEST(Browse, RowsAndTheCursorsStart) {
  EXPECT_EQ(kBrowseRows[0].title, "All looks");
  EXPECT_EQ(kBrowseRows[4].heading, "USE CASE");
  // "Featured" and "Saved" have no row and fall back to 0. So does "retro gaming", because the
  // match is case-sensitive.
  for (const auto& [filter, row] : std::vector<std::pair<std::string, std::size_t>>{
           {"All", 0}, {"Favourites", 3}, {"Home Video", 4}, {"Retro Gaming", 7}, {"Reference", 11},
           {"Featured", 0}, {"Saved", 0}, {"retro gaming", 0}})
    EXPECT_EQ(browse_row_of(filter), row) << filter;
}

TEST(Browse, KeysMoveWithinTheRowsAndChoose) {
  // One key press: an empty `cursor_after` means the list must leave the key to others, while an
  // empty `chosen` only means that no row was picked.
  struct Case {
    std::size_t cursor;
    const char* key;
    bool modified;
    std::optional<std::size_t> cursor_after;  // none: passed on
    std::optional<std::size_t> chosen;
  };
  // Covers both ends, where the cursor stays put, and cursor 12, one past the last row, where
  // Enter is taken but chooses nothing.
  const Case cases[] = {
      {0, "up", false, 0, std::nullopt},   {11, "down", false, 11, std::nullopt},
      {4, "down", false, 5, std::nullopt}, {4, "up", false, 3, std::nullopt},
      {7, "enter", false, 7, 7},           {12, "enter", false, 12, std::nullopt},
      {4, "down", true, std::nullopt, std::nullopt},  {4, "left", false, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto result = browse_key(c.cursor, c.key, c.modified);
    ASSERT_EQ(result.has_value(), c.cursor_after.has_value()) << c.key << c.cursor;
    if (!result) continue;
    EXPECT_EQ(result->cursor, *c.cursor_after);
    EXPECT_EQ(result->chosen, c.chosen);
  }
}

TEST(Browse, TextsFollowTheFilterAndSearch) {
  EXPECT_EQ(browse_key_label("All"), "All looks");
  EXPECT_EQ(browse_key_label("Featured"), "More…");
  EXPECT_EQ(browse_key_label("Saved"), "More…");
  EXPECT_EQ(browse_key_label("Home Video"), "Home Video");
  EXPECT_EQ(search_hint("Saved"), "Searching all looks · clear search to return to My Looks");
  EXPECT_EQ(search_hint("All"), "Searching all looks · clear search to return to All");
  EXPECT_EQ(empty_text("Saved", "   "), "Nothing matches “   ”.");
  EXPECT_EQ(empty_text("Favourites", ""), "No favourites yet. Star a look to pin it here.");
  EXPECT_EQ(empty_text("Reference", ""), "No looks here yet.");
}

TEST(TileMenu, EntriesFollowTheLookAndThePerformance) {
  // Flattens the menu into one string so that order, state and count are compared together: "+" is
  // enabled, "-" disabled, and "!" marks a destructive entry.
  const auto labels = [](const std::vector<TileMenuEntry>& entries) {
    std::string out;
    for (const auto& e : entries) out += e.label + (e.enabled ? "+" : "-") + (e.destructive ? "!" : "") + ";";
    return out;
  };
  EXPECT_EQ(labels(tile_menu_entries(false, true, std::nullopt)), "Add to Session Looks+;");
  EXPECT_EQ(labels(tile_menu_entries(true, true, 63)), "Add to Session Looks+;Rename…+;Duplicate+;Delete Look+!;");
  // At 64 session looks only adding is disabled; the entries for the user's own look do not depend
  // on the count.
  EXPECT_EQ(labels(tile_menu_entries(true, true, 64)), "Add to Session Looks-;Rename…+;Duplicate+;Delete Look+!;");
  EXPECT_EQ(labels(tile_menu_entries(true, false, 0)), "Add to Session Looks-;Rename…-;Duplicate-;Delete Look-!;");
  EXPECT_EQ(delete_question("Night"), "Delete the look “Night”?");
}

TEST(SidebarTabs, NarrowStripsShortenTheLabels) {
  struct Case {
    double library_width;
    std::size_t session_looks;
    std::vector<std::optional<std::string>> values;
    std::string second;
  };
  // The strip is 28 px narrower than the library, so 257 gives 229, just below the wide limit, and
  // 258 gives 230, exactly on it.
  const Case cases[] = {
      {257, 0, {std::nullopt, std::nullopt}, "Session"},
      {257, 3, {std::nullopt, "3"}, "Session"},
      {258, 0, {"123", "0"}, "Session Looks"},
  };
  for (const Case& c : cases) {
    const auto tabs = sidebar_tabs(c.library_width - 28, 123, c.session_looks);
    EXPECT_EQ(tabs[0].label, "Library");
    EXPECT_EQ(tabs[0].value, c.values[0]) << c.library_width;
    EXPECT_EQ(tabs[1].value, c.values[1]) << c.library_width;
    EXPECT_EQ(tabs[1].label, c.second);
  }
}

TEST(Groove, StoresTheTravelWithinTheLimits) {
  EXPECT_EQ(dragged_width(236, 100, 150), 286);
  // 236 - 600 is far below the minimum and stops at 200; the next line overshoots in the other
  // direction and stops at 760.
  EXPECT_EQ(dragged_width(236, 100, -500), 200);
  EXPECT_EQ(dragged_width(236, 100, 2000), 760);
  // Back from beyond the limit: only the travel since the press counts.
  EXPECT_EQ(dragged_width(236, 100, 80), 216);
  // A starting width already beyond the limit is pulled in even without any travel.
  EXPECT_EQ(dragged_width(900, 0, 0), 760);
}

TEST(Explore, SeedsHaveTheTopBitSetAndTheNextClear) {
  // All bits clear, all bits set, and a number with bit 62 set that must lose it:
  // 0x4000000000000001 becomes 0x8000000000000001.
  for (std::uint64_t random : {std::uint64_t(0), ~std::uint64_t(0), std::uint64_t(0x4000000000000001)}) {
    const std::uint64_t seed = explore_seed(random);
    // The top two bits read as binary 10, which is 2; the line below checks that the other 62 pass
    // through unchanged.
    EXPECT_EQ(seed >> 62, 2u) << random;
    EXPECT_EQ(seed & 0x3FFFFFFFFFFFFFFF, random & 0x3FFFFFFFFFFFFFFF);
  }
}

}  // namespace
}  // namespace ov_views::shell::library
