// What the menu bar shows, captured from the model: a plain value compared
// field by field, so that the bar is rebuilt only when it changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov_model::model {
class Model;
}

namespace ov_views::shell::menus {

// The two interface modes: the compact panel ("Tovi", the default) and the
// whole signal chain, named here for the menu, the palette, the shortcut
// sheet and the deck alike. The stored uiMode words are the preferences'.
inline constexpr std::string_view kSimpleModeName = "Tovi";
inline constexpr std::string_view kFullModeName = "Full Controls";

// The limit of session looks in a session.
inline constexpr std::uint64_t kMaxSessionLooks = 64;

struct SessionLookItem {
  std::string name{};
  bool current = false;
  bool operator==(const SessionLookItem&) const = default;
};

// The Perform menu's data.
struct PerformMenu {
  std::vector<SessionLookItem> session_looks{};  // the first nine
  std::uint64_t session_look_count = 0;
  bool can_edit = false;            // the performance can be edited: Go Live
  bool hold_available = false;      // no session look open for editing, no export
  bool play_set_available = false;  // the recorded set can play
  bool session_looks_shown = false; // the sidebar shows the session looks
  bool launch_available = false;    // no export, and no recording of moves running
  bool operator==(const PerformMenu&) const = default;
};

struct MovieState {
  bool playing = false;
  bool looping = false;
  bool operator==(const MovieState&) const = default;
};

struct MenuState {
  std::vector<std::string> recent_sessions{};
  bool unsaved_changes = false;
  bool recovery_available = false;
  std::string export_label{};  // "Save Frame", "Export Movie" or "Export Timeline"
  bool export_enabled = false;
  PerformMenu perform{};
  bool split = false;
  bool b_held = false;
  std::optional<MovieState> movie{};  // none while no movie is loaded
  bool updater_available = false;
  bool can_undo = false;
  bool can_redo = false;
  bool finder_open = false;
  bool simple_mode = false;
  bool library_shown = false;
  bool modulation_shown = false;
  bool control_sounds = false;
  bool larger_controls = false;
  bool viewer_open = false;
  bool midi_learn = false;
  bool favourite = false;
  // A default value is the bar of start-up, before anything is known: every
  // flag false, no movie, nothing listed.
  bool operator==(const MenuState&) const = default;
};

// What the capture cannot read from the model: the windows' and the
// updater's state and the Finder's open flag.
struct CaptureContext {
  bool finder_open = false;
  bool updater_available = false;  // an update controller exists
  bool viewer_open = false;        // the picture-only window is open
  // Whether the main deck shows the library now (it gives way where the
  // window has no room); unknown: as the preference says.
  std::optional<bool> library_on_screen;
};

// Reads only. Unreadable or absent preferences read as the field says.
MenuState capture(const ov_model::model::Model& model, const CaptureContext& context);

// The Perform menu's part alone, as the palette also reads it.
PerformMenu perform_menu(const ov_model::model::Model& model);

// Whether the interface shows the compact panel: uiMode absent or anything
// but the full mode's word.
bool is_simple(const ov_model::model::Model& model);

// "Save Frame", "Export Movie" or "Export Timeline" for what is loaded.
std::string export_label(const ov_model::model::Model& model);
// A still, a movie or a live source is loaded.
bool has_media(const ov_model::model::Model& model);

}  // namespace ov_views::shell::menus
