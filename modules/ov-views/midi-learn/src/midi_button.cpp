/*
 * Switches MIDI learn mode from a header key or an application-wide command, and supplies the
 * instruction text and the OSC lamp state. Both switches end in toggle_learn(), which goes through
 * the MIDI controller when there is one and otherwise through the model. MidiButton listens to
 * both but draws its key from the model's learn flag, so a change made in the controller shows
 * once the model has it.
 */
#include "ov_views/shell/midi_ui/midi_button.h"

#include <QHBoxLayout>

#include "ov_midi_bridge/midi_controller.h"
#include "ov_model/model/intent.h"
#include "ov_model/model/model.h"
#include "ov_osc/bridge.h"
#include "ov_ui/deck/keys.h"
#include "ov_ui/deck/typography.h"
#include "ov_ui/keys/key_router.h"
#include "ov_views/model_host/model_host.h"
#include "ov_views/shell/application_windows.h"
#include "ov_views/shell/menus/commands.h"
#include "ov_views/shell/menus/key_bindings.h"
#include "ov_views/shell/services.h"

namespace ov_views::shell::midi_ui {

void toggle_learn(model_host::ModelHost& host) {
  // The model's flag decides the direction even when the controller does the switching.
  const bool on = !host.model().state.midi_learning;
  const Services* services = services_global().try_get();
  ov_ui::update([&] {
    if (services != nullptr && services->midi) return services->midi->set_learning(on);
    (void)host.dispatch_system(ov_model::intent::General{ov_model::intent::general::SetMidiLearn{on}});
  });
}

void install_actions(const std::shared_ptr<model_host::ModelHost>& host) {
  // The handler stays registered after this function returns. It holds the host weakly, so it does
  // not prolong the host's life and does nothing once the host is gone.
  ov_ui::key_router()
      .on_app_action(menus::ToggleMidiLearn::kName, ov_ui::Phase::Bubble,
                     [weak = std::weak_ptr<model_host::ModelHost>(host)](const ov_ui::Action&, ov_ui::DispatchContext&) {
                       if (auto alive = weak.lock()) toggle_learn(*alive);
                     })
      .detach();
}

// A label wins over has_source, so a control already waiting is named even when no controller is
// connected.
std::string instruction(const std::optional<std::string>& label, bool has_source) {
  if (label) return "Move a knob, fader or pad on your controller for " + *label + ".";
  if (has_source) return "Click a control, then move a knob, fader or pad on your controller.";
  return "Connect a MIDI controller, then click a control here and move one on the controller.";
}

OscLamp osc_lamp_state() {
  const Services* services = services_global().try_get();
  if (services == nullptr || !services->osc) return {};
  const auto& osc = *services->osc;
  // The lamp flashes while the last message is less than 0.5 old: for a message at 10.0 it does at
  // 10.3 and no longer at 10.5. With the bridge disabled it does not flash at all.
  OscLamp lamp{std::uint8_t(osc.settings().enabled ? 1 : 0), false};
  if (lamp.on == 1)
    if (const auto last = osc.last_received_at()) lamp.flash = std::max(osc.elapsed(), 0.0) - *last < 0.5;
  return lamp;
}

// Empty when no window manager is registered; show_main() then does nothing.
std::weak_ptr<ApplicationWindows> window_manager() {
  const auto* held = application_windows_global().try_get();
  return held ? *held : std::weak_ptr<ApplicationWindows>();
}

void show_main() {
  if (auto windows = window_manager().lock()) (void)windows->show_deck();
}

MidiButton::MidiButton(model_host::ModelHost& host, QWidget* parent) : QWidget(parent), host_(host) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  key_ = new ov_ui::deck::keys::Key(this);
  row->addWidget(key_);
  subscriptions_.push_back(host_.subscribe([this](const model_host::ModelEvent&) { render(); }));
  if (const Services* services = services_global().try_get(); services && services->midi)
    midi_observation_ = services->midi->observe([this] { render(); });
  render();
}

void MidiButton::render() {
  // Every model change arrives here; only the learn flag and the finish
  // change the key.
  const bool lit = host_.model().state.midi_learning;
  const auto finish = ov_ui::deck::Theme::current();
  if (shown_lit_ == lit && shown_finish_ == finish) return;
  shown_lit_ = lit;
  shown_finish_ = finish;
  ov_ui::deck::keys::Key::Props props;
  props.id = "header/midi";
  props.label = "MIDI";
  props.has_lamp = true;
  props.lit = lit;
  std::string help = "MIDI learn: click a control, then move a knob, fader or pad on your controller to map it";
  if (const auto shortcut = menus::shortcut_label(menus::ToggleMidiLearn())) help += " (" + *shortcut + ")";
  props.help = QString::fromStdString(help);
  // The key is a child of this button and goes with it, so the captured pointer is not used after
  // the button's end.
  props.on_click = [this] { toggle_learn(host_); };
  key_->set(std::move(props));
}

}  // namespace ov_views::shell::midi_ui
