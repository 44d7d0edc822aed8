// The ready-made OSC commands the session-look panel offers for copying:
// sent by another program they launch a session look through the pad routes.
#pragma once

#include <string>

#include "ov_model/session/id.h"

namespace ov_osc::saved_look_control {

// The identifier in its hyphenated form, lower case (36 characters).
std::string identifier(const ov_model::session::Id& id);

// "/orvelune/pad/cue/<identifier> 1", or ".../now/..." to fire at once.
std::string command(const ov_model::session::Id& id, bool now);

}  // namespace ov_osc::saved_look_control
