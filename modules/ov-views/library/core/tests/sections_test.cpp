#include <gtest/gtest.h>

#include "look_fixture.h"
#include "ov_views/shell/library/sections.h"

namespace ov_views::shell::library {
namespace {

using testing::describe;
using testing::fixture_looks;

struct SectionCase {
  const char* name;
  std::string filter;
  std::string search;
  std::vector<std::string> favourites;
  std::vector<std::string> recent;
  std::size_t current;
  std::string expected;
};

class SectionsTest : public ::testing::TestWithParam<SectionCase> {};

TEST_P(SectionsTest, ShowsTheSectionsAndCardsOfTheQuery) {
  const auto looks = fixture_looks();
  const SectionCase& c = GetParam();
  const LibraryQuery query{c.filter, c.search, &c.favourites, &c.recent, c.current};
  EXPECT_EQ(describe(card_sections(looks, query)), c.expected);
}

const std::vector<std::string> kFavourites = {"builtin:Glow Tube", "builtin:Camcorder", "builtin:Glow Tube",
                                              "builtin:Sort B",    "builtin:Sort A",    "builtin:gone"};

INSTANTIATE_TEST_SUITE_P(
    Filters, SectionsTest,
    ::testing::Values(
        // Without favourites or recent looks the saved looks come first, in
        // natural order; the reference chart and the neutral look stay out.
        SectionCase{"all", "All", "", {}, {}, 1,
                    "My Looks: 12 11 | Featured: 5 1 9 3 | Emulation: 3 | Tape: 1 2 | Tube: 5 7 | Creative FX: 8 9"},
        // A favourite listed twice gives two tiles, unless its family already
        // gave one; unknown ids are skipped.
        SectionCase{"all_with_favourites", "All", "", kFavourites, {"builtin:VHS Tape"}, 1,
                    "Favourites: 5 2 5 9 | Recent: 1 | My Looks: 12 11 | Featured: 5 1 9 3 | Emulation: 3 | "
                    "Tape: 1 2 | Tube: 5 7 | Creative FX: 8 9"},
        // White space alone keeps the collection but counts as a search for
        // the reference rule and the composition of "All".
        SectionCase{"all_spaces", "All", "   ", kFavourites, {}, 1,
                    "Emulation: 3 | Tape: 1 2 | Tube: 5 6 7 | Creative FX: 8 9 | My Looks: 11 12"},
        SectionCase{"featured_spaces", "Featured", "   ", {}, {}, 1, "Featured: 5 1 9 3"},
        SectionCase{"featured", "Featured", "", {}, {}, 1, "Featured: 5 1 9 3"},
        SectionCase{"emulation", "Emulation", "", {}, {}, 1, "Emulation: 3"},
        // The current look is the family card's face even when ranked lower.
        SectionCase{"emulation_current_variant", "Emulation", "", {}, {}, 4, "Emulation: 4"},
        SectionCase{"saved", "Saved", "", {}, {}, 1, "My Looks: 12 11"},
        SectionCase{"favourites_empty", "Favourites", "", {}, {}, 1, ""},
        SectionCase{"creative", "Creative", "", {}, {}, 1, "Tape: 1 2 | Tube: 5 7 | Creative FX: 9"},
        // Use cases: ranked looks first, unranked after in model order.
        SectionCase{"home_video", "Home Video", "", {}, {}, 1, "Home Video: 1 2"},
        SectionCase{"music_video_current", "Music Video", "", {}, {}, 10, "Music Video: 5 10"},
        SectionCase{"reference", "Reference", "", {}, {}, 1, "Reference: 6 7"},
        SectionCase{"screen_insert", "Screen Insert", "", {}, {}, 1, "Screen Insert: 7"},
        SectionCase{"unknown_filter", "Nonsense", "", {}, {}, 1, ""},
        // A search spans the whole library whatever the collection.
        SectionCase{"search_in_favourites", "Favourites", "tube", kFavourites, {}, 1,
                    "Emulation: 3 | Tube: 5 6 7"},
        SectionCase{"search_clean", "All", "clean", {}, {}, 1, "Creative FX: 8"},
        SectionCase{"search_aliases", "All", "VHS", {}, {}, 1, "Tape: 1 2"},
        SectionCase{"search_lower_case_name", "All", "vhs tape", {}, {}, 1, "Tape: 1"},
        SectionCase{"search_use_case", "Featured", "Home Video", {}, {}, 1, "Tape: 1 2"},
        SectionCase{"search_padded", "All", "  glow  ", {}, {}, 1, "Tube: 5"},
        // Identifiers are not searched.
        SectionCase{"search_not_ids", "All", "builtin", {}, {}, 1, ""}),
    [](const ::testing::TestParamInfo<SectionCase>& info) { return std::string(info.param.name); });

TEST(Cards, CollapseOnlyTheFamilysLooksOfTheirSection) {
  auto looks = fixture_looks();
  // Four looks of one family, two of them in the section.
  for (const char* name : {"Sony Pale", "Sony Wide"}) {
    auto look = testing::make_look({name, "Tube", 0, 0, {}, "Sony", {}, false});
    looks.push_back(look);
  }
  const Section section{"Tube", {{4, &looks[4]}, {13, &looks[13]}}};
  const auto made = cards(looks, section, 1);
  ASSERT_EQ(made.size(), 1u);
  ASSERT_EQ(made[0].variants.size(), 2u);
  EXPECT_EQ(made[0].variants[0].index, 4u);
  EXPECT_EQ(made[0].variants[1].index, 13u);
  EXPECT_EQ(made[0].index, 4u);
}

TEST(TileSlots, CountRowsThroughAllSections) {
  const auto looks = fixture_looks();
  CardSection five{"A", {}};
  for (std::size_t i = 1; i <= 5; ++i) five.cards.push_back({{}, i, &looks[i]});
  CardSection one{"B", {{{}, 8, &looks[8]}}};
  const auto slots = tile_slots({five, one}, 2);
  const std::vector<TileSlot> expected = {
      {"A/builtin:VHS Tape", 1, 0, 0},    {"A/builtin:Camcorder", 2, 0, 1}, {"A/builtin:Sony Bright", 3, 1, 0},
      {"A/builtin:Sony Dim", 4, 1, 1},    {"A/builtin:Glow Tube", 5, 2, 0}, {"B/builtin:Clean Scanlines", 8, 3, 0},
  };
  EXPECT_EQ(slots, expected);
}

TEST(Grid, FollowsTheSidebarWidth) {
  struct Case {
    double width;
    Grid grid;
  };
  for (const Case& c : {Case{236, {188, 1, 188}}, Case{399, {351, 1, 351}}, Case{400, {352, 2, 170}},
                        Case{420, {372, 2, 180}},
                        // The narrowest sidebar holds its one column whole;
                        // a narrower width stays at that.
                        Case{218, {170, 1, 170}}, Case{200, {152, 1, 152}}, Case{100, {152, 1, 152}}}) {
    EXPECT_EQ(grid_for(c.width), c.grid) << c.width;
  }
}

TEST(LookModified, IgnoresKeptParametersAndTinyDifferences) {
  const auto looks = fixture_looks();
  ov_model::Bank program = looks[1].values;
  EXPECT_FALSE(look_modified(program, looks[1], {}));
  program[3] += 1e-7;
  EXPECT_FALSE(look_modified(program, looks[1], {}));
  program[7] += 0.5;
  EXPECT_TRUE(look_modified(program, looks[1], {}));
  EXPECT_FALSE(look_modified(program, looks[1], {2, 7}));
}

TEST(CurrentPosition, IsTheFirstLookWithTheCurrentId) {
  auto looks = fixture_looks();
  looks.push_back(looks[5]);
  EXPECT_EQ(current_position(looks, 13), 5u);
  EXPECT_EQ(current_position(looks, 3), 3u);
}

}  // namespace
}  // namespace ov_views::shell::library
