/*
 * Checks build, which turns a MenuState snapshot into a list of menus as plain data, with no
 * widget involved. The outline helpers flatten a menu into lines of text, so a test can compare
 * its order, labels, check marks and disabled items in one go. Commands, edit roles and submenus
 * do not show in those lines and are read from the items themselves. Several tests pick lines by
 * index, so inserting an item into a menu shifts the positions they rely on.
 */
#include "ov_views/shell/menus/menu_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ov_views/shell/menus/commands.h"

namespace ov_views::shell::menus {
namespace {

using Lines = std::vector<std::string>;

// A menu as lines: "label" with " ✓" when checked and " (off)" when
// disabled, "—" for a separator, "> label" for a submenu.
Lines outline(const std::vector<MenuItem>& items) {
  // Does not go down into submenus and shows neither a check mark nor a disabled state for them;
  // their items need an outline call of their own.
  Lines lines;
  for (const auto& item : items) {
    switch (item.kind) {
      case MenuItem::Kind::Separator: lines.push_back("—"); break;
      case MenuItem::Kind::Services: lines.push_back("[Services]"); break;
      case MenuItem::Kind::Submenu: lines.push_back("> " + item.label); break;
      case MenuItem::Kind::Command:
        // Both marks can appear together, check first: "Loop Whole Movie ✓ (off)".
        lines.push_back(item.label + (item.checked ? " ✓" : "") + (item.disabled ? " (off)" : ""));
        break;
    }
  }
  return lines;
}

// Returns a reference into the given list, which therefore has to outlive the result. The tests
// that keep the reference hold the list in a local variable.
const Menu& menu(const std::vector<Menu>& menus, const std::string& name) {
  for (const auto& m : menus)
    if (m.name == name) return m;
  // An unknown name adds a failure and yields an empty menu, so the caller compares against no
  // lines.
  static const Menu none;
  ADD_FAILURE() << "no menu " << name;
  return none;
}

// The list from build is a temporary that lives until the end of this expression, long enough for
// outline to copy the text out.
Lines outline(const MenuState& state, const std::string& name) { return outline(menu(build(state), name).items); }

// Makes a state with `count` session looks of which at most nine are listed, named "Look 1"
// onwards; the third is the current one. With 12, nine entries are listed while session_look_count
// stays 12.
PerformMenu perform_with(std::uint64_t count, bool can_edit = true, bool launch = true) {
  PerformMenu perform{.session_look_count = count, .can_edit = can_edit, .hold_available = true,
                      .launch_available = launch};
  for (std::uint64_t i = 0; i < std::min<std::uint64_t>(count, 9); ++i)
    perform.session_looks.push_back({"Look " + std::to_string(i + 1), i == 2});
  return perform;
}

// With a default state no movie, export label or history exists, so the items that need them are
// off and the export item is a bare ellipsis.
TEST(MenuBuild, TheStartUpBar) {
  const auto menus = build(MenuState{});
  Lines names;
  for (const auto& m : menus) names.push_back(m.name);
  EXPECT_EQ(names, (Lines{"ORVELUNE", "File", "Edit", "View", "Looks", "Perform", "Playback", "Window", "Help"}));
  EXPECT_EQ(outline(menu(menus, "ORVELUNE").items),
            (Lines{"About ORVELUNE", "Check for Updates… (off)", "—", "Setup…", "—", "[Services]", "—",
                   "Hide ORVELUNE", "Hide Others", "Show All", "—", "Quit ORVELUNE"}));
  EXPECT_EQ(outline(menu(menus, "File").items),
            (Lines{"Finder…", "—", "New Session", "Open Media…", "Open Session…", "> Open Recent Session",
                   "Save Session", "Save Session As…", "—", "Render Queue…", "… (off)", "—", "—", "Close",
                   "Close All"}));
  EXPECT_EQ(outline(menu(menus, "Edit").items),
            (Lines{"Undo (off)", "Redo (off)", "—", "Cut", "Copy", "Paste", "Delete", "Select All"}));
  EXPECT_EQ(outline(menu(menus, "View").items),
            (Lines{"Tovi", "Full Controls ✓", "—", "Reset Layout", "Show Looks Library", "Show Modulation",
                   "Reset All Parameters", "Control Sounds", "Larger Controls", "Picture Only", "—", "Zoom In",
                   "Zoom Out", "Zoom to Fit", "—", "MIDI Learn"}));
  EXPECT_EQ(outline(menu(menus, "Looks").items),
            (Lines{"Previous Look", "Next Look", "—", "A/B Split", "Hold Current Look as B",
                   "Compare with Original (off)", "Swap A and B (off)", "—", "Save to Library…", "Favourite", "—",
                   "Import Look…", "Export Look…"}));
  // No movie: nothing to play, and no loop to show as on.
  EXPECT_EQ(outline(menu(menus, "Playback").items),
            (Lines{"Play (off)", "Next Frame (off)", "Previous Frame (off)", "Go to Start (off)",
                   "Loop Whole Movie (off)"}));
  EXPECT_EQ(outline(menu(menus, "Window").items),
            (Lines{"Minimize", "Zoom", "—", "ORVELUNE Render Queue", "ORVELUNE Setup", "—", "Bring All to Front"}));
  EXPECT_EQ(outline(menu(menus, "Help").items),
            (Lines{"Workflow Guide…", "Reference Guide…", "Keyboard Shortcuts…", "—", "Acknowledgements"}));
  // Only the Edit items carry the system's editing roles.
  for (const auto& m : menus) {
    // The role checks below go by position: 0 is Undo, 7 is Select All, and 6 is Delete, which
    // carries no role although it sits among the editing items.
    if (m.name == "Edit") continue;
    for (const auto& item : m.items) EXPECT_EQ(item.role, EditRole::None) << item.label;
  }
  EXPECT_EQ(menu(menus, "Edit").items[0].role, EditRole::Undo);
  EXPECT_EQ(menu(menus, "Edit").items[7].role, EditRole::SelectAll);
  EXPECT_EQ(menu(menus, "Edit").items[6].role, EditRole::None);
}

TEST(MenuBuild, ThePerformMenuFollowsTheSessionLooks) {
  MenuState twelve{.perform = perform_with(12)};
  EXPECT_EQ(outline(twelve, "Perform"),
            (Lines{"Go Live", "Play Set (off)", "Hold Program", "Resume Program", "Next Step or Change",
                   "Previous Step or Change", "—", "Show Session Looks", "Add Current Look to Session",
                   "Add Library Look to Session Looks", "—", "Look 1", "Look 2", "Look 3 ✓", "Look 4", "Look 5",
                   "Look 6", "Look 7", "Look 8", "Look 9", "Next Session Look", "Previous Session Look", "—",
                   "Tap Tempo", "Restart Bar"}));
  const auto menus = build(twelve);
  // The first look is at index 11: six transport items, a separator, three items for the session
  // looks and a second separator come before it. Positions in the command count from 0.
  const auto& items = menu(menus, "Perform").items;
  for (std::uint64_t position = 0; position < 9; ++position)
    EXPECT_TRUE(items[11 + position].command->equals(TriggerSessionLook(position)));

  // The two add items follow different rules. Both go off at 64 session looks, with 63 still
  // allowing one more, and both need can_edit; adding the current look also needs launching, so
  // perform_with(3, true, false) turns off that one alone.
  struct Case {
    PerformMenu perform;
    const char* add_current;
    const char* add_library;
  };
  for (const auto& c : std::vector<Case>{
           {perform_with(63), "Add Current Look to Session", "Add Library Look to Session Looks"},
           {perform_with(64), "Add Current Look to Session (off)", "Add Library Look to Session Looks (off)"},
           {perform_with(3, true, false), "Add Current Look to Session (off)", "Add Library Look to Session Looks"},
           {perform_with(3, false, true), "Add Current Look to Session (off)",
            "Add Library Look to Session Looks (off)"},
       }) {
    const auto lines = outline(MenuState{.perform = c.perform}, "Perform");
    EXPECT_EQ(lines[8], c.add_current) << c.perform.session_look_count;
    EXPECT_EQ(lines[9], c.add_library) << c.perform.session_look_count;
  }
  // Without launching, the session looks are listed but off.
  EXPECT_EQ(outline(MenuState{.perform = perform_with(1, true, false)}, "Perform")[11], "Look 1 (off)");

  // With no session looks, the list, its next and previous items and one separator drop out
  // together, so no two separators are left side by side.
  EXPECT_EQ(outline(MenuState{.perform = perform_with(0)}, "Perform"),
            (Lines{"Go Live", "Play Set (off)", "Hold Program", "Resume Program", "Next Step or Change",
                   "Previous Step or Change", "—", "Show Session Looks", "Add Current Look to Session",
                   "Add Library Look to Session Looks", "—", "Tap Tempo", "Restart Bar"}));
  PerformMenu shown = perform_with(0);
  // The item names what choosing it brings up, so it turns round once the session looks are
  // already shown.
  shown.session_looks_shown = true;
  EXPECT_EQ(outline(MenuState{.perform = shown}, "Perform")[7], "Show Looks Library");
}

TEST(MenuBuild, LabelsAndStatesFollowTheSnapshot) {
  // MovieState takes playing first and looping second: this movie plays and does not loop, hence
  // "Pause" and an unchecked loop item.
  MenuState playing{.export_label = "Export Timeline", .export_enabled = true, .split = true,
                    .movie = MovieState{true, false}, .simple_mode = true, .modulation_shown = true};
  EXPECT_EQ(outline(playing, "Playback"),
            (Lines{"Pause", "Next Frame", "Previous Frame", "Go to Start", "Loop Whole Movie"}));
  EXPECT_EQ(outline(playing, "File")[10], "Export Timeline…");
  EXPECT_EQ(outline(playing, "View")[0], "Tovi ✓");
  EXPECT_EQ(outline(playing, "View")[1], "Full Controls");
  EXPECT_EQ(outline(playing, "View")[5], "Hide Modulation");
  EXPECT_EQ(outline(playing, "Looks")[3], "A/B Split ✓");

  // An open finder switches the playback items off even though a movie is loaded. The loop keeps
  // its check mark, since being checked and being disabled are independent.
  MenuState looping{.movie = MovieState{false, true}, .finder_open = true};
  EXPECT_EQ(outline(looping, "Playback"),
            (Lines{"Play (off)", "Next Frame (off)", "Previous Frame (off)", "Go to Start (off)",
                   "Loop Whole Movie ✓ (off)"}));
  EXPECT_EQ(outline(looping, "Looks")[0], "Previous Look (off)");
  EXPECT_EQ(outline(looping, "Looks")[1], "Next Look (off)");
  EXPECT_EQ(outline(looping, "Looks")[3], "A/B Split (off)");

  // Awkward paths for the recent list: the root and one ending in ".." have no name to show and
  // give an empty label, a trailing slash is ignored, and a byte that is not valid UTF-8 becomes
  // the replacement character.
  MenuState recovering{.recent_sessions = {"/shows/Opening.orvelune", "/", "/a/..", "/a/b/", std::string("/x/\xff.orvelune")},
                       .unsaved_changes = true, .recovery_available = true, .b_held = true,
                       .updater_available = true, .can_undo = true};
  const auto file = outline(recovering, "File");
  EXPECT_EQ(std::vector<std::string>(file.begin() + 6, file.begin() + 10),
            (Lines{"Save Session…", "Save Session As…", "Recover Last Session…", "Discard Last Session Recovery"}));
  const auto menus = build(recovering);
  const auto& recent = menu(menus, "File").items[5];
  EXPECT_EQ(outline(recent.items), (Lines{"Opening.orvelune", "", "", "b", "\uFFFD.orvelune"}));
  // equals treats "/a/b" and "/a/b/" as one session, while the command keeps the path exactly as
  // it was given, as the next check shows.
  EXPECT_TRUE(recent.items[3].command->equals(OpenRecentSession("/a/b")));
  EXPECT_EQ(static_cast<const OpenRecentSession&>(*recent.items[3].command).path, "/a/b/");
  EXPECT_EQ(outline(recovering, "Looks")[5], "Compare with Original");
  EXPECT_EQ(outline(recovering, "ORVELUNE")[1], "Check for Updates…");
  EXPECT_EQ(outline(recovering, "Edit")[0], "Undo");
}

}  // namespace
}  // namespace ov_views::shell::menus
