// What a control that a MIDI controller can drive offers in its menu: the
// parameter's pin, look value, neutral value and modulators, its MIDI
// mapping and its OSC address. The learn outline, the inspector's rack menu
// and the simple panel all show these items and run the chosen one here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ov_midi/binding.h"
#include "ov_midi/controller.h"
#include "ov_ui/menu/menu_rows.h"

namespace ov_views::model_host {
class ModelHost;
}

namespace ov_views::shell::midi_ui {

using ov_midi::binding::Target;

// The OSC address that drives `target`, as the user would type it.
std::string target_address(const Target& target);

// The first binding of `target` in list order; null when it has none.
const ov_midi::binding::Binding* binding_of(const ov_midi::controller::Controller& controller, const Target& target);

std::vector<ov_ui::menu::MenuItem> control_menu_items(const model_host::ModelHost& host, const Target& target);

// `action` is the chosen item's id; ids that name nothing do nothing.
void run_control_action(model_host::ModelHost& host, std::string_view action, const Target& target);

// Removes the target's binding from the MIDI bridge; a failed save leaves
// it in place and says so on the error stream.
void remove_mapping(const Target& target);

}  // namespace ov_views::shell::midi_ui
