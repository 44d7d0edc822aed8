// The modulation drawer's behaviour apart from drawing: which routes it
// lists and which is selected, how its controls turn into model intents, the
// route actions and menu, the live readings it keeps and when it must redraw
// on its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ov_model/model/intent.h"
#include "ov_views/shell/modulation/content.h"
#include "ov_views/shell/modulation/rack.h"
#include "ov_views/shell/modulation/route_summary.h"

namespace ov_ui::deck {
struct KnobEvent;
}

namespace ov_views::shell::modulation {

// Where the drawer reads the model and sends its intents; the model host in
// the application.
class DrawerPort {
 public:
  virtual ~DrawerPort() = default;
  virtual const Model& model() const = 0;
  virtual void dispatch(ov_model::Intent intent) = 0;
  virtual void play_feedback(std::uint8_t control_sound) = 0;
};

struct RouteKey {
  std::uint32_t slot = 0;
  bool global = false;

  friend bool operator==(const RouteKey&, const RouteKey&) = default;
  friend auto operator<=>(const RouteKey&, const RouteKey&) = default;
};

// The recent readings of a sound route, oldest first.
struct ReadingHistory {
  static constexpr std::size_t kSamples = 90;
  static constexpr double kInterval = 0.025;

  std::deque<double> samples;
  double last = 0;
  bool started = false;

  // Takes `value` at time `t` unless the last sample is younger than the
  // interval; keeps the newest 90.
  void sample(double t, double value);
  std::vector<double> values() const { return {samples.begin(), samples.end()}; }
};

struct RouteReadings {
  ReadingHistory response;
  ReadingHistory sound;
};

// A wave route's motion as its live reading draws it.
struct WaveDescription {
  std::int64_t shape = 0;
  double rate = 0;
  double depth = 0;
  bool running = false;
  double scroll = 0;
  bool per_line = false;
};
WaveDescription wave(const Slot& slot);
// "Not moving", or the rate and the depth ("0.50 Hz, depth +50%").
std::string wave_reading(const WaveDescription& wave);

struct RouteMenuItem {
  std::string label;
  std::string id;  // empty for the separator and headers
  bool enabled = true;
  bool header = false;
};
std::vector<RouteMenuItem> route_menu_items(bool global, bool enabled, bool can_move, bool can_duplicate);

// The row's accessible name.
std::string route_accessible_name(const RouteSummary& route);

// The control sound a deck key's feedback kind asks for.
std::uint8_t key_feedback_sound(std::uint8_t kind);

// The change bits the drawer follows.
inline constexpr std::uint32_t kDrawerChanges = 0x2F3;

enum class OverlayKind : std::uint8_t {
  DestinationPicker = 0,
  SourcePicker = 1,
  NewRouteSource = 2,
  RouteMenu = 3,
  RoutesMenu = 4,
  SessionSound = 5,
  Guide = 6
};

struct DrawerOverlay {
  OverlayKind kind = OverlayKind::DestinationPicker;
  float x = 0;
  float y = 0;
  std::optional<std::uint32_t> slot;
  std::optional<bool> global;  // none: a destination picker for a route not made yet
};

struct FineTune {
  bool open = false;
  std::uint32_t tab = 0;
};

class DrawerState {
 public:
  using Clock = std::chrono::steady_clock;

  explicit DrawerState(DrawerPort& port, Clock::time_point epoch = Clock::now());

  DrawerPort& port() const { return port_; }

  // This look's visible slots in slot order, then those kept across looks.
  std::vector<RouteSummary> visible_rows() const;
  std::optional<RouteKey> selected_row() const;
  // The same, from rows the caller has already read.
  std::optional<RouteKey> selected_row(const std::vector<RouteSummary>& rows) const;
  void select(RouteKey key) { selected_ = key; }
  const std::optional<RouteKey>& selected() const { return selected_; }
  // Drops a selection that is no longer visible and takes over the model's
  // request to focus a modulator.
  void consume_focused_modulator();

  // Whether a change set concerns the drawer.
  static bool follows(std::uint32_t changes) { return (changes & kDrawerChanges) != 0; }

  void set_setting(bool global, std::uint32_t slot, std::string_view field, double value);
  void set_enabled(std::uint32_t slot, bool global, bool on);
  void set_source(bool global, std::uint32_t slot, std::uint32_t shape, std::optional<std::int32_t> reading);
  void knob_event(std::uint32_t slot, bool global, const SmallKnob& knob, const ov_ui::deck::KnobEvent& event);
  // One wheel turn on the amount slider: a whole gesture at once.
  void wheel_amount(std::uint32_t slot, bool global, double step);
  // "bypass", "remove", "move" or "duplicate"; any other id does nothing.
  void route_action(std::uint32_t slot, bool global, std::string_view id);
  bool can_move(std::uint32_t slot, bool global) const;
  bool can_duplicate(bool global) const;
  // Ends an open knob gesture.
  void finish_interactions();
  const std::optional<std::pair<std::string, std::uint64_t>>& knob_gesture() const { return knob_gesture_; }

  // Overlays: one at a time.
  void open_overlay(DrawerOverlay overlay);
  void close_overlay() { overlay_.reset(); }
  const std::optional<DrawerOverlay>& overlay() const { return overlay_; }
  std::string destination_query;
  // The destinations chosen last, newest first, at most five.
  std::vector<std::uint32_t> recent_destinations;
  std::optional<std::size_t> highlighted;
  bool focus_search_pending = false;
  bool menu_scope = false;
  // The session sound strip's source menu, while open: where, and whether
  // it lists the live inputs only.
  std::optional<std::pair<float, float>> audio_menu;
  bool audio_inputs_only = false;

  // The live readings of a sound route: sampled while it listens.
  RouteReadings& readings(RouteKey key) { return readings_[key]; }
  void sample_readings(const RouteSummary& route, double t);
  double seconds_since_epoch(Clock::time_point now) const;

  std::map<RouteKey, FineTune>& fine_tune() { return fine_tune_; }
  const FineTune* fine_tune(RouteKey key) const {
    const auto found = fine_tune_.find(key);
    return found == fine_tune_.end() ? nullptr : &found->second;
  }
  // The recent taps of the clock block's tap key.
  TapTempo taps;

  // Whether the open panel has something that moves without a model change.
  bool wants_animation(bool song_dragging) const;

  // The views' redraw, run when a control changed what the drawer shows
  // without a model change (a selection, an overlay).
  std::function<void()> on_redraw;
  void request_redraw() const {
    if (on_redraw) on_redraw();
  }

 private:
  void dispatch_scoped(bool global, ov_model::Intent intent);

  DrawerPort& port_;
  Clock::time_point epoch_;
  std::optional<RouteKey> selected_;
  std::optional<std::pair<std::string, std::uint64_t>> knob_gesture_;
  std::uint64_t gesture_counter_ = 0;
  std::optional<DrawerOverlay> overlay_;
  std::map<RouteKey, RouteReadings> readings_;
  std::map<RouteKey, FineTune> fine_tune_;
};

// The click handler of the drawer's keys: nothing once the drawer is gone,
// else the key-press sound, then the action.
std::function<void()> press(std::weak_ptr<DrawerState> drawer, std::function<void(DrawerState&)> action);

}  // namespace ov_views::shell::modulation
