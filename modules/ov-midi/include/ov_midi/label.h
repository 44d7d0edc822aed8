// The labels under which binding targets are shown on the MIDI setup page
// and in the learn interface.
#pragma once

#include <string>

#include "ov_midi/binding.h"

namespace ov_host::core {
class Core;
}

namespace ov_midi::model {

// "Stage: Label" for a parameter, "Shape: Label" for a macro, "Perform: …"
// for an action; a key that names nothing is shown as it is.
std::string label(const ov_host::core::Core& core, const binding::Target& target);

}  // namespace ov_midi::model
