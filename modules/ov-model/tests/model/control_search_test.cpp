// Search text and ranking over the engine's 709 controls.
#include <gtest/gtest.h>

#include "engine_core.h"
#include "ov_model/model/control_search.h"

namespace ov_model::control_search {
namespace {

// Built on first use and then shared by the tests, so the engine's controls are indexed once. It
// is const, which keeps one test from affecting another.
const ControlSearchIndex& index() {
  static const ControlSearchIndex instance = ControlSearchIndex::from_core(ov_model::testing::EngineCore());
  return instance;
}

// An empty result means that the key isn't among the matches, which differs from a match of low
// rank.
std::optional<std::uint8_t> class_of(const std::vector<Match>& matches, std::string_view key) {
  for (const Match& m : matches)
    if (m.key == key) return m.match_class;
  return std::nullopt;
}

TEST(ControlSearchNormalize, FoldsToPlainSearchWords) {
  struct Case {
    std::string_view text, normalized;
  };
  // Accents are dropped, ß becomes "ss", and the final sigma becomes the ordinary one so that both
  // spellings of a Greek word meet. Case changes don't separate words here: "ring2Enabled" stays
  // one word.
  const Case cases[] = {
      {"Beam Spot-Size", "beam spot size"}, {"beam  spot size", "beam spot size"}, {"Café", "cafe"},
      {"Straße", "strasse"},                {"σοφος", "σοφοσ"},                   {"ΣΟΦΟΣ", "σοφοσ"},
      {"", ""},                             {" -- !? ", ""},                     {"Gräin", "grain"},
      {"ring2Enabled", "ring2enabled"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize(c.text), c.normalized) << c.text;
  EXPECT_EQ(split_at_case_changes("feedbackKey"), "feedback Key");
  EXPECT_EQ(split_at_case_changes("ring2Enabled"), "ring2 Enabled");
  // A split needs a capital after a small letter or a digit, so a run of capitals stays whole.
  EXPECT_EQ(split_at_case_changes("URL"), "URL");
}

TEST(ControlSearchIndex, RanksMatchesByWhereTheQueryWasFound) {
  struct Case {
    std::string_view query, key;
    std::optional<std::uint8_t> expected;
  };
  // "feedbackkey" and "feedback key" both count as exact, so a key can be found joined or split at
  // its case changes.
  const Case cases[] = {
      {"glow", "bloom", Exact},               // an extra word
      {"highlight", "bloom", Prefix},         // the start of an extra word
      {"feedbackkey", "feedbackKey", Exact},  // the key without spaces
      {"feedback key", "feedbackKey", Exact},
      {"source cover", "feedbackKey", Exact},
  };
  for (const Case& c : cases)
    EXPECT_EQ(class_of(index().matches(c.query), c.key), c.expected) << c.query << " → " << c.key;

  EXPECT_FALSE(index().matches("grain").empty());
  EXPECT_EQ(index().matches("Gräin"), index().matches("grain"));
}

TEST(ControlSearchIndex, BlankAndSeparatorOnlyQueries) {
  // A query of white space alone returns every control in index order, all ranked Exact. The query
  // of dashes and a slash below also has no words left, but returns nothing because it wasn't
  // blank.
  const auto all = index().matches("  \t");
  ASSERT_EQ(all.size(), kParameterCount);
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].match_class, Exact);
    EXPECT_EQ(all[i].key, index().entries()[i].key);
  }
  EXPECT_TRUE(index().matches("-- / --").empty());

  const std::set<std::string> allowed = {"bloom", "noise"};
  const auto some = index().matches("", &allowed);
  ASSERT_EQ(some.size(), 2u);
  // An empty set allows nothing, whereas leaving the argument out, as above, applies no filter.
  const std::set<std::string> none;
  EXPECT_TRUE(index().matches("", &none).empty());
}

// Hand-made entries show the section, help-text and ordering rules.
TEST(ControlSearchIndex, SectionsAndHelpTextsRankLowest) {
  const ControlSearchIndex small({
      {"maskType", "Type", "Mask", "Screen", "How the phosphor dots are arranged.", {}},
      {"screenTexture", "Screen Texture", "Glass", "Glass", "", {}},
      {"noise", "Noise", "Signal", "Signal", "Adds hiss like a weak antenna.", {}},
  });
  // The weaker match comes first, so results keep the order of the entries and aren't sorted by
  // class. Callers have to use match_class for ranking.
  EXPECT_EQ(small.matches("screen"), (std::vector<Match>{{"maskType", Elsewhere}, {"screenTexture", Prefix}}));
  EXPECT_EQ(small.matches("antenna"), (std::vector<Match>{{"noise", HelpText}}));
  // Help texts answer only when nothing matched otherwise.
  EXPECT_EQ(small.matches("dots"), (std::vector<Match>{{"maskType", HelpText}}));
  EXPECT_EQ(small.matches("type"), (std::vector<Match>{{"maskType", Exact}}));
  // The two words are found in different texts of the entry, its label and its section, so the
  // match ranks as Elsewhere.
  EXPECT_EQ(small.matches("noise signal"), (std::vector<Match>{{"noise", Elsewhere}}));
  // Both words are in the label but in the other order, which is enough for Primary and not for
  // Exact or Prefix.
  EXPECT_EQ(small.matches("texture screen"), (std::vector<Match>{{"screenTexture", Primary}}));
}

}  // namespace
}  // namespace ov_model::control_search
