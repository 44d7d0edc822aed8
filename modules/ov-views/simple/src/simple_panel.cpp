/*
 * Turns what the user does on the simple panel into intents for the model and keeps the little
 * state the model does not hold: the open gesture, the open menus, the chosen bend circuit and the
 * last variation applied. Knob events enter through knob(), pass through commit() and leave
 * through send(), with a begin and an end intent around a drag. At most one gesture is open at a
 * time, and actions that replace many values call release() first. Model changes come back through
 * model_event(), which asks for a redraw.
 */
#include "ov_views/shell/simple/simple_panel.h"

#include <cmath>

#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_prefs/key.h"
#include "ov_ui/deck/knob_motion.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/menus/menu_state.h"

namespace ov_views::shell::simple {

namespace intent = ov_model::intent;
namespace general = ov_model::intent::general;

namespace {

// Shared by knob ticks, look steps, variation steps and one kind of key feedback.
constexpr std::uint8_t kTickSound = 4;

}  // namespace

SimplePanel::SimplePanel(std::shared_ptr<model_host::ModelHost> model_host,
                         std::optional<ov_ui::deck::EditGroup> edit_group, std::function<void()> redraw,
                         Dispatch dispatch)
    : model_host_(std::move(model_host)),
      edit_group_(std::move(edit_group)),
      redraw_(std::move(redraw)),
      dispatch_(std::move(dispatch)) {
  // Without a dispatcher from the caller, intents go straight to the host. The lambda's plain
  // pointer stays good because model_host_ shares ownership for as long as this object lives.
  if (!dispatch_)
    dispatch_ = [host = model_host_.get()](ov_model::Intent intent) { host->dispatch_system(std::move(intent)); };
}

// An open gesture still needs its end intent, which has to go out while dispatch_ and the host
// exist.
SimplePanel::~SimplePanel() { release(); }

void SimplePanel::send(ov_model::Intent intent) { dispatch_(std::move(intent)); }

void SimplePanel::redraw() {
  if (redraw_) redraw_();
}

// The serial makes two drags of the same knob differ: the key has the form "simple:name:7", then
// "simple:name:8". An index that names nothing leaves the middle part empty.
std::string SimplePanel::gesture_key(KnobKind kind, std::uint32_t index, std::uint64_t serial) const {
  std::string key = "simple:";
  if (kind == KnobKind::Parameter) {
    if (auto param = ParamId::from_index(index)) key += param->key();
  } else if (auto macro = MacroId::from_index(index)) {
    key += macro->key();
  }
  return key + ":" + std::to_string(serial);
}

// ---- Knobs ----

void SimplePanel::knob(KnobKind kind, std::uint32_t index, const ov_ui::deck::KnobEvent& event) {
  using Kind = ov_ui::deck::KnobEvent::Kind;
  const auto& model = model_host_->model();
  switch (event.kind) {
    case Kind::Begin:
      // A second Begin is ignored while a gesture is open, so the first knob keeps it until its
      // own End or a release().
      if (gesture_.kind != KnobKind::None) return;
      if (kind == KnobKind::Parameter && index < model.inactive.size() && model.inactive[index]) return;
      begin_gesture(kind, index);
      return;
    case Kind::Change:
      commit(kind, index, event.value);
      return;
    case Kind::End:
      end_gesture(kind, index);
      return;
    case Kind::Tick:
      play(kTickSound);
      return;
    case Kind::Limit:
      // The host plays the detent whatever the control.
      model_host_->knob(ParamId::from_index(kind == KnobKind::Parameter ? index : 0).value_or(ParamId{}), event);
      return;
    case Kind::Reset:
      if (kind == KnobKind::Macro) {
        // Amount 0 is the home position, wherever the current base values put it. A parameter goes
        // back to its descriptor's default through commit(), so the inactive check and the
        // feedback rule apply there too.
        set_knob_amount(index, 0);
      } else if (auto param = ParamId::from_index(index)) {
        commit(kind, index, model.core->descriptor(*param).default_value);
      }
      return;
  }
}

void SimplePanel::begin_gesture(KnobKind kind, std::uint32_t index) {
  const std::uint64_t serial = ++gesture_counter_;
  gesture_ = {kind, index, serial};
  send(intent::BeginGesture{gesture_key(kind, index, serial)});
}

// For a macro the value is a knob position from 0 to 1 and is converted to an amount here; for a
// parameter it is already in the parameter's own units. Unknown indexes and inactive parameters
// are dropped without an intent.
void SimplePanel::commit(KnobKind kind, std::uint32_t index, double value) {
  const auto& model = model_host_->model();
  if (kind == KnobKind::Macro) {
    if (index >= model.macros.size()) return;
    // Home is worked out from the base values at the moment of the edit, so the same position can
    // mean another amount after the base values change.
    const double home = model.core->halden_home(model.base_values)[index];
    set_knob_amount(index, std::isfinite(value) && std::isfinite(home) ? knob_amount(value, home) : 0);
    return;
  }
  const auto param = ParamId::from_index(index);
  if (!param || model.inactive[index]) return;
  if (*param == ParamId::feedback && value > 0 && model.base_values[ParamId::feedbackMode.value()] != 1) {
    // The loop only runs in feedback mode 1: switching it on goes with the
    // first turn, in the same undo step.
    const bool opened = gesture_.kind == KnobKind::None;
    // During a drag the gesture is open already and both intents join it. A typed value, a toggle
    // or a reset has none, so the pair gets one of its own.
    if (opened) begin_gesture(KnobKind::Parameter, index);
    send(intent::SetBaseParameter{ParamId::feedbackMode, 1, std::nullopt});
    send(intent::SetBaseParameter{*param, value, std::nullopt});
    if (opened) end_gesture(KnobKind::Parameter, index);
    return;
  }
  send(intent::SetBaseParameter{*param, value, std::nullopt});
}

void SimplePanel::set_knob_amount(std::uint32_t macro, double amount) {
  send(intent::SetMacro{macro, amount, std::nullopt});
}

void SimplePanel::end_gesture(KnobKind kind, std::uint32_t index) {
  // An End that does not match the open gesture is ignored. This covers the late End of a knob
  // whose drag release() has already closed.
  if (gesture_.kind == KnobKind::None || gesture_.kind != kind || gesture_.index != index) return;
  gesture_.kind = KnobKind::None;
  send(intent::EndGesture{});
}

// Ends the open gesture whichever knob began it, and does nothing when none is open, so it can be
// called at any point. The kind is cleared before the send, so a call made from within the send
// finds nothing to end.
void SimplePanel::release() {
  if (gesture_.kind == KnobKind::None) return;
  gesture_.kind = KnobKind::None;
  send(intent::EndGesture{});
}

void SimplePanel::settle_holds() {
  look_menu_.reset();
  control_menu_.reset();
  redraw();
}

void SimplePanel::toggle(ParamId param, bool on) {
  play(on ? 1 : 0);
  commit(KnobKind::Parameter, param.value(), on ? 1 : 0);
}

void SimplePanel::choose_setting(ParamId param, std::uint32_t option) {
  send(intent::SetBaseParameter{param, double(option), std::nullopt});
}

// ---- Header ----

void SimplePanel::step_look(int delta) {
  play(kTickSound);
  send(intent::General{general::StepLook{delta}});
}

void SimplePanel::revert() { send(intent::General{general::RevertLook{}}); }

void SimplePanel::save_look() {
  // The command hook is set after construction; until then saving does nothing.
  if (run_command_) run_command_(menus::SaveLook());
}

void SimplePanel::open_look_menu(Position at) {
  look_menu_ = at;
  redraw();
}

void SimplePanel::choose_look(const std::string& id) {
  send(intent::General{general::ApplyLookById{id}});
  close_menus();
}

void SimplePanel::open_control_menu(ParamId param, Position at) {
  control_menu_ = std::pair{param, at};
  redraw();
}

void SimplePanel::close_menus() { settle_holds(); }

void SimplePanel::step_variation(int delta) {
  release();
  const auto& model = model_host_->model();
  if (model.look_index >= model.looks.size()) return;
  // Copied before the send, because applying a variation may change the model this reference looks
  // into.
  const std::string look_id = model.looks[model.look_index].id;
  const auto shown = shown_variation(applied_variation_, model);
  play(kTickSound);
  const std::uint32_t target = next_variation(shown, delta < 0 ? -1 : 1);
  send(intent::General{general::ApplyVariation{target}});
  // The base values are read back after the send, so the dispatcher has to apply the intent before
  // it returns. shown_variation() later compares against this record to tell an untouched
  // variation from an edited one.
  applied_variation_ = AppliedVariation{look_id, model_host_->model().base_values, target};
  redraw();
}

// ---- Sections and footer ----

std::size_t SimplePanel::shown_bend() const {
  // An explicit choice comes before what the amounts suggest, so a chosen circuit stays open even
  // with its knobs all at home.
  return chosen_bend_.value_or(inferred_bend(model_host_->model().macros));
}

void SimplePanel::choose_bend(std::size_t circuit) {
  if (circuit >= kBends.size()) return;
  release();
  const auto& model = model_host_->model();
  const MacroAmounts homes = model.core->halden_home(model.base_values);
  // Has to run before chosen_bend_ is overwritten, as the positions to carry over are read from
  // the circuit being left.
  BendPick pick = pick_bend(chosen_bend_, bend_stash_, circuit, model.macros, homes);
  chosen_bend_ = circuit;
  bend_stash_ = pick.stash;
  if (!pick.edits.empty()) {
    const std::uint32_t first = pick.edits.front().macro.index();
    // One gesture, keyed by the first edited macro, surrounds all the edits.
    begin_gesture(KnobKind::Macro, first);
    for (const MacroEdit& edit : pick.edits) set_knob_amount(edit.macro.index(), edit.amount);
    end_gesture(KnobKind::Macro, first);
  }
  redraw();
}

void SimplePanel::choose_feedback_style(std::size_t style) {
  send(intent::SetBaseParameter{ParamId::feedbackStyle, double(style), std::nullopt});
}

void SimplePanel::toggle_density() {
  const bool comfortable = comfortable_controls(model_host_->model());
  send(intent::General{general::SetPreference{ov_prefs::Key::comfortableControls,
                                              ov_prefs::PrefValue::of_bool(!comfortable)}});
}

void SimplePanel::reset_knobs() {
  release();
  // Forgets the kept bend positions, which would otherwise come back with the next circuit chosen.
  bend_stash_.reset();
  begin_gesture(KnobKind::Macro, MacroId::screen.index());
  for (MacroId macro : kResetMacros) set_knob_amount(macro.index(), 0);
  end_gesture(KnobKind::Macro, MacroId::screen.index());
}

void SimplePanel::show_full_controls() {
  release();
  send(intent::General{general::SetPreference{
      ov_prefs::Key::uiMode, ov_prefs::PrefValue::of_string(std::string(ov_prefs::kFullInterfaceMode))}});
}

// ---- Sounds ----

void SimplePanel::play(std::uint8_t kind) {
  if (model_host_->shut_down() || model_host_->modal_up()) return;
  model_host_->play_control_feedback(kind);
}

void SimplePanel::key_feedback(ov_ui::deck::keys::KeyFeedback feedback) {
  const auto value = std::uint8_t(feedback);
  // Feedback 2 keeps its number, 3 becomes the tick sound, and other values are cut to their
  // lowest bit, 0 or 1.
  play(value == 2 ? 2 : value == 3 ? kTickSound : std::uint8_t(value & 1));
}

// ---- What ends a gesture from outside ----

void SimplePanel::window_active(bool active) {
  if (!active) release();
}

void SimplePanel::window_visible(bool visible) {
  if (!visible) release();
}

void SimplePanel::model_event(const model_host::ModelEvent& event) {
  const auto* changed = std::get_if<model_host::event::Changed>(&event);
  if (!changed || (changed->bit & kRedrawMask) == 0) return;
  // Leaving simple mode in the middle of a drag ends the gesture here.
  if (!menus::is_simple(model_host_->model())) release();
  redraw();
}

}  // namespace ov_views::shell::simple
