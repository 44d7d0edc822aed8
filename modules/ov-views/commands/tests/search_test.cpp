/*
 * Checks the command palette's search from the scoring of one text up to the finished sections. A
 * Source describes the looks, controls and state; actions turns it into the table of runnable
 * rows, sections groups the matches for a query and scope, and entries flattens those groups into
 * numbered rows. An empty query browses, while a typed one ranks matches and may lift the best
 * into a Top Hit. The fixture keeps a small set of looks and controls, and results are compared as
 * ids of the form "Section|kind:index", where the index of a look is its place in the source.
 */
#include "ov_views/shell/command_palette/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "ov_model/model/looks.h"
#include "ov_ui/keys/action.h"

namespace ov_views::shell::command_palette::search {
namespace {

using ov_model::looks::Look;

TEST(Score, RanksKindsOfMatch) {
  struct Case {
    std::string_view text, query;
    std::int32_t score;
  };
  // Eighty characters are passed over between the first two letters. The score stops at 1, because
  // 0 means no match.
  const std::string far = "t" + std::string(80, 'x') + "mp";
  // A prefix scores 1000 minus the text's length, the start of a later word 800 minus it, and a
  // match inside a word 600 minus it: "Tap Tempo" has 9 characters, giving 991 and 791, and
  // "Retape" has 6, giving 594. "ÉCLAIR" counts as 6 characters although it takes more bytes.
  for (const auto& c : std::vector<Case>{
           {"Tap Tempo", "tap", 991},        // prefix
           {"Tap Tempo", "tempo", 791},      // after a space
           {"Film (Warm)", "warm", 789},     // after a parenthesis
           {"Retape", "tape", 594},          // anywhere
           {"Tap Tempo", "tmp", 260},        // in order, five characters passed over
           {far, "tmp", 1},                  // never below 1
           {"Tap Tempo", "pat", 0},          // out of order
           {"Tap Tempo", "", 991},           // the empty query begins every text
           {"ÉCLAIR", "écl", 994},           // lower-cased, counted in characters
           {"Éclair", "ecl", 0},             // no folding of accents
       }) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.query));
    EXPECT_EQ(score(c.text, c.query), c.score);
  }
}

TEST(Score, QueriesAreTrimmedAndLowerCased) {
  EXPECT_EQ(normalize("  Tap\t"), "tap");
  EXPECT_EQ(normalize("ÉCRAN"), "écran");
  // Nothing but white space becomes the empty query, so such input browses like an empty field.
  EXPECT_EQ(normalize(" \n "), "");
}

Look look(std::string name, std::string category, std::string summary = {}) {
  Look made;
  // The id is made from the name before the name is moved away. Looks with equal names thus share
  // an id, as the two called "Glow" do.
  made.id = "builtin:" + name;
  made.name = std::move(name);
  made.category = std::move(category);
  made.summary = std::move(summary);
  return made;
}

std::vector<std::string> titles(const std::vector<Action>& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(row.title);
  return out;
}

// The section title is part of an entry's id, so a look listed in two sections still has two
// distinct ids.
std::vector<std::string> ids(const std::vector<Section>& result) {
  std::vector<std::string> out;
  for (const auto& entry : entries(result)) out.push_back(entry.id);
  return out;
}

std::vector<std::string> section_titles(const std::vector<Section>& result) {
  std::vector<std::string> out;
  for (const auto& section : result) out.push_back(section.title);
  return out;
}

class Search : public ::testing::Test {
 protected:
  Search() {
    looks = {look("Clean Slate", "Basics", "every stage neutral"), look("Warm VHS", "Tape", "soft smear"),
             look("Glow", "Tube"), look("Hi8 Home", "Tape"), look("Glow", "Studio")};
    for (std::size_t i = 0; i < 3; ++i) {
      ov_model::ParamDesc desc;
      desc.id = *ov_model::ParamId::from_index(i);
      desc.key = std::string(desc.id.key());
      desc.label = i == 0 ? "Power" : i == 1 ? "Tape Speed" : "Glow Amount";
      desc.group = i == 2 ? "Tube" : "Signal";
      descs.push_back(desc);
    }
    // The pointers are taken in a second loop, once descs is complete: a push_back that grows the
    // vector would leave earlier pointers dangling.
    for (const auto& desc : descs) source.controls.push_back(&desc);
    // Tests that change looks afterwards assign it to the source again.
    source.looks = looks;
    source.export_label = "Export Movie";
  }

  std::vector<Look> looks;
  std::vector<ov_model::ParamDesc> descs;
  Source source;
};

