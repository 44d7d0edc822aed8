/*
 * Checks the table of commands and the command types behind it: how many there are, their kinds,
 * which windows forward them, how they are built from JSON, compared and cloned. The tests that
 * need a registry share one that is filled on first use. The counts and positions are written out
 * in full, so adding, removing or moving a command means changing the numbers here too.
 */
#include "ov_views/shell/menus/commands.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace ov_views::shell::menus {
namespace {

// A function static, filled once for the whole run. This matters because a second registration
// into the same registry is refused.
ov_ui::ActionRegistry& registry() {
  static ov_ui::ActionRegistry registry = [] {
    ov_ui::ActionRegistry made;
    EXPECT_TRUE(register_commands(made).ok());
    return made;
  }();
  return registry;
}

TEST(CommandSet, HoldsTheSeventyEightCommandsWithTheirKindsAndForwarding) {
  const auto set = command_set();
  ASSERT_EQ(set.size(), 78u);
  std::set<std::string_view> names;
  // Indexed by the numeric value of the kind, so the four kinds have to be numbered 0 to 3.
  int kinds[4] = {};
  int secondary = 0, panel = 0;
  for (const auto& info : set) {
    names.insert(info.name);
    ++kinds[static_cast<int>(info.kind)];
    // The flags are booleans and add 0 or 1 each.
    secondary += info.forwarded_from_secondary;
    panel += info.forwarded_from_panel;
    // Only deck commands are forwarded; every one of them is registered.
    if (info.forwarded_from_secondary || info.forwarded_from_panel) {
      EXPECT_EQ(info.kind, CommandKind::Deck) << info.name;
    }
    EXPECT_TRUE(registry().contains(info.name)) << info.name;
    if (info.kind != CommandKind::Sheet) {
      EXPECT_TRUE(info.name.starts_with("orvelune::")) << info.name;
    }
  }
  // As many different names as entries, so no name occurs twice.
  EXPECT_EQ(names.size(), 78u);
  // The four kinds add up to the whole: 58 + 11 + 7 + 2 = 78. Of the 58 deck commands 54 are
  // forwarded; the four that are not appear in the cases below with both flags false.
  EXPECT_EQ(kinds[static_cast<int>(CommandKind::Deck)], 58);
  EXPECT_EQ(kinds[static_cast<int>(CommandKind::Application)], 11);
  EXPECT_EQ(kinds[static_cast<int>(CommandKind::Platform)], 7);
  EXPECT_EQ(kinds[static_cast<int>(CommandKind::Sheet)], 2);
  EXPECT_EQ(secondary, 54);
  EXPECT_EQ(panel, 54);

  struct Case {
    std::size_t index;  // from 1, as the program lists them
    std::string_view name;
    CommandKind kind;
    bool secondary, panel;
  };
  for (const auto& c : std::vector<Case>{
           {1, "orvelune::NewSession", CommandKind::Deck, true, true},
           {3, "orvelune::DiscardSessionRecovery", CommandKind::Deck, true, true},
           {10, "orvelune::CloseWindow", CommandKind::Application, false, false},
           {17, "orvelune::ShowFullMode", CommandKind::Deck, true, true},
           {22, "orvelune::ToggleMidiLearn", CommandKind::Deck, false, false},
           {25, "orvelune::ToggleFullscreen", CommandKind::Deck, false, false},
           {50, "orvelune::Minimize", CommandKind::Platform, false, false},
           {52, "shortcut_sheet::DismissShortcutSheet", CommandKind::Sheet, false, false},
           {60, "orvelune::ShowKeyboardShortcutsFromKey", CommandKind::Deck, false, false},
           {66, "orvelune::CloseViewer", CommandKind::Deck, false, false},
           {69, "orvelune::OpenRecentSession", CommandKind::Deck, true, true},
           {70, "orvelune::TriggerSessionLook", CommandKind::Deck, true, true},
           {72, "orvelune::Quit", CommandKind::Application, false, false},
           {74, "sheet::DismissSheet", CommandKind::Sheet, false, false},
           {78, "orvelune::HideOthers", CommandKind::Platform, false, false},
       }) {
    // The cases count from 1 and the set from 0, so case 78 reads element 77.
    const auto& info = set[c.index - 1];
    EXPECT_EQ(info.name, c.name);
    EXPECT_EQ(info.kind, c.kind) << c.name;
    EXPECT_EQ(info.forwarded_from_secondary, c.secondary) << c.name;
    EXPECT_EQ(info.forwarded_from_panel, c.panel) << c.name;
  }
  EXPECT_EQ(command_info("orvelune::OpenRecentSession")->documentation, "File › Open Recent Session › <file name>.");
  EXPECT_EQ(command_info("orvelune::TogglePlay")->documentation, "");
  // An unknown name gives a null pointer, so callers have to check before they read a field.
  EXPECT_EQ(command_info("orvelune::Nothing"), nullptr);
  // Registered once: a second registration is refused.
  EXPECT_FALSE(register_commands(registry()).ok());
}

TEST(CommandSet, BuildsFromJsonExceptTheTwoWithData) {
  // Null, a number and an object with unknown fields all build the same command: one without data
  // ignores its arguments.
  for (const auto& arguments : {nlohmann::json(), nlohmann::json(42), nlohmann::json{{"x", 1}, {"path", "/a"}}}) {
    auto built = registry().build("orvelune::NextLook", arguments);
    ASSERT_TRUE(built.ok()) << arguments.dump();
    EXPECT_TRUE((*built)->equals(NextLook()));
  }
  EXPECT_EQ(registry().build("sheet::DismissSheet", nullptr).value()->name(), "sheet::DismissSheet");
  // Even a plausible position is refused, so these two commands can be made in code but not from
  // JSON.
  EXPECT_EQ(TriggerSessionLook::from_json({{"position", 3}}).error(),
            "orvelune::TriggerSessionLook cannot be built from JSON");
  EXPECT_EQ(OpenRecentSession::from_json({{"path", "/tmp/a.orvelune"}}).error(),
            "orvelune::OpenRecentSession cannot be built from JSON");
  // The registry names the action before the command's own message.
  EXPECT_EQ(registry().build("orvelune::TriggerSessionLook", {{"position", 3}}).error(),
            "action \"orvelune::TriggerSessionLook\": orvelune::TriggerSessionLook cannot be built from JSON");
}

TEST(CommandSet, ComparesByTypeAndData) {
  EXPECT_TRUE(TogglePlay().equals(TogglePlay()));
  EXPECT_FALSE(TogglePlay().equals(ToggleLoop()));
  // Commands of one type differ by their data, and commands of different types are unequal
  // whatever they hold.
  EXPECT_FALSE(TriggerSessionLook(0).equals(TriggerSessionLook(1)));
  EXPECT_TRUE(TriggerSessionLook(3).equals(TriggerSessionLook(3)));
  EXPECT_FALSE(TriggerSessionLook(0).equals(OpenRecentSession("")));
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // Paths are compared part by part: "/a//b/./c/" loses its empty and "." parts and equals
  // "/a/b/c". A leading "./" still counts, so "./a" is not "a", and a relative path is not an
  // absolute one.
  for (const auto& c : std::vector<Case>{
           {"/a//b/./c/", "/a/b/c", true},
           {"/a/b/c", "/a/b/c/", true},
           {"/a/./b", "/a/b", true},
           {"/a/b/c", "/a/b/d", false},
           {"a/b", "/a/b", false},
           {"./a", "a", false},
           {"a/b", "a//b/", true},
           {"", "", true},
       }) {
    EXPECT_EQ(OpenRecentSession(c.a).equals(OpenRecentSession(c.b)), c.equal) << c.a << " vs " << c.b;
  }
}

TEST(CommandSet, AClonedRecentSessionKeepsItsPath) {
  auto original = std::make_unique<OpenRecentSession>("/shows/opening night.orvelune");
  auto copy = original->clone();
  // The original goes before the copy is read, so a clone that merely pointed at the first path
  // would be caught.
  original.reset();
  EXPECT_EQ(static_cast<const OpenRecentSession&>(*copy).path, "/shows/opening night.orvelune");
  // The temporary clone lives to the end of the full expression, long enough for its position to
  // be read.
  EXPECT_EQ(static_cast<const TriggerSessionLook&>(*TriggerSessionLook(7).clone()).position, 7u);
}

}  // namespace
}  // namespace ov_views::shell::menus
