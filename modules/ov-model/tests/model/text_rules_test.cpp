// Look identity, natural order, file names in messages, release labels,
// control scales, inspector order and ringing keys.
#include <gtest/gtest.h>

#include "ov_model/model/file_name.h"
#include "ov_model/model/inspector_order.h"
#include "ov_model/model/looks.h"
#include "ov_model/model/natural_order.h"
#include "ov_model/model/parameter_scale.h"
#include "ov_model/model/release_id.h"

namespace ov_model {
namespace {

using model::extensions::natural_compare;

// Checks the model's rules for text and order by calling plain functions, mostly with tables of
// inputs and expected results; no model or host is built. The comparisons differ in strictness:
// natural order folds case and accents, look names fold case and composition, and look ids fold
// composition alone. A function moved from one rule to another would change which looks count as
// the same. The later tests cover release labels, the scale of controls, the order of inspector
// categories and the keys of ringing bands.
TEST(NaturalCompare, OrdersDigitRunsAsNumbersAndFoldsCaseAndAccents) {
  struct Case {
    std::string_view a, b;
    std::strong_ordering expected;
  };
  // Equal does not mean identical here: file02 and file2 tie because the digits are compared as
  // the number 2, so a caller cannot use a tie as proof of the same name. A text that is the start
  // of another comes first, as "look" does before "look 2".
  const Case cases[] = {
      {"file2", "file10", std::strong_ordering::less},
      {"file10", "file9", std::strong_ordering::greater},
      {"file02", "file2", std::strong_ordering::equal},
      {"Beta", "beta", std::strong_ordering::equal},
      {"Café", "cafe", std::strong_ordering::equal},
      {"look", "look 2", std::strong_ordering::less},
      {"", "a", std::strong_ordering::less},
      {"a10b", "a10c", std::strong_ordering::less},
      {"b9.json", "b10.json", std::strong_ordering::less},
      {"ΣΟΦΟΣ", "σοφοσ", std::strong_ordering::equal},
  };
  for (const Case& c : cases) EXPECT_EQ(natural_compare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(LookIdentity, NamesIgnoreCaseAndCompositionButNotSpaces) {
  EXPECT_TRUE(looks::names_equal("Café", "CAFE\u0301"));
  // ß folds to two letters, so names of different lengths can be equal.
  EXPECT_TRUE(looks::names_equal("straße", "STRASSE"));
  EXPECT_FALSE(looks::names_equal("Clean Slate", "Clean Slate "));
  EXPECT_TRUE(looks::ids_equal("user:Caf\u00e9", "user:Cafe\u0301"));
  // Ids keep their case, although the names above do not.
  EXPECT_FALSE(looks::ids_equal("user:Cafe", "user:cafe"));
}

TEST(LookIdentity, FindsLooksByNameIdAndFormerName) {
  // Two built-in looks and one user look, with a former name on one of each kind, so the lookups
  // can show that only the built-in one counts.
  std::vector<looks::Look> list(3);
  list[0].id = "builtin:Clean Slate";
  list[0].name = "Clean Slate";
  list[1].id = "builtin:Living Room TV";
  list[1].name = "Living Room TV";
  list[1].aliases = {"Old Telly"};
  list[2] = looks::Look::user("Old Telly 2", Bank{}, "/looks/Old Telly 2.json");
  list[2].aliases = {"Ignored"};

  EXPECT_EQ(looks::index_named(list, "living room tv"), 1u);
  EXPECT_EQ(looks::index_named(list, "OLD TELLY"), 1u);
  EXPECT_EQ(looks::index_named(list, "Ignored"), std::nullopt);  // user looks have no former names
  // An id made from a former name still leads to the look under its present name, so old
  // references keep working.
  EXPECT_EQ(looks::index_of_id(list, "builtin:Old Telly"), 1u);
  EXPECT_EQ(looks::index_of_id(list, "user:Old Telly 2"), 2u);
  // Neither a former name of a built-in look nor the beginning of "Old Telly 2" is accepted for a
  // user id.
  EXPECT_EQ(looks::index_of_id(list, "user:Old Telly"), std::nullopt);
  // Every occurrence is replaced, while order, duplicates and other ids stay as they are.
  EXPECT_EQ(looks::replace_look_references({"a", "user:x", "b", "user:x"}, "user:x", "user:y"),
            (std::vector<std::string>{"a", "user:y", "b", "user:y"}));
}

TEST(LookRecord, UserLooksAreFiledUnderTheirNameWithSlashesReplaced) {
  const looks::Look look = looks::Look::user("Dusk", Bank{}, "/f/Dusk.json");
  EXPECT_EQ(look.id, "user:Dusk");
  EXPECT_EQ(look.category, "My Looks");
  EXPECT_EQ(look.summary, "Saved look.");
  EXPECT_TRUE(look.is_user);
  // A slash left in the name would make Dusk a folder and Dawn the file inside it.
  EXPECT_EQ(looks::user_look_path("/f", "Dusk/Dawn"), std::filesystem::path("/f/Dusk-Dawn.json"));
  // The file name uses the decomposed form, e followed by the accent, whichever form the name came
  // in. Paths are compared unit by unit, so the two forms would be different files.
  EXPECT_EQ(looks::user_look_path("/f", "Caf\u00e9"), std::filesystem::path("/f/Cafe\u0301.json"));
}

TEST(FileName, TheLastNormalComponentElseTheWholePath) {
  // A closing slash or "." is passed over, so a/b/ and a/b/. both give b. With "/" or a path
  // ending in ".." there is no name to take, and the whole path is shown. A byte that is not valid
  // UTF-8 becomes the replacement character.
  const struct {
    const char* path;
    const char* name;
  } cases[] = {{"a/b.orvelune", "b.orvelune"}, {"/", "/"},           {"a/b/", "b"},
               {"a/b/.", "b"},                {"a/..", "a/.."},      {"x.json", "x.json"},
               {"/tmp/caf\xff.json", "caf\uFFFD.json"}};
  for (const auto& c : cases) EXPECT_EQ(model::file_name(c.path), c.name) << c.path;
}

TEST(LookRecord, MatchesTrimmedLowerCaseQueriesInItsTextsButNotItsId) {
  looks::Look look;
  look.id = "builtin:Zed";
  look.name = "Broadcast Monitor";
  look.category = "Retro";
  look.uses = {"Music videos"};
  struct Case {
    std::string_view query;
    bool matches;
  };
  // Spaces and tabs around the query are trimmed but a line break is not, so "retro\n" finds
  // nothing. "zed" appears only in the id, which is not searched.
  const Case cases[] = {{"r", true},      {"  RETRO\t", true}, {"", true},      {"videos", true},
                        {"zed", false},   {"monitor", true},   {"tape", false}, {"retro\n", false}};
  for (const Case& c : cases) EXPECT_EQ(look.matches(c.query), c.matches) << "'" << c.query << "'";
}

TEST(UserLookFiles, KeepsLowerCaseJsonWithAStemInNaturalOrder) {
  // .json has no stem and is dropped, while .x.json has the stem .x and is kept. Capital JSON,
  // other extensions and names without one are dropped too.
  const std::vector<std::filesystem::path> entries = {"/l/b10.json", "/l/.json", "/l/b9.json", "/l/a.txt",
                                                      "/l/clip.JSON", "/l/noext", "/l/..", "/l/.x.json"};
  EXPECT_EQ(looks::user_look_files(entries),
            (std::vector<std::filesystem::path>{"/l/.x.json", "/l/b9.json", "/l/b10.json"}));
}

TEST(ReleaseLabel, LabelsOnlyWellFormedBetaBuilds) {
  struct Case {
    std::string_view version, build;
    // The label and the shown version treat blanks differently: a build with blanks around it gets
    // no label, but is trimmed for display.
    std::optional<std::string> label;
    std::string shown;
  };
  // Refused are a leading zero, no digits, a letter after the digits, and versions that are not
  // three numbers. The version is then shown alone, without the build.
  const Case cases[] = {
      {"1.4.0", "beta.3", "1.4.0 beta 3", "1.4.0 beta 3"},
      {"1.4.0", "  beta.12\n", std::nullopt, "1.4.0 beta 12"},
      {"1.4.0", "beta.03", std::nullopt, "1.4.0"},
      {"1.4.0", "beta.", std::nullopt, "1.4.0"},
      {"1.4.0", "beta.3a", std::nullopt, "1.4.0"},
      {"1.4", "beta.3", std::nullopt, "1.4"},
      {"1.4.0.1", "beta.3", std::nullopt, "1.4.0.1"},
      {"1..0", "beta.3", std::nullopt, "1..0"},
      {"1.4.0", "", std::nullopt, "1.4.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(release_id::labelled(c.version, c.build), c.label) << c.version << " " << c.build;
    EXPECT_EQ(release_id::display_version(c.version, c.build), c.shown) << c.version << " " << c.build;
  }
}

TEST(ParameterScale, RatesAreLogarithmicOthersLinear) {
  using parameter_scale::Range;
  // The range spans four powers of ten. 1 lies two above the minimum, so its position is 2/4 =
  // 0.5, and position 0.5 leads back to 1.
  const Range rate{"mod3Rate", 0.01, 100};
  const Range linear{"intensity", -1, 1};
  EXPECT_DOUBLE_EQ(parameter_scale::normalized(rate, 1), 0.5);
  EXPECT_DOUBLE_EQ(parameter_scale::normalized(rate, 0), 0);  // raised to the minimum first
  EXPECT_DOUBLE_EQ(parameter_scale::denormalized(rate, 0.5), 1);
  EXPECT_DOUBLE_EQ(parameter_scale::denormalized(rate, 1.5), 100);
  // A quarter of the way from -1 to 1 is -1 + 0.25 * 2 = -0.5.
  EXPECT_DOUBLE_EQ(parameter_scale::denormalized(linear, 0.25), -0.5);
  // Positions are limited to 0 to 1 on the way back, so -3 gives the minimum, as 1.5 gave the
  // maximum above.
  EXPECT_DOUBLE_EQ(parameter_scale::denormalized(linear, -3), -1);
  EXPECT_DOUBLE_EQ(parameter_scale::normalized(linear, 3), 2);  // not clamped
  // With equal ends the width is zero and cannot be divided by; the position is 0 whatever the
  // value.
  EXPECT_DOUBLE_EQ(parameter_scale::normalized({"x", 1, 1}, 5), 0);
  // A logarithm needs a minimum above zero, so this rate falls back to 5/10 = 0.5.
  EXPECT_DOUBLE_EQ(parameter_scale::normalized({"modRate", 0, 10}, 5), 0.5);  // minimum 0: linear

  // The key must begin with mod and end with Rate, with anything or nothing in between.
  EXPECT_TRUE(parameter_scale::is_modulator_rate("modAnythingRate"));
  EXPECT_TRUE(parameter_scale::is_modulator_rate("modRate"));
  EXPECT_FALSE(parameter_scale::is_modulator_rate("mod1RateScale"));
  EXPECT_FALSE(parameter_scale::is_modulator_rate("lfoRate"));
}

TEST(InspectorOrder, CategoryIdentifiersFollowTheTableOrder) {
  EXPECT_EQ(inspector_order::category_id({"camera", "curvature"}), "glass");
  EXPECT_EQ(inspector_order::category_id({"sensorNoise"}), "camera");
  // With no entry in the table, the id is made from one of the names given, here bandRoll although
  // bandStrength comes first.
  EXPECT_EQ(inspector_order::category_id({"bandStrength", "bandRoll"}), "parameter:bandRoll");
  EXPECT_EQ(inspector_order::category_id({}), "parameter:unknown");
  EXPECT_EQ(inspector_order::category_id({"regionStyle"}), "region-marks");
}

TEST(InspectorOrder, ResolvesTheSavedOrderAgainstKnownCategories) {
  // The unknown name and the second keyer are dropped, and screen, which was not in the saved
  // order, goes to the end.
  EXPECT_EQ(inspector_order::resolve({"keyer", "nope", "glass", "keyer"}, {"glass", "screen", "keyer"}),
            (std::vector<std::string>{"keyer", "glass", "screen"}));
  EXPECT_EQ(inspector_order::resolve({}, {"glass", "screen", "glass"}), (std::vector<std::string>{"glass", "screen"}));

  const auto group = [](std::string_view id) -> std::optional<std::int64_t> {
    if (id == "glass" || id == "screen") return 2;
    if (id == "keyer") return 1;
    return std::nullopt;
  };
  // Lower groups come first, members of one group keep their order, and an id without a group goes
  // last.
  EXPECT_EQ(inspector_order::grouped({"other", "glass", "keyer", "screen"}, group),
            (std::vector<std::string>{"keyer", "glass", "screen", "other"}));
}

TEST(RingingKeys, FirstBandKeepsItsOwnNames) {
  struct Case {
    std::string_view field;
    std::uint64_t band;
    std::string_view key;
  };
  // From band 2 on, a key is ring, the number and the field. Band 1 has no number in most of its
  // keys, but Enabled does carry it, and three fields are named after enhance, so the keys cannot
  // all be built by one pattern.
  const Case cases[] = {
      {"Strength", 1, "enhance"},      {"Direction", 1, "enhanceDirection"}, {"Protect", 1, "enhanceProtect"},
      {"Enabled", 1, "ring1Enabled"},  {"Frequency", 1, "ringFrequency"},    {"Q", 1, "ringQ"},
      {"LumaFM", 1, "ringLumaFM"},     {"Present", 1, "ringPresent"},        {"Enabled", 2, "ring2Enabled"},
      {"WindowLow", 3, "ring3WindowLow"}, {"Strength", 2, "ring2Strength"},
  };
  for (const Case& c : cases) EXPECT_EQ(inspector::ringing_key(c.field, c.band), c.key);
}

}  // namespace
}  // namespace ov_model