TEST_F(Search, TheActionTableFollowsTheState) {
  auto rows = actions(source);
  ASSERT_EQ(rows.size(), 33u);
  // Positions depend on the state: with no media there is no export row and this action is at
  // index 3; loading media moves it to 4.
  EXPECT_EQ(rows[3].title, "Start from Scratch");
  EXPECT_EQ(rows[30].title, "Check for Updates…");
  // The guides close the table, each opening its window.
  for (const auto& [at, title, command] : {std::tuple{31, "Workflow Guide…", "orvelune::OpenWorkflowGuide"},
                                           std::tuple{32, "Reference Guide…", "orvelune::OpenReferenceGuide"}}) {
    EXPECT_EQ(rows[at].title, title);
    const auto named = named_command(rows[at].command.command);
    ASSERT_TRUE(named) << title;
    EXPECT_EQ(named->name(), command);
  }
  EXPECT_EQ(rows[10].title, "Switch to Full Controls");
  EXPECT_EQ(text(rows[25].command), "SetupPage(Output)");
  EXPECT_EQ(rows[25].title, "Setup › Video out");

  source.media_loaded = true;
  source.simple_mode = false;
  source.library_shown = source.modulation_shown = source.split = source.b_held = source.midi_learn = true;
  // The favourite row offers removal because the current look's id is in the favourites.
  source.current_look_id = "builtin:Glow";
  source.favourites = {"builtin:Glow"};
  source.perform = {.session_look_count = 63, .can_edit = true, .hold_available = true,
                    .play_set_available = true, .launch_available = true};
  rows = actions(source);
  ASSERT_EQ(rows.size(), 39u);
  const auto shown = titles(rows);
  EXPECT_EQ(shown[3], "Export Movie…");
  EXPECT_EQ(shown[4], "Start from Scratch");
  for (const char* title : {"Remove from Favourites", "Switch to Tovi", "Hide Looks Library", "Hide Modulation",
                            "End A/B Compare", "Clear B", "Stop MIDI Learn", "Go Live", "Play Set", "Hold Program",
                            "Resume Program", "Add Current Look to Session"})
    EXPECT_NE(std::find(shown.begin(), shown.end(), title), shown.end()) << title;

  // At 64 session looks the add action disappears from the table, whereas the Perform menu keeps
  // its item and turns it off.
  source.perform.session_look_count = 64;
  const auto full = titles(actions(source));
  EXPECT_EQ(std::find(full.begin(), full.end(), "Add Current Look to Session"), full.end());
}

TEST_F(Search, ActionsShowTheShortcutOfTheirCommand) {
  // The export row exists only with media loaded, and its shortcut is looked up below.
  source.media_loaded = true;
  std::vector<std::pair<std::string, std::optional<std::string>>> shortcuts;
  // Rows are keyed by the text of their command, arguments included, so each setup page is its own
  // key, as in "SetupPage(Osc)".
  for (const auto& row : actions(source)) shortcuts.emplace_back(text(row.command), row.shortcut);
  const auto of = [&](std::string_view command) {
    return std::find_if(shortcuts.begin(), shortcuts.end(), [&](const auto& s) { return s.first == command; })->second;
  };
  EXPECT_EQ(of("Open"), "Ctrl+O");
  EXPECT_EQ(of("Export"), "Ctrl+R");
  EXPECT_EQ(of("HoldB"), "Ctrl+B");
  EXPECT_EQ(of("Setup"), "Ctrl+,");
  EXPECT_EQ(of("TapTempo"), "T");
  for (auto none : {"Surprise", "Scratch", "Favourite", "Split", "Degauss", "SetupPage(Osc)", "Updates"})
    EXPECT_EQ(of(none), std::nullopt) << none;
}

TEST_F(Search, BrowsingShowsRecentFavouritesSuggestionsAndCategories) {
  // "builtin:gone" names no look in the source and is skipped without leaving a gap. Recent looks
  // keep the order given here.
  source.recent_looks = {"builtin:Glow", "builtin:gone", "builtin:Warm VHS"};
  source.favourites = {"builtin:Hi8 Home", "builtin:gone"};
  for (const char* query : {"", "  "}) {
    const auto result = sections(source, query, Scope::All);
    EXPECT_EQ(section_titles(result),
              (std::vector<std::string>{"Recent", "Favourites", "Suggested", "Tape", "Tube", "Studio"}));
    // Recent names look 2 first: the first look of that id.
    EXPECT_EQ(ids(result), (std::vector<std::string>{
                               "Recent|look:2", "Recent|look:1", "Favourites|look:3", "Suggested|action:Surprise",
                               "Suggested|action:Mutate", "Suggested|action:Open", "Suggested|action:Scratch",
                               "Suggested|action:SaveSession", "Tape|look:1", "Tape|look:3", "Tube|look:2",
                               "Studio|look:4"}));
  }
  // Recent is cut at eight rows, and repeated ids are not merged, so twelve equal entries still
  // give eight. With no favourites left, their section is omitted and Suggested moves up.
  source.recent_looks.assign(12, "builtin:Warm VHS");
  source.favourites.clear();
  const auto result = sections(source, "", Scope::All);
  EXPECT_EQ(result.front().items.size(), 8u);
  EXPECT_EQ(result[1].title, "Suggested");
}

TEST_F(Search, AnEmptyQueryInOneScopeListsEverythingUnscored) {
  // Clean Slate, look 0, is not listed when browsing, though typing its name finds it.
  EXPECT_EQ(ids(sections(source, "", Scope::Looks)),
            (std::vector<std::string>{"Looks|look:1", "Looks|look:2", "Looks|look:3", "Looks|look:4"}));
  EXPECT_EQ(ids(sections(source, "", Scope::Controls)),
            (std::vector<std::string>{"Controls|control:" + descs[0].key, "Controls|control:" + descs[1].key,
                                      "Controls|control:" + descs[2].key}));
  EXPECT_EQ(sections(source, "", Scope::Actions).front().items.size(), 33u);
}

