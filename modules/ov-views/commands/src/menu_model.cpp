/*
 * Turns a MenuState snapshot into the application's menus as plain data, with no widget involved.
 * build() calls one function per menu, and each returns its name with a list of labels, commands
 * and checked or disabled flags. No state is kept between calls, so equal snapshots give equal
 * menus, and whatever an item must show has to be in the snapshot. MenuBars::fill() takes the
 * result and makes the Qt menus from it, reading each item's kind before it touches the command.
 */
#include "ov_views/shell/menus/menu_model.h"

#include "ov_core/utf8.h"
#include "ov_ui/text_editor/actions.h"
#include "ov_views/shell/menus/commands.h"
#include "path_components.h"

namespace ov_views::shell::menus {
namespace {

namespace editor = ov_ui::text_editor;
using ItemKind = MenuItem::Kind;

// Both start as false, so an item made without flags is enabled and carries no check mark. Being
// an aggregate, it lets a call name just the flag it needs, as in {.disabled = !s.can_undo}.
struct Flags {
  bool checked = false;
  bool disabled = false;
};

// Makes a command item from a command of any type; the kind is not set here but left at MenuItem's
// default. The submenu, separator and services items have no command and are built without this
// function.
template <class A>
MenuItem item(std::string label, A command, Flags flags = {}, EditRole role = EditRole::None) {
  MenuItem made;
  made.label = std::move(label);
  // Held as a shared pointer to const, so copies of the item, and the closure the menu bar
  // connects to its action, share one command that nobody can change.
  made.command = std::make_shared<const A>(std::move(command));
  made.role = role;
  made.checked = flags.checked;
  made.disabled = flags.disabled;
  return made;
}

MenuItem separator() { return MenuItem{.kind = ItemKind::Separator}; }

Menu application(const MenuState& s) {
  // Carries a kind and a label but no command. Code that walks the items has to look at the kind
  // first, as the menu bar does when it skips this one.
  MenuItem services{.kind = ItemKind::Services, .label = "Services"};
  return {"ORVELUNE",
          {item("About ORVELUNE", About()),
           item("Check for Updates…", CheckForUpdates(), {.disabled = !s.updater_available}), separator(),
           item("Setup…", OpenSetup()), separator(), services, separator(), item("Hide ORVELUNE", Hide()),
           item("Hide Others", HideOthers()), item("Show All", ShowAll()), separator(),
           item("Quit ORVELUNE", Quit())}};
}

// The submenu of recent sessions is built first, as the menu's initializer takes it whole. The
// items after "Save Session As…" are appended one by one, since the recovery pair may or may not
// come between.
Menu file(const MenuState& s) {
  MenuItem recent{.kind = ItemKind::Submenu, .label = "Open Recent Session"};
  // The command keeps the whole path while the label shows its last component. Two sessions of one
  // name in different folders therefore read the same but open different files.
  for (const auto& path : s.recent_sessions)
    recent.items.push_back(item(recent_session_label(path), OpenRecentSession(path)));
  Menu menu{"File",
            {item("Finder…", TogglePalette()), separator(), item("New Session", NewSession()),
             item("Open Media…", OpenMedia()), item("Open Session…", OpenSession()), std::move(recent),
             item(s.unsaved_changes ? "Save Session…" : "Save Session", SaveSession()),
             item("Save Session As…", SaveSessionAs())}};
  // Offered as a pair or left out altogether, not greyed.
  if (s.recovery_available) {
    menu.items.push_back(item("Recover Last Session…", RecoverSession()));
    menu.items.push_back(item("Discard Last Session Recovery", DiscardSessionRecovery()));
  }
  // A braced list of MenuItem has const elements, so the loop copies each one into the menu. The
  // export label arrives without its ellipsis, which is added here: "Export Movie" becomes "Export
  // Movie…".
  for (auto&& next : {separator(), item("Render Queue…", OpenRenderQueue()),
                      item(s.export_label + "…", RequestExport(), {.disabled = !s.export_enabled}), separator(),
                      separator(), item("Close", CloseWindow()), item("Close All", CloseAllWindows())})
    menu.items.push_back(next);
  return menu;
}

// Undo and Redo follow the snapshot; the other commands are enabled here whatever holds the focus.
// The menu bar leaves those others alone when it greys items on opening, but checks Undo and Redo
// again against the focused element.
Menu edit(const MenuState& s) {
  return {"Edit",
          {item("Undo", editor::Undo(), {.disabled = !s.can_undo}, EditRole::Undo),
           item("Redo", editor::Redo(), {.disabled = !s.can_redo}, EditRole::Redo), separator(),
           item("Cut", editor::Cut(), {}, EditRole::Cut), item("Copy", editor::Copy(), {}, EditRole::Copy),
           item("Paste", editor::Paste(), {}, EditRole::Paste), item("Delete", editor::Delete()),
           item("Select All", editor::SelectAll(), {}, EditRole::SelectAll)}};
}

// The two modes are checked from one flag and its negation, so one of them is marked at any time.
// Modulation tells its state by its label instead of a check mark.
Menu view(const MenuState& s) {
  return {"View",
          {item(std::string(kSimpleModeName), ShowSimpleMode(), {.checked = s.simple_mode}),
           item(std::string(kFullModeName), ShowFullMode(), {.checked = !s.simple_mode}), separator(),
           item("Reset Layout", ResetLayout()),
           item("Show Looks Library", ToggleLibrary(), {.checked = s.library_shown}),
           item(s.modulation_shown ? "Hide Modulation" : "Show Modulation", ToggleModulation()),
           item("Reset All Parameters", ResetAllParameters()),
           item("Control Sounds", ToggleControlSounds(), {.checked = s.control_sounds}),
           item("Larger Controls", ToggleLargerControls(), {.checked = s.larger_controls}),
           item("Picture Only", ToggleViewer(), {.checked = s.viewer_open}), separator(), item("Zoom In", ZoomIn()),
           item("Zoom Out", ZoomOut()), item("Zoom to Fit", Fit()), separator(),
           item("MIDI Learn", ToggleMidiLearn(), {.checked = s.midi_learn})}};
}

// An open finder disables stepping through looks and the split. The two items that act on a held B
// depend on b_held alone and stay enabled while the finder is open.
Menu looks(const MenuState& s) {
  return {"Looks",
          {item("Previous Look", PreviousLook(), {.disabled = s.finder_open}),
           item("Next Look", NextLook(), {.disabled = s.finder_open}), separator(),
           item("A/B Split", ToggleSplit(), {.checked = s.split, .disabled = s.finder_open}),
           item("Hold Current Look as B", HoldB()),
           item("Compare with Original", ClearB(), {.disabled = !s.b_held}),
           item("Swap A and B", SwapAB(), {.disabled = !s.b_held}), separator(),
           item("Save to Library…", SaveLook()), item("Favourite", ToggleFavourite(), {.checked = s.favourite}),
           separator(), item("Import Look…", ImportLook()), item("Export Look…", ExportLook())}};
}

Menu perform(const MenuState& s) {
  const PerformMenu& p = s.perform;
  // Compares the full number of session looks, not the length of the list shown below, which
  // perform_menu() cuts at nine. Testing the list's size would stop the count at nine however many
  // the session holds.
  const bool room = p.session_look_count < kMaxSessionLooks;
  Menu menu{"Perform",
            {item("Go Live", TakeLiveForProgram(), {.disabled = !p.can_edit}),
             item("Play Set", TakeTimelineForProgram(), {.disabled = !p.play_set_available}),
             item("Hold Program", HoldProgram(), {.disabled = !p.hold_available}),
             item("Resume Program", ResumeProgram(), {.disabled = !p.hold_available}),
             item("Next Step or Change", NextStep(), {.disabled = !p.hold_available}),
             item("Previous Step or Change", PreviousStep(), {.disabled = !p.hold_available}), separator(),
             item(p.session_looks_shown ? "Show Looks Library" : "Show Session Looks", ToggleSessionLooks()),
             item("Add Current Look to Session", AddCurrentLookToSession(),
                  {.disabled = !(p.can_edit && p.launch_available && room)}),
             item("Add Library Look to Session Looks", AddLibraryLookToSession(),
                  {.disabled = !(p.can_edit && room)})}};
  // With no session looks the separator, the numbered items and the next and previous items are
  // all left out.
  if (!p.session_looks.empty()) {
    menu.items.push_back(separator());
    // A look is triggered by its zero-based place in the list, so the third item carries 2. This
    // holds because perform_menu() takes the looks from the front of the session's list in order;
    // sorting or filtering here would make items trigger the wrong look.
    std::uint64_t position = 0;
    for (const auto& look : p.session_looks)
      menu.items.push_back(item(look.name, TriggerSessionLook(position++),
                                {.checked = look.current, .disabled = !p.launch_available}));
    menu.items.push_back(item("Next Session Look", NextSessionLook()));
    menu.items.push_back(item("Previous Session Look", PreviousSessionLook()));
  }
  menu.items.push_back(separator());
  menu.items.push_back(item("Tap Tempo", TapTempo()));
  menu.items.push_back(item("Restart Bar", RestartBar()));
  return menu;
}

Menu playback(const MenuState& s) {
  // True without a movie, and also while the finder is open over one. A playing movie then still
  // reads "Pause", but greyed.
  const bool inactive = !s.movie || s.finder_open;
  const Flags flags{.disabled = inactive};
  return {"Playback",
          {item(s.movie && s.movie->playing ? "Pause" : "Play", TogglePlay(), flags),
           item("Next Frame", NextFrame(), flags), item("Previous Frame", PreviousFrame(), flags),
           item("Go to Start", GoToStart(), flags),
           // Without a movie there is no loop to show as on.
           item("Loop Whole Movie", ToggleLoop(), {.checked = s.movie && s.movie->looping, .disabled = inactive})}};
}

// Takes the state it does not need, so that build() can call it like the other menus.
Menu window(const MenuState&) {
  return {"Window",
          {item("Minimize", Minimize()), item("Zoom", Zoom()), separator(),
           item("ORVELUNE Render Queue", OpenRenderQueue()), item("ORVELUNE Setup", ShowSetupWindow()), separator(),
           item("Bring All to Front", BringAllToFront())}};
}

Menu help(const MenuState&) {
  return {"Help",
          {item("Workflow Guide…", OpenWorkflowGuide()), item("Reference Guide…", OpenReferenceGuide()),
           item("Keyboard Shortcuts…", ShowKeyboardShortcuts()), separator(),
           item("Acknowledgements", OpenAcknowledgements())}};
}

}  // namespace

// Gives the last component of the path as display text, or an empty string when the path has no
// components or ends in "/", "." or "..", which name no file. The text is for showing and cannot
// lead back to the session; the command carries the path for that.
std::string recent_session_label(std::string_view path) {
  const auto parts = detail::path_components(path);
  if (parts.empty()) return {};
  const auto last = parts.back();
  if (last == "/" || last == "." || last == "..") return {};
  return ov_core::utf8::lossy(last);
}

// The order here is the order along the menu bar. The menu bar finds "View" and "Window" by name
// to add the desktop's own items, so renaming either menu here would silently drop those
// additions.
std::vector<Menu> build(const MenuState& state) {
  return {application(state), file(state), edit(state),     view(state), looks(state),
          perform(state),     playback(state), window(state), help(state)};
}

}  // namespace ov_views::shell::menus
