/*
 * Checks the application's key table first as data and then as behaviour. The first two tests
 * compare the rows of key_bindings() with a written-out copy, in order, and check the label text
 * that menus show for a command. The Contexts fixture then installs the same bindings in a router
 * and asks which command a keystroke finds for a given focus path. Commands are compared as text
 * made by describe(), and none of them is run. A changed row has to be changed in the copy too,
 * and in the context cases when it alters which binding matches.
 */
#include "ov_views/shell/menus/key_bindings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ov_ui/text_editor/actions.h"
#include "ov_views/shell/menus/commands.h"

namespace ov_views::shell::menus {
namespace {

using ov_ui::KeyNode;

// The name of a command, with a session look's position.
std::string describe(const ov_ui::Action& action) {
  std::string text(action.name());
  // Nine rows share this one command name, so the position is what tells them apart: key "1" gives
  // "orvelune::TriggerSessionLook 0". The cast relies on the name check just before it.
  if (action.name() == TriggerSessionLook::kName)
    text += " " + std::to_string(static_cast<const TriggerSessionLook&>(action).position);
  return text;
}

TEST(KeyBindings, TheTableInOrderWithTheLabelsItsFirstBindingsGive) {
  // Predicates are compared as text, so reordering the terms of one in the real table fails the
  // test even if its meaning stays the same.
  const std::string P1 = "Orvelune && !OvTextEditor";
  const std::string P2 = "Orvelune";
  // For plain keys such as letters, digits and brackets, which must stay out of the way of text
  // fields, menus, popovers and keys of their own on a control. OvDeckKey is not excluded, so "h"
  // still works with the focus there.
  const std::string P3 =
      "Orvelune && !OvTextEditor && !OvSimpleKey && !OvInspectorKey && !OvContextMenu && !OvPopover";
  // Used by Space alone. It adds OvDeckKey and OvPanelWindow to the exclusions but leaves out
  // OvContextMenu and OvPopover, so Space still plays with a context menu in the path.
  const std::string P4 =
      "Orvelune && !OvTextEditor && !OvSimpleKey && !OvInspectorKey && !OvDeckKey && !OvPanelWindow";
  // The arrow keys and "l" also give way to a live sequence, while "n", "p" and the digits keep to
  // P3 and go on working there.
  const std::string P5 = P3 + " && !OvLiveSequence";
  struct Row {
    const char* keystroke;
    std::string command;
    std::string predicate;
    const char* label;  // null: not the command's first binding
  };
  // Row order is part of what is checked. It decides which binding of a command supplies the
  // label, and which of two matches on the same element wins, as with Escape in a utility window.
  const std::vector<Row> table = {
      {"secondary-,", "orvelune::OpenSetup", "", "Ctrl+,"},
      {"secondary-h", "orvelune::Hide", "", "Ctrl+H"},
      {"alt-secondary-h", "orvelune::HideOthers", "", "Ctrl+Alt+H"},
      {"secondary-q", "orvelune::Quit", "", "Ctrl+Q"},
      {"secondary-k", "orvelune::TogglePalette", "", "Ctrl+K"},
      {"secondary-1", "orvelune::ShowSimpleMode", "", "Ctrl+1"},
      {"secondary-2", "orvelune::ShowFullMode", "", "Ctrl+2"},
      {"ctrl-space", "orvelune::TogglePalette", "", nullptr},
      {"?", "orvelune::ShowKeyboardShortcutsFromKey", P1, "?"},
      {"secondary-n", "orvelune::NewSession", "", "Ctrl+N"},
      {"secondary-o", "orvelune::OpenMedia", "", "Ctrl+O"},
      {"secondary-shift-o", "orvelune::OpenSession", "", "Ctrl+Shift+O"},
      {"secondary-s", "orvelune::SaveSession", "", "Ctrl+S"},
      {"alt-secondary-s", "orvelune::SaveSessionAs", "", "Ctrl+Alt+S"},
      {"secondary-r", "orvelune::RequestExport", "", "Ctrl+R"},
      {"secondary-e", "orvelune::ExportImage", "", "Ctrl+E"},
      {"secondary-w", "orvelune::CloseWindow", "", "Ctrl+W"},
      {"alt-secondary-w", "orvelune::CloseAllWindows", "", "Ctrl+Alt+W"},
      {"secondary-z", "ov_text_editor::Undo", P2, "Ctrl+Z"},
      {"secondary-shift-z", "ov_text_editor::Redo", P2, "Ctrl+Shift+Z"},
      {"secondary-shift-l", "orvelune::ToggleLibrary", "", "Ctrl+Shift+L"},
      {"alt-secondary-o", "orvelune::ToggleModulation", "", "Ctrl+Alt+O"},
      {"secondary-shift-r", "orvelune::ResetAllParameters", "", "Ctrl+Shift+R"},
      {"secondary-shift-f", "orvelune::ToggleViewer", "", "Ctrl+Shift+F"},
      {"secondary-return", "orvelune::ToggleViewer", "", nullptr},
      {"secondary-=", "orvelune::ZoomIn", "", "Ctrl++"},
      {"secondary--", "orvelune::ZoomOut", "", "Ctrl+\u2212"},
      {"secondary-0", "orvelune::Fit", "", "Ctrl+0"},
      {"alt-secondary-m", "orvelune::ToggleMidiLearn", "", "Ctrl+Alt+M"},
      {"[", "orvelune::PreviousLook", P3, "["},
      {"]", "orvelune::NextLook", P3, "]"},
      {"secondary-[", "orvelune::PreviousLook", P1, nullptr},
      {"secondary-]", "orvelune::NextLook", P1, nullptr},
      {"\\", "orvelune::ToggleSplit", P3, "\\"},
      {"secondary-b", "orvelune::HoldB", "", "Ctrl+B"},
      {"secondary-shift-s", "orvelune::SaveLook", P2, "Ctrl+Shift+S"},
      {"h", "orvelune::HoldProgram", P3, "H"},
      {"r", "orvelune::ResumeProgram", P3, "R"},
      {"n", "orvelune::NextStep", P3, "N"},
      {"p", "orvelune::PreviousStep", P3, "P"},
      {"t", "orvelune::TapTempo", P3, "T"},
      {"space", "orvelune::TogglePlay", P4, "Space"},
      {"right", "orvelune::NextFrame", P5, "→"},
      {"left", "orvelune::PreviousFrame", P5, "←"},
      {"up", "orvelune::GoToStart", P5, "↑"},
      {"l", "orvelune::ToggleLoop", P5, "L"},
      {"secondary-m", "orvelune::Minimize", "", "Ctrl+M"},
      {"escape", "orvelune::CloseViewer", P2, "Esc"},
      {"enter", "ov_text_editor::Submit", "SaveLookDialog", "Enter"},
      {"escape", "ov_text_editor::Escape", "SaveLookDialog", "Esc"},
      {"1", "orvelune::TriggerSessionLook 0", P3, "1"},
      {"2", "orvelune::TriggerSessionLook 1", P3, "2"},
      {"3", "orvelune::TriggerSessionLook 2", P3, "3"},
      {"4", "orvelune::TriggerSessionLook 3", P3, "4"},
      {"5", "orvelune::TriggerSessionLook 4", P3, "5"},
      {"6", "orvelune::TriggerSessionLook 5", P3, "6"},
      {"7", "orvelune::TriggerSessionLook 6", P3, "7"},
      {"8", "orvelune::TriggerSessionLook 7", P3, "8"},
      {"9", "orvelune::TriggerSessionLook 8", P3, "9"},
      {"escape", "shortcut_sheet::DismissShortcutSheet", "ShortcutSheet", "Esc"},
      {"escape", "sheet::DismissSheet", "OvSheet", "Esc"},
      // The menus go on showing Ctrl+W for Close.
      {"escape", "orvelune::CloseWindow", "OvUtilityWindow", "Ctrl+W"},
  };
  const auto rows = key_bindings();
  // Stops the test on a size mismatch, since the loop indexes both lists with the same i.
  ASSERT_EQ(rows.size(), table.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(table[i].keystroke);
    EXPECT_EQ(rows[i].keystroke, table[i].keystroke);
    EXPECT_EQ(describe(*rows[i].action), table[i].command);
    EXPECT_EQ(rows[i].context, table[i].predicate);
    // A label belongs to the command and not to the row. TogglePalette is bound to secondary-k
    // first, so its label is Ctrl+K, and the later ctrl-space row holds null to skip the check.
    if (table[i].label) {
      EXPECT_EQ(shortcut_label(*rows[i].action), table[i].label);
    }
  }
}

TEST(KeyBindings, CommandsWithoutABindingHaveNoLabel) {
  // Positions 0 to 8 are bound to the keys 1 to 9, so 9 is the first without a key. The lookup
  // therefore has to compare the position as well as the name; position 0 below gives "1".
  EXPECT_EQ(shortcut_label(TriggerSessionLook(9)), std::nullopt);
  EXPECT_EQ(shortcut_label(ToggleFavourite()), std::nullopt);
  EXPECT_EQ(shortcut_label(OpenRecentSession("/a.orvelune")), std::nullopt);
  EXPECT_EQ(shortcut_label(TriggerSessionLook(0)), "1");
  // These three keystrokes are not in the table, so their labels can only come from formatting the
  // keystroke itself.
  EXPECT_EQ(keystroke_label("secondary-left"), "Ctrl+←");
  EXPECT_EQ(keystroke_label("backspace"), "Backspace");
  EXPECT_EQ(keystroke_label("delete"), "Delete");
}

// The application's table on a router of its own, dispatched along focus
// paths built from key contexts.
class Contexts : public ::testing::Test {
 protected:
  // The table names text-editor actions (Undo, Redo, Submit, Escape) beside the application's
  // commands, so both sets are registered before the bindings go in. A constructor cannot use
  // ASSERT_TRUE, which returns from the function; a failed registration is recorded and the test
  // body still runs.
  Contexts() {
    EXPECT_TRUE(register_commands(router.registry()).ok());
    ov_ui::text_editor::register_actions(router.registry());
    install_key_bindings(router);
  }