TEST_F(Search, TheBestMatchOfAllKindsBecomesTheTopHit) {
  // "Clean Slate" scores 1039 as a name; "Start from Scratch" only through
  // its keywords.
  auto result = sections(source, "Clean", Scope::All);
  ASSERT_FALSE(result.empty());
  EXPECT_EQ(result[0].title, "Top Hit");
  EXPECT_EQ(ids(result)[0], "Top Hit|look:0");
  // The keyword text has 25 characters, so the prefix scores 975, and half of that in whole
  // numbers is 487. The look's name gets 1000 − 11 + 50 = 1039 and wins clearly.
  EXPECT_EQ(score("clean reset neutral blank", "clean") / 2, 487);
  const auto all = ids(result);
  EXPECT_NE(std::find(all.begin(), all.end(), "Actions|action:Scratch"), all.end());
  EXPECT_EQ(std::find(all.begin(), all.end(), "Looks|look:0"), all.end()) << "the top hit is listed twice";

  // Two looks named alike: the later one wins; the earlier stays under Looks.
  result = sections(source, "glow", Scope::All);
  // Both names score 1000 − 4 + 50 = 1046, which is why the order of the looks has to decide.
  EXPECT_EQ(ids(result)[0], "Top Hit|look:4");
  EXPECT_EQ(ids(result)[1], "Looks|look:2");
  // The control labelled "Glow Amount" follows in its own section, and
  // actions whose keywords hold g, l, o, w in order last.
  EXPECT_EQ(section_titles(result), (std::vector<std::string>{"Top Hit", "Looks", "Controls", "Actions"}));

  // A scope keeps to its kind.
  EXPECT_EQ(section_titles(sections(source, "glow", Scope::Controls)), std::vector<std::string>{"Top Hit"});
  // A query that matches nothing gives no sections at all, not empty ones.
  EXPECT_TRUE(sections(source, "zzz", Scope::All).empty());
}

TEST_F(Search, TheTopHitNeedsSixHundred) {
  // Containment in a name: 600 − n + 50.
  for (const auto& [length, top] : std::vector<std::pair<std::size_t, bool>>{{50, true}, {51, false}}) {
    std::string name(length, 'a');
    // The letter stands inside a run of others, so it counts as contained and not as the start of
    // a word. A name of 50 characters gives 600 − 50 + 50 = 600 and just qualifies; 51 gives 599
    // and stays an ordinary row.
    name[20] = 'q';
    looks = {look(name, "Long")};
    source.looks = looks;
    const auto result = sections(source, "q", Scope::Looks);
    ASSERT_FALSE(result.empty());
    EXPECT_EQ(result[0].title == "Top Hit", top) << length;
  }
}

TEST_F(Search, SummariesAliasesAndTagsFindLooks) {
  looks[2].aliases = {"Bloom"};
  looks[3].character = {"grainy"};
  source.looks = looks;
  // The word occurs only in the summary of look 1. It is found, but stays under Looks because it
  // scores too low for a Top Hit.
  EXPECT_EQ(ids(sections(source, "smear", Scope::Looks)), std::vector<std::string>{"Looks|look:1"});
  // An alias counts half: (1000 − 5) / 2; a tag a third: (1000 − 6) / 3.
  EXPECT_EQ(ids(sections(source, "bloom", Scope::Looks)), std::vector<std::string>{"Looks|look:2"});
  // The query is a prefix of the tag "grainy", so the result is 331 in whole numbers, and the
  // alias above gives 497. Both stay below the 600 a Top Hit needs.
  EXPECT_EQ(ids(sections(source, "grain", Scope::Looks)), std::vector<std::string>{"Looks|look:3"});
}

TEST_F(Search, EntriesNumberTheRowsAcrossSections) {
  source.recent_looks = {"builtin:Warm VHS"};
  source.favourites = {"builtin:Warm VHS"};
  const auto list = entries(sections(source, "", Scope::All));
  // Positions run on from one section to the next, so a single selection index covers the whole
  // list.
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].position, i);
  EXPECT_EQ(list[0].id, "Recent|look:1");
  EXPECT_EQ(list[1].id, "Favourites|look:1");
  // The two rows have different ids but stand for the same look, and items compare by what they
  // point to.
  EXPECT_TRUE(list[0].item == list[1].item);
  EXPECT_TRUE(Item::of_action({Command::SetupPage, SetupPage::Osc}) ==
              Item::of_action({Command::SetupPage, SetupPage::Osc}));
  // The page is part of an action's identity, so opening two different setup pages makes two
  // different items.
  EXPECT_FALSE(Item::of_action({Command::SetupPage, SetupPage::Osc}) ==
               Item::of_action({Command::SetupPage, SetupPage::Midi}));
}

}  // namespace
}  // namespace ov_views::shell::command_palette::search
