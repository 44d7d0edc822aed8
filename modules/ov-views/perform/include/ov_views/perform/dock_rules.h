// The live dock's behaviour apart from drawing: what its keys may do, the
// set lane's blocks, the set menu and what its items send, the look drop and
// the popovers' widths. Read from the model, answered as plain values.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ov_model/model/intent.h"

namespace ov_model::model {
class Model;
}

namespace ov_views::shell::perform::dock {

using PerformIntent = ov_model::perform_controller::Intent;

struct Loop {
  double start = 0;
  double end = 0;
  bool enabled = false;
};

// What one render of the dock reads of the model.
struct DockState {
  bool recording = false;
  // False while recording, exporting or editing a session look.
  bool keys_enabled = false;
  bool steps_exist = false;
  bool held = false;
  bool take_in_progress = false;
  std::uint8_t launch = 0;   // Now, Beat, Bar, 2 Bars, 4 Bars
  std::uint8_t advance = 0;  // Off, every hit, every N beats
  bool arrange = false;
  bool can_play_set = false;
  bool can_edit = false;
  bool has_recorded_set = false;
  bool outputs_on = false;
  bool song_placed = false;
  bool movie_file = false;
  double bpm = 120;
  std::uint8_t beat = 0;  // in the bar
  double position = 0;    // never below 0
  std::optional<Loop> loop;
  std::size_t steps = 0;
};
DockState read_dock(const ov_model::model::Model& model);

// Whether the sequence canvas shows: steps exist or auto-advance is on.
bool shows_sequence(const DockState& state);

// "m:ss": whole minutes, then the whole seconds left.
std::string position_text(double seconds);

// The clock and settings popovers: the window's width less 16 px, kept
// within 300 px and `widest`.
float popover_width(float window_width, float widest);
inline constexpr float kClockWidest = 1100;
inline constexpr float kSettingsWidest = 760;

struct LaneBlock {
  double left = 0;   // fraction of the lane
  double width = 0;  // fraction of the lane
  std::string name;
  bool current = false;
  bool operator==(const LaneBlock&) const = default;
};
struct SetLane {
  std::vector<LaneBlock> blocks;
  double playhead = 0;  // fraction, 0 … 1
  std::string label;    // "Recorded set, 2 look changes"
  std::string empty_text;  // shown when there are no blocks
  bool operator==(const SetLane&) const = default;
};
SetLane set_lane(const ov_model::model::Model& model, const DockState& state);

// The set menu's rows, for a menu built from `state`.
struct MenuRow {
  std::string id;  // empty: a separator
  std::string label;
  bool enabled = true;
  std::optional<bool> checked;
};
std::vector<MenuRow> set_menu(const DockState& state);

// What choosing a set-menu item does, with the playhead and loop captured
// when the menu was drawn.
struct MenuChoice {
  std::optional<PerformIntent> intent;
  bool open_settings = false;
};
MenuChoice choose_set_menu(std::string_view id, const DockState& drawn);

// The intent a look dropped on the dock sends: a library look is appended
// as the last step while the performance may be edited; anything else
// sends nothing.
std::optional<PerformIntent> drop_intent(std::string_view key, const DockState& state);

// The Play set key: back to live while the set drives the picture, else
// play the set.
PerformIntent play_set_intent(const DockState& state);

}  // namespace ov_views::shell::perform::dock
