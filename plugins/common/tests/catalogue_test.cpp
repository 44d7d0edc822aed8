// The look browser's catalogue and the target picker's list: categories,
// search, order, selection, and the remembered favourites and recent lists.
#include <gtest/gtest.h>

#include <algorithm>

#include "orvelune/plugin/look_catalogue.h"
#include "orvelune/plugin/plugin_defaults.h"
#include "orvelune/plugin/target_picker.h"
#include "orvelune/presets.h"
#include "temp_folder.h"

namespace orvelune::plugin {
namespace {

using orvelune::testing::TempFolder;

// User looks come first, so their menu indices start at 0 and the built-in looks follow. With one
// user look, menu[0] is that look and menu[1] the first built-in one. The tests below rely on
// this.
std::vector<LookEntry> menuWithUserLooks(std::vector<std::string> names) {
  std::vector<LookEntry> menu;
  for (std::string& name : names) menu.push_back({std::move(name), "My Looks", "Your saved look.", true, {}});
  for (const DisplayPreset& p : displayPresets()) {
    menu.push_back({std::string(p.name), std::string(p.category), std::string(p.summary), false, {}});
  }
  return menu;
}

std::vector<std::string> namesOf(const std::vector<LookEntry>& menu, const std::vector<std::int32_t>& visible) {
  std::vector<std::string> names;
  for (std::int32_t i : visible) names.push_back(menu[static_cast<std::size_t>(i)].name);
  return names;
}

// Remembered lists in a folder of the test's own.
class Remembered : public ::testing::Test {
 protected:
  // The path of the saved lists is worked out from this variable at each call, so setting it here
  // is enough to redirect all reads and writes of the test.
  void SetUp() override { ::setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1); }
  // GoogleTest builds a new fixture for each test, so the lists of one test do not start out with
  // those of another.
  TempFolder folder;
};

TEST(LookCatalogue, CategoriesListTheMenusOwnOnceInNaturalOrder) {
  const auto none = lookCategories(menuWithUserLooks({}));
  // The first six categories are fixed and keep this order; the natural order checked further down
  // starts after them.
  EXPECT_EQ(std::vector<std::string>(none.begin(), none.begin() + 6),
            (std::vector<std::string>{"Featured", "All", "Emulation", "Creative", "Favorites", "Recent"}));
  // The category for user looks exists only when the menu has such a look, and two looks still
  // give it once.
  EXPECT_EQ(std::count(none.begin(), none.end(), "My Looks"), 0);
  const auto some = lookCategories(menuWithUserLooks({"a", "b"}));
  EXPECT_EQ(std::count(some.begin(), some.end(), "My Looks"), 1);
  EXPECT_TRUE(std::is_sorted(some.begin() + 6, some.end(),
                             [](const std::string& a, const std::string& b) { return naturalLess(a, b); }));
  // Digits compare as numbers: plain text order would put "Mod 10" before "Mod 2". Case is ignored
  // too, as a capital B would otherwise sort before a small a.
  EXPECT_TRUE(naturalLess("Mod 2", "Mod 10"));
  EXPECT_TRUE(naturalLess("art", "Broadcast"));
  EXPECT_FALSE(naturalLess("Mod 10", "Mod 2"));
}

TEST(LookCatalogue, SearchCoversEveryLookAndNeedsEveryTerm) {
  const auto menu = menuWithUserLooks({"Clean Slate"});
  // Typing a search widens Featured to All. Blanks alone are no search, and an empty category
  // means All.
  EXPECT_EQ(effectiveCategory("Featured", "vhs  TAPE"), "All");
  EXPECT_EQ(effectiveCategory("Featured", "   "), "Featured");
  EXPECT_EQ(effectiveCategory("", ""), "All");
  const auto found = visibleLooks(menu, "All", "vhs  TAPE", {}, {});
  // Without this stop an empty result would let the loop below pass without checking anything.
  ASSERT_FALSE(found.empty());
  for (std::int32_t i : found) {
    const LookEntry& e = menu[static_cast<std::size_t>(i)];
    // The terms may sit in different fields of an entry, so they are looked for in the joined
    // text. The query has a double space and mixed case to show that neither matters.
    std::string text = e.name + " " + e.category + " " + e.summary;
    std::transform(text.begin(), text.end(), text.begin(), ::tolower);
    EXPECT_NE(text.find("vhs"), std::string::npos) << e.name;
    EXPECT_NE(text.find("tape"), std::string::npos) << e.name;
  }
  EXPECT_EQ(visibleLooks(menu, "All", "", {}, {}).size(), menu.size());
  EXPECT_TRUE(visibleLooks(menu, "All", "zzzz nothing", {}, {}).empty());
}

TEST(LookCatalogue, FixedCategoriesAndTheirOrder) {
  // The user look borrows the name of a built-in one on purpose, so that a mix-up by name would
  // show.
  const auto menu = menuWithUserLooks({"Living Room TV"});
  const auto featured = visibleLooks(menu, "Featured", "", {}, {});
  ASSERT_FALSE(featured.empty());
  int previous = 0;
  for (std::int32_t i : featured) {
    const LookEntry& e = menu[static_cast<std::size_t>(i)];
    EXPECT_FALSE(e.user);
    // Ranks may repeat but must not fall from one featured look to the next.
    EXPECT_GE(presetInfo(e.name).featured, previous);
    previous = presetInfo(e.name).featured;
  }
  const auto emulation = visibleLooks(menu, "Emulation", "", {}, {});
  EXPECT_EQ(emulation.size(), 24u);
  for (std::size_t k = 0; k < emulation.size(); ++k) {
    // The emulation order counts from 1 while `k` counts from 0, hence k + 1.
    EXPECT_EQ(emulationOrder(menu[static_cast<std::size_t>(emulation[k])].name), static_cast<int>(k + 1));
  }
  const auto creative = namesOf(menu, visibleLooks(menu, "Creative", "", {}, {}));
  EXPECT_EQ(std::count(creative.begin(), creative.end(), "Clean Slate"), 0);
  EXPECT_EQ(std::count(creative.begin(), creative.end(), "Clean Scanlines"), 0);
  // The 2 accounts for Clean Slate and Clean Scanlines, which were just shown to be absent from
  // Creative.
  EXPECT_EQ(creative.size() + emulation.size() + 2, displayPresets().size());
  // The user look of a built-in look's name is in none of them.
  for (const char* category : {"Featured", "Emulation", "Creative"}) {
    // Index 0 is the user look, as menuWithUserLooks() puts it first.
    for (std::int32_t i : visibleLooks(menu, category, "", {}, {})) EXPECT_NE(i, 0) << category;
  }
  EXPECT_EQ(namesOf(menu, visibleLooks(menu, "My Looks", "", {}, {})), std::vector<std::string>{"Living Room TV"});

  // Favourites tell a user look from the built-in look of its name.
  const std::set<std::string> favorites = {"user:Living Room TV"};
  // The prefix of the key decides: the built-in Living Room TV is not returned although its name
  // is the same.
  EXPECT_EQ(visibleLooks(menu, "Favorites", "", favorites, {}), std::vector<std::int32_t>{0});
  const std::vector<std::string> recent = {"built-in:Web Rip", "user:Living Room TV", "built-in:Clean Slate"};
  // Recent looks follow the remembered order. By menu order the user look at index 0 would have
  // come before Web Rip.
  EXPECT_EQ(namesOf(menu, visibleLooks(menu, "Recent", "", {}, recent)),
            (std::vector<std::string>{"Web Rip", "Living Room TV", "Clean Slate"}));

  // A selection that is still visible stays. Otherwise the first visible look takes over, so 4
  // becomes 3, and an empty list gives -1.
  EXPECT_EQ(keepSelection(5, {3, 5, 9}), 5);
  EXPECT_EQ(keepSelection(4, {3, 5, 9}), 3);
  EXPECT_EQ(keepSelection(4, {}), -1);
}

TEST_F(Remembered, FavouritesToggleAndRecentLooksStayBounded) {
  const auto menu = menuWithUserLooks({"Mine"});
  toggleFavorite(menu[0]);
  toggleFavorite(menu[3]);
  EXPECT_EQ(savedFavorites(), (std::set<std::string>{"user:Mine", "built-in:" + menu[3].name}));
  // The second toggle of the same look removes it and leaves the other favourite in place.
  toggleFavorite(menu[0]);
  EXPECT_EQ(savedFavorites(), (std::set<std::string>{"built-in:" + menu[3].name}));

  // 25 looks go into a list of 24, so menu[1] drops out. Recording menu[20] again moves it to the
  // front without adding an entry, which leaves menu[2] as the oldest.
  for (std::size_t i = 1; i <= 25; ++i) recordAppliedLook(menu[i]);
  recordAppliedLook(menu[20]);
  const auto recent = savedRecentLooks();
  ASSERT_EQ(recent.size(), 24u);
  EXPECT_EQ(recent.front(), lookKey(menu[20]));
  EXPECT_EQ(std::count(recent.begin(), recent.end(), lookKey(menu[20])), 1);
  EXPECT_EQ(recent.back(), lookKey(menu[2]));  // the oldest is gone

  // Foreign or broken contents read as empty lists, and are replaced whole.
  folder.write("Orvelune/plugin.json", R"({"favoriteLooks": ["user:Mine", 7, null], "recentLooks": "x"})");
  // Elements that are not strings, here 7 and null, are passed over, while a value that is not an
  // array gives an empty list.
  EXPECT_EQ(savedFavorites(), std::set<std::string>{"user:Mine"});
  EXPECT_TRUE(savedRecentLooks().empty());
  folder.write("Orvelune/plugin.json", "{ not json");
  EXPECT_TRUE(savedFavorites().empty());
  // Saving over an unreadable document starts from an empty one, so the new favourite is its sole
  // entry.
  toggleFavorite(menu[1]);
  EXPECT_EQ(savedFavorites(), std::set<std::string>{lookKey(menu[1])});
}

TEST(TargetPickerList, ThePickerOffersEveryDestinationAndMarksTheCurrentOne) {
  TargetPicker picker(3, 0);
  EXPECT_EQ(picker.windowTitle(), "ORVELUNE \u00B7 Mod 3");
  EXPECT_EQ(picker.currentLine(), "Current: Off");
  // The count includes the Off row, which leaves 528 real destinations.
  EXPECT_EQ(picker.targets().size(), 529u);
  EXPECT_EQ(picker.visible().size(), 529u);
  EXPECT_EQ(picker.countText(), "529 TARGETS");
  EXPECT_EQ(picker.selectedRow(), 0u);
  // The current target is 0, so Off carries the check mark.
  EXPECT_EQ(picker.rowTitle(0), "\u2713  Off");
  EXPECT_EQ(picker.categories()[0], "All");
  EXPECT_EQ(picker.categories()[1], "Recent");
  // Several ringing targets share this category, yet it must be listed once.
  EXPECT_EQ(std::count(picker.categories().begin(), picker.categories().end(), "Ringing"), 1);
  for (const Target& t : picker.targets()) {
    if (t.label.starts_with("Ringing ")) {
      EXPECT_EQ(t.category, "Ringing");
    }
  }

  picker.filter("All", "glass  CURVE");
  ASSERT_FALSE(picker.visible().empty());
  for (std::size_t row : picker.visible()) {
    std::string text = picker.targets()[row].search;
    std::transform(text.begin(), text.end(), text.begin(), ::tolower);
    EXPECT_NE(text.find("glass"), std::string::npos);
    EXPECT_NE(text.find("curve"), std::string::npos);
  }
  picker.filter("All", "qqqqzz");
  // A filter without matches has to clear the old selection, since its row no longer exists.
  EXPECT_EQ(picker.selectedRow(), std::nullopt);
  EXPECT_EQ(picker.emptyText(), "No matching controls.\nTry another term or choose All.");
  picker.filter("Recent", "");
  // This picker was built without recent keys, so the category is there but has no rows.
  EXPECT_TRUE(picker.visible().empty());
  EXPECT_EQ(picker.emptyText(), "Your recently assigned targets will appear here.");

  picker.filter("All", "");
  // Starting with no selection, a step down goes from -1 to row 0, a step up is held at row 0, and
  // three steps down reach row 3.
  picker.select(std::nullopt);
  picker.move(1);
  EXPECT_EQ(picker.selectedRow(), 0u);
  picker.move(-1);
  EXPECT_EQ(picker.selectedRow(), 0u);
  picker.move(3);
  EXPECT_EQ(picker.accept(), picker.targets()[3].id);
}

TEST_F(Remembered, RecentTargetsKeepTwelveMostRecentFirst) {
  // The list holds 12, so the thirteenth target pushes out target 1. Remembering 5 again then
  // gives the order 5, 13, 12 and so on.
  for (std::int32_t target = 1; target <= 13; ++target) rememberTarget(target);
  rememberTarget(5);
  rememberTarget(0);  // Off is not remembered
  const auto recent = recentTargetKeys();
  ASSERT_EQ(recent.size(), 12u);
  const TargetPicker picker(1, 5, recent);
  EXPECT_EQ(recent.front(), picker.targets()[5].key);
  // Target 5 moved to the front and must not also remain at its old place.
  EXPECT_EQ(std::count(recent.begin(), recent.end(), picker.targets()[5].key), 1);
  EXPECT_EQ(std::count(recent.begin(), recent.end(), picker.targets()[1].key), 0);

  TargetPicker recentPicker(1, 13, recent);
  // The list has to be filtered to Recent first, because the constructor shows All.
  recentPicker.filter("Recent", "");
  ASSERT_EQ(recentPicker.visible().size(), 12u);
  EXPECT_EQ(recentPicker.targets()[recentPicker.visible()[0]].id, 5);
  EXPECT_EQ(recentPicker.targets()[recentPicker.visible()[1]].id, 13);
  // Target 13 is current and second in the recent order, so the selection is row 1 and not the
  // default row 0.
  EXPECT_EQ(recentPicker.selectedRow(), 1u);  // the current target's row
}

TEST(TargetPickerList, TheFinderExplainsWhereAControlIsAndWhetherItActs) {
  // Slot 0 makes the picker a finder. An id of -1 matches no parameter, so no row counts as
  // current.
  TargetPicker finder(0, -1);
  EXPECT_TRUE(finder.isFinder());
  EXPECT_EQ(finder.windowTitle(), "ORVELUNE \u00B7 Find a Control");
  EXPECT_EQ(finder.targets().size(), 709u);
  EXPECT_EQ(finder.categories().front(), "All");
  // The finder goes straight from All to the control groups; it has no recent list.
  EXPECT_NE(finder.categories()[1], "Recent");
  EXPECT_EQ(finder.countText(), "709 CONTROLS");

  // This word is among the extra search words given to spot size, resolution and raster sampling.
  finder.filter("All", "jagged");
  ASSERT_FALSE(finder.visible().empty());
  // The parameter key is part of the search text, so a full key narrows the list to one control.
  // filter() also selects that row, which guideText() needs.
  finder.filter("All", "mod2Depth");
  ASSERT_EQ(finder.visible().size(), 1u);
  // With default values the second modulator does nothing, so the guide must say that its depth is
  // inactive. Enabling it and giving it a target removes the remark; the same finder is used, as
  // the look is passed in at each call.
  CRTParameters look;
  const std::string guide = finder.guideText(look);
  EXPECT_TRUE(guide.starts_with(finder.targets()[finder.visible()[0]].label + "\nModulation > Additional Modulators > Mod 2\n\n"))
      << guide;
  EXPECT_NE(guide.find("Currently inactive. "), std::string::npos);
  look.mod2Enabled = true;
  look.mod2Target = 5;
  EXPECT_EQ(finder.guideText(look).find("Currently inactive. "), std::string::npos);
  // A row is selected here, yet a finder explains controls and does not assign them.
  EXPECT_EQ(finder.accept(), std::nullopt);
}

}  // namespace
}  // namespace orvelune::plugin