  // The command a key press sends with the focus at the end of `contexts`
  // (the root first; "-" for an element without a context); empty when no
  // binding of the table matches.
  std::string command(const char* keystroke, const std::vector<std::string>& contexts) {
    // Owns the nodes while path holds plain pointers to them in root-to-focus order. Each node has
    // its own allocation, so the pointers stay valid when this vector grows.
    std::vector<std::unique_ptr<KeyNode>> nodes;
    std::vector<KeyNode*> path;
    for (const auto& context : contexts) {
      nodes.push_back(std::make_unique<KeyNode>());
      // One string can put several names on a single node, as "Orvelune OvUtilityWindow
      // OvPanelWindow" does. The parse result is dereferenced unchecked, so test contexts must be
      // well formed.
      if (context != "-") nodes.back()->set_context(*ov_ui::KeyContext::parse(context));
      path.push_back(nodes.back().get());
    }
    // Only looks the bindings up. The first match is the one that takes the key, and the tests
    // compare that one alone.
    const auto matched = router.bindings_for(*ov_ui::Keystroke::parse(keystroke), path);
    return matched.empty() ? std::string() : describe(*matched.front()->action);
  }

  // Googletest builds a new fixture for each test, so bindings do not pile up from one test to the
  // next.
  ov_ui::KeyRouter router;
};

TEST_F(Contexts, EachKeyFindsTheCommandItsContextsAllow) {
  const std::vector<std::string> deck = {"Orvelune", "-"};
  const std::vector<std::string> text_field = {"Orvelune", "OvTextEditor"};
  // The root alone would satisfy Space's predicate, yet the case below expects no match. A negated
  // name therefore counts wherever it stands in the path, not just on the element that carries
  // "Orvelune".
  const std::vector<std::string> deck_key = {"Orvelune", "OvDeckKey"};
  const std::vector<std::string> context_menu = {"Orvelune", "OvContextMenu"};
  const std::vector<std::string> popover = {"Orvelune", "OvPopover"};
  const std::vector<std::string> sequence = {"Orvelune", "OvLiveSequence"};
  // With no context at all, only rows with an empty predicate can match: secondary-k is found,
  // secondary-z is not.
  const std::vector<std::string> setup = {"-", "-"};
  const std::vector<std::string> panel = {"Orvelune OvUtilityWindow OvPanelWindow", "-"};
  struct Case {
    const char* keystroke;
    const std::vector<std::string>* where;
    const char* command;
  };
  // The list is a temporary that lives until the loop ends; its pointers refer to the named paths
  // above.
  for (const auto& c : std::vector<Case>{
           {"?", &deck, "orvelune::ShowKeyboardShortcutsFromKey"},
           {"?", &text_field, ""},
           {"secondary-k", &text_field, "orvelune::TogglePalette"},
           {"space", &deck, "orvelune::TogglePlay"},
           {"space", &deck_key, ""},
           {"h", &deck_key, "orvelune::HoldProgram"},
           {"[", &deck_key, "orvelune::PreviousLook"},
           {"\\", &deck_key, "orvelune::ToggleSplit"},
           {"1", &deck_key, "orvelune::TriggerSessionLook 0"},
           {"t", &context_menu, ""},
           {"]", &popover, ""},
           {"5", &popover, ""},
           {"left", &context_menu, ""},
           {"l", &popover, ""},
           {"space", &context_menu, "orvelune::TogglePlay"},
           {"right", &sequence, ""},
           {"l", &sequence, ""},
           {"space", &sequence, "orvelune::TogglePlay"},
           {"n", &sequence, "orvelune::NextStep"},
           {"9", &sequence, "orvelune::TriggerSessionLook 8"},
           {"7", &deck, "orvelune::TriggerSessionLook 6"},
           {"secondary-z", &deck, "ov_text_editor::Undo"},
           {"secondary-z", &setup, ""},
           {"secondary-shift-s", &setup, ""},
           {"h", &setup, ""},
           {"secondary-k", &setup, "orvelune::TogglePalette"},
           {"ctrl-space", &setup, "orvelune::TogglePalette"},
           {"secondary-return", &deck, "orvelune::ToggleViewer"},
           // The detached panel takes the deck's keys but Space: nothing
           // ringed, it must not play the movie behind.
           {"space", &panel, ""},
           {"t", &panel, "orvelune::TapTempo"},
           {"secondary-r", &panel, "orvelune::RequestExport"},
       }) {
    EXPECT_EQ(command(c.keystroke, *c.where), c.command) << c.keystroke;
  }
}

// Five rows bind Escape, so several can match one path. The deepest matching context wins even
// against a later row: ShortcutSheet inside OvSheet takes the key although the OvSheet row comes
// after it. When one element matches two rows, as "Orvelune OvUtilityWindow" does, the later row,
// CloseWindow, is expected over CloseViewer.
TEST_F(Contexts, EscapeClosesTheInnermostThing) {
  struct Case {
    std::vector<std::string> where;
    const char* command;
  };
  for (const auto& c : std::vector<Case>{
           {{"Orvelune", "-"}, "orvelune::CloseViewer"},
           {{"SaveLookDialog", "-"}, "ov_text_editor::Escape"},
           {{"Orvelune", "SaveLookDialog"}, "ov_text_editor::Escape"},
           {{"Orvelune", "OvSheet", "ShortcutSheet"}, "shortcut_sheet::DismissShortcutSheet"},
           {{"Orvelune", "OvSheet", "-"}, "sheet::DismissSheet"},
           // Setup, the render queue and the guides; the detached panel
           // takes the deck's keys as well.
           {{"OvUtilityWindow", "-"}, "orvelune::CloseWindow"},
           {{"Orvelune OvUtilityWindow", "-"}, "orvelune::CloseWindow"},
           {{"OvUtilityWindow", "SaveLookDialog"}, "ov_text_editor::Escape"},
           {{"-"}, ""},
       }) {
    EXPECT_EQ(command("escape", c.where), c.command) << ::testing::PrintToString(c.where);
  }
  // Enter is bound for the dialog alone, so on the deck it finds nothing.
  EXPECT_EQ(command("enter", {"SaveLookDialog"}), "ov_text_editor::Submit");
  EXPECT_EQ(command("enter", {"Orvelune"}), "");
}

}  // namespace
}  // namespace ov_views::shell::menus
