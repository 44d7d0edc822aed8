/*
 * Checks the shortcut sheet's content as data, without building a widget: which keys each row
 * shows, what a row shows when a command has no binding, and how sections fall into columns. Rows
 * are found by their visible label, so renaming a label in the table fails these tests too.
 */
#include "ov_views/shell/shortcuts/shortcuts.h"

#include <gtest/gtest.h>

#include "ov_ui/text_editor/actions.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/menus/key_bindings.h"

namespace ov_views::shell::shortcuts {
namespace {

const Row& row_labelled(std::string_view label) {
  // Kept for the whole run, because the function hands out references into it.
  static const auto all = columns();
  for (const auto& column : all)
    for (const auto& section : column)
      for (const auto& row : section.rows)
        if (row.label == label) return row;
  // Not fatal: the caller goes on with an empty row, so the remaining cases still run.
  ADD_FAILURE() << "no row " << label;
  static const Row none;
  return none;
}

TEST(ShortcutSheet, RowsShowTheKeysInForce) {
  struct Case {
    std::string_view row;
    std::string keys;
  };
  // Compared character for character: the range has an en dash and zoom out a minus sign, not
  // hyphens.
  for (const auto& c : std::vector<Case>{
           {"Launch session look 1–9", "1–9"},
           {"Undo / redo", "Ctrl+Z / Ctrl+Shift+Z"},
           {"Zoom in / out / fit", "Ctrl++ / Ctrl+− / Ctrl+0"},
           {"Tovi / Full Controls", "Ctrl+1 / Ctrl+2"},
           {"Previous / next look", "[ / ]"},
           {"Play / pause", "Space"},
           {"Keyboard shortcuts", "?"},
           {"Close this sheet", "Esc"},
           {"Picture only with the mouse", "Double-click"},
       }) {
    EXPECT_EQ(row_labelled(c.row).keys_label(), c.keys) << c.row;
  }
  // Every row of the sheet names keys of the table.
  for (const auto& column : columns())
    for (const auto& section : column)
      for (const auto& row : section.rows) EXPECT_TRUE(row.keys_label()) << row.label;
}

TEST(ShortcutSheet, ACommandWithoutABindingLeavesItsRowWithoutKeys) {
  // Stands in for the key lookup: Undo keeps its label, yet losing Redo alone empties the whole
  // row.
  const auto without_redo = [](const ov_ui::Action& command) -> std::optional<std::string> {
    if (command.name() == ov_ui::text_editor::Redo::kName) return std::nullopt;
    return menus::shortcut_label(command);
  };
  EXPECT_EQ(row_labelled("Undo / redo").keys_label(without_redo), std::nullopt);
  const auto without_nine = [](const ov_ui::Action& command) -> std::optional<std::string> {
    // Positions count from zero, so 8 is the look on key 9. The name is tested first, as the cast
    // holds only for that command.
    if (command.name() == menus::TriggerSessionLook::kName &&
        static_cast<const menus::TriggerSessionLook&>(command).position == 8)
      return std::nullopt;
    return menus::shortcut_label(command);
  };
  // One gap in the range gives no label at all, not a shortened "1–8".
  EXPECT_EQ(row_labelled("Launch session look 1–9").keys_label(without_nine), std::nullopt);
}

TEST(ShortcutSheet, ThreeColumnsOfSections) {
  std::vector<std::vector<std::string>> titles;
  for (const auto& column : columns()) {
    titles.emplace_back();
    for (const auto& section : column) titles.back().push_back(section.title);
  }
  EXPECT_EQ(titles, (std::vector<std::vector<std::string>>{{"LOOKS & CONTROLS", "PICTURE"},
                                                           {"PROGRAM", "PLAYBACK", "APP & FINDER"},
                                                           {"SEQUENCE · WHEN FOCUSED"}}));
}

}  // namespace
}  // namespace ov_views::shell::shortcuts
