// The inspector's own state apart from drawing: navigation, search, the
// comparison list, the open menus, drags and gestures, and everything the
// state does with the model host (preference writes, intents, the change
// events). The panel widget renders from it; tests drive it without one.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "ov_model/model/changes.h"
#include "ov_model/model/control_search.h"
#include "ov_prefs/key.h"
#include "ov_prefs/value.h"
#include "ov_ui/menu/menu_rows.h"
#include "ov_ui/update.h"
#include "ov_views/shell/inspector/comparisons.h"
#include "ov_views/shell/inspector/editors.h"
#include "ov_views/shell/inspector/navigation.h"

namespace ov_model {
struct Intent;
}
namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::inspector {

inline constexpr double kMinWidth = 400;
inline constexpr double kMaxWidth = 680;
inline constexpr double kDefaultWidth = 460;

// The stored inspectorWidth as the panel takes it: clamped when a finite
// Double, else the default.
double stored_width(const ov_prefs::PrefValue* stored);
// What a resize writes for `width`.
double width_to_store(double width);

struct Point {
  double x = 0;
  double y = 0;
};

namespace menu_target {
struct Control {
  ParamId param;
  Point position;
};
struct RingingBand {
  std::uint64_t band = 1;
  Point position;
};
struct Stage {
  std::string id;
  Point position;
};
}  // namespace menu_target
using RackMenu = std::variant<menu_target::Control, menu_target::RingingBand, menu_target::Stage>;

enum class HeaderMenu : std::uint8_t { Closed, Actions, ChooseLook };

struct ResizeDrag {
  float start_x = 0;
  double start_width = 0;
};

// What a drag surface reports, as far as gestures care.
enum class SurfacePhase : std::uint8_t { Began, Ended, Other };

// A category of a matching list with its controls in display order.
struct MatchGroup {
  navigation::Category category;
  std::vector<ParamId> params;
};

enum class Palette : std::uint8_t { Colorizer = 0, Synth = 1 };

class ControlsState {
 public:
  // The width the deck's layout gave the panel, which may be less than the
  // stored one where the window has no room for it; none before the first
  // layout, or while the panel is not placed.
  using WidthCell = std::function<std::optional<double>()>;

  ControlsState(std::shared_ptr<model_host::ModelHost> host, WidthCell width_cell = nullptr);
  ~ControlsState();
  ControlsState(const ControlsState&) = delete;
  ControlsState& operator=(const ControlsState&) = delete;

  // Called whenever the panel must render again.
  std::function<void()> notify;
  // Called when the search list should go back to its top.
  std::function<void()> scroll_detail_to_top;

  model_host::ModelHost& host() const { return *host_; }
  const Model& model() const;

  // ---- Preferences ----
  // The panel's width as laid out, else as stored.
  double width() const;
  void set_width(double width);
  void set_preference(ov_prefs::Key key, ov_prefs::PrefValue value);
  // A string-array preference; any other type or none is empty.
  std::vector<std::string> string_list(ov_prefs::Key key) const;
  bool comfortable() const;

  // ---- Resize groove ----
  void groove_pressed(float x);
  void groove_moved(float x, bool left_button_held);
  void groove_released();

  // ---- Sections ----
  std::set<std::string> open_section_ids() const;
  bool is_section_open(const std::string& id, std::size_t changed_count, const std::set<std::string>& open) const;
  void set_sections_open(const std::string& id, bool open);

  // ---- Categories and order ----
  std::vector<navigation::Category> ordered_categories() const;
  std::vector<std::string> family_order(const std::string& id) const;
  void move_category(const std::string& moved, const std::string& target, bool after);
  void select_stage(const std::string& label);
  // The family key's click, with the state it was shown in.
  void toggle_family(const std::string& identifier, bool shown_collapsed);
  bool family_collapsed(std::size_t family, bool filtering) const;

  // ---- Search and comparison ----
  bool compare_active() const;
  std::string trimmed_query() const;
  void set_search(std::string text);
  void set_filter(InspectorFilter filter);
  void refresh_comparison();
  // The prelude of a render: the comparison list only grows while shown.
  void grow_comparison();
  std::vector<MatchGroup> matching_groups() const;
  // The line shown when no category matches.
  std::string empty_text() const;

  // ---- Menus ----
  void open_look_actions(Point at);
  std::vector<ov_ui::menu::MenuItem> look_action_items() const;
  void look_action_chosen(const std::optional<std::string>& item);
  std::vector<ov_ui::menu::MenuItem> look_choice_items() const;
  void look_chosen(const std::optional<std::string>& item);
  void open_menu(RackMenu target);
  std::vector<ov_ui::menu::MenuItem> stage_menu_items(const std::string& id) const;
  std::vector<ov_ui::menu::MenuItem> ringing_menu_items(std::uint64_t band) const;
  std::vector<ov_ui::menu::MenuItem> control_menu_items(ParamId param) const;
  void menu_chosen(const std::optional<std::string>& item);

  // ---- Model events, gestures, settling ----
  // The handler of one change bit; true when the panel should render.
  bool changed(ov_model::changes::Changes bit);
  void gesture(const std::string& key, SurfacePhase phase);
  void finish_interactions();

  // Intents from the panel: dropped while a modal dialog is up.
  void dispatch(ov_model::Intent intent);
  // The control sound of a key, skipped after shut-down or while modal.
  void play(std::uint8_t kind);

  // ---- State (read by the panel, and by tests) ----
  std::vector<navigation::Category> categories;
  std::string selected_stage;
  std::string search_query;
  InspectorFilter view_filter = InspectorFilter::All;
  std::set<std::string> comparison_snapshot;
  std::set<std::string> expanded_families;
  std::set<std::string> closed_sections;
  bool simple_mode = false;
  std::optional<RackMenu> menu_target;
  HeaderMenu header_menu = HeaderMenu::Closed;
  Point header_menu_anchor;
  std::optional<ResizeDrag> resize_drag;
  std::optional<std::pair<std::string, std::uint64_t>> open_gesture;
  std::uint64_t gesture_count = 0;
  std::uint64_t ringing_band = 1;
  std::array<std::uint64_t, 2> palette_stops{1, 1};
  std::array<std::int32_t, 2> palette_modes{0, 0};
  bool duotone_b = false;
  std::optional<editors::Editor> open_editor;
  Point editor_anchor;
  std::optional<editors::GradientDrag> gradient_drag;
  std::optional<editors::QualifierDrag> qualifier_drag;
  std::optional<std::string> source_b_error;
  // A control drawn since the last check is moved by modulation.
  bool modulation_requested = false;

  const ov_model::control_search::ControlSearchIndex& search_index() const { return search_index_; }

 private:
  void redraw();
  std::optional<std::size_t> family_of(const std::string& id) const;

  std::shared_ptr<model_host::ModelHost> host_;
  WidthCell width_cell_;
  std::string compared_look_;  // the look the comparison list was made against
  ov_model::control_search::ControlSearchIndex search_index_;
  ov_ui::Subscription subscription_;
  ov_ui::Subscription finish_subscription_;
};

}  // namespace ov_views::shell::inspector
