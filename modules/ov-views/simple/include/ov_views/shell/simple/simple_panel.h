// The simple panel's state and actions: one knob gesture at a time, each a
// single undo step; the bend circuit picked here and the knob positions it
// carries; the variation applied last; the two menus. Every change goes to
// the model host as an intent. The drawing (SimplePanelView) calls these.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ov_ui/deck/edit_group.h"
#include "ov_ui/deck/key_rules.h"
#include "ov_ui/update.h"
#include "ov_views/model_host/model_event.h"
#include "ov_views/shell/simple/rules.h"

namespace ov_model {
struct Intent;
}
namespace ov_ui {
class Action;
}
namespace ov_ui::deck {
struct KnobEvent;
}
namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::simple {

enum class KnobKind : std::uint8_t { Parameter = 0, Macro = 1, None = 2 };

struct Gesture {
  KnobKind kind = KnobKind::None;
  std::uint32_t index = 0;  // a ParamId or a MacroId number
  std::uint64_t serial = 0;
};

using Position = std::pair<float, float>;  // window coordinates

class SimplePanel {
 public:
  // Sends an intent; by default the model host's dispatch.
  using Dispatch = std::function<void(ov_model::Intent)>;
  // Runs a window command (SaveLook).
  using RunCommand = std::function<void(const ov_ui::Action&)>;

  SimplePanel(std::shared_ptr<model_host::ModelHost> model_host, std::optional<ov_ui::deck::EditGroup> edit_group,
              std::function<void()> redraw, Dispatch dispatch = {});
  // Ends the gesture in progress.
  ~SimplePanel();
  SimplePanel(const SimplePanel&) = delete;
  SimplePanel& operator=(const SimplePanel&) = delete;

  void set_run_command(RunCommand run) { run_command_ = std::move(run); }

  const model_host::ModelHost& model_host() const { return *model_host_; }
  const std::optional<ov_ui::deck::EditGroup>& edit_group() const { return edit_group_; }
  const Gesture& gesture() const { return gesture_; }
  const std::optional<std::size_t>& chosen_bend() const { return chosen_bend_; }
  const std::optional<std::array<double, 3>>& bend_stash() const { return bend_stash_; }
  const std::optional<AppliedVariation>& applied_variation() const { return applied_variation_; }
  const std::optional<Position>& look_menu() const { return look_menu_; }
  const std::optional<std::pair<ParamId, Position>>& control_menu() const { return control_menu_; }

  // ---- Knobs ----
  void knob(KnobKind kind, std::uint32_t index, const ov_ui::deck::KnobEvent& event);
  void begin_gesture(KnobKind kind, std::uint32_t index);
  void commit(KnobKind kind, std::uint32_t index, double value);
  void set_knob_amount(std::uint32_t macro, double amount);
  void end_gesture(KnobKind kind, std::uint32_t index);
  void release();
  // The deck's edit group settles: both menus close.
  void settle_holds();
  // A toggle's new state, with its sound.
  void toggle(ParamId param, bool on);
  void choose_setting(ParamId param, std::uint32_t option);

  // ---- Header ----
  void step_look(int delta);
  void revert();
  void save_look();
  void open_look_menu(Position at);
  void choose_look(const std::string& id);
  void open_control_menu(ParamId param, Position at);
  void close_menus();
  void step_variation(int delta);

  // ---- Sections and footer ----
  std::size_t shown_bend() const;
  void choose_bend(std::size_t circuit);
  void choose_feedback_style(std::size_t style);
  void toggle_density();
  void reset_knobs();
  void show_full_controls();

  // ---- Sounds ----
  // A control sound, unless the host is shut down or a dialog is up.
  void play(std::uint8_t kind);
  void key_feedback(ov_ui::deck::keys::KeyFeedback feedback);

  // ---- What ends a gesture from outside ----
  void window_active(bool active);
  void window_visible(bool visible);
  void model_event(const model_host::ModelEvent& event);

 private:
  void send(ov_model::Intent intent);
  void redraw();
  std::string gesture_key(KnobKind kind, std::uint32_t index, std::uint64_t serial) const;

  std::shared_ptr<model_host::ModelHost> model_host_;
  std::optional<ov_ui::deck::EditGroup> edit_group_;
  std::function<void()> redraw_;
  Dispatch dispatch_;
  RunCommand run_command_;

  std::optional<std::size_t> chosen_bend_;
  std::optional<std::array<double, 3>> bend_stash_;
  std::optional<AppliedVariation> applied_variation_;
  Gesture gesture_;
  std::uint64_t gesture_counter_ = 0;
  std::optional<Position> look_menu_;
  std::optional<std::pair<ParamId, Position>> control_menu_;
};

// Redraws come from model changes of these aspects.
inline constexpr std::uint32_t kRedrawMask = 0x2F3;

}  // namespace ov_views::shell::simple
