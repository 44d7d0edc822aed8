/*
 * Writes a look's identifier in lower case and the pad command that launches it, with a press
 * value of 1.
 */
#include "ov_osc/saved_look_control.h"

#include "ascii.h"

namespace ov_osc::saved_look_control {

std::string identifier(const ov_model::session::Id& id) { return ascii::lower(id.text()); }

std::string command(const ov_model::session::Id& id, bool now) {
  return std::string("/orvelune/pad/") + (now ? "now" : "cue") + "/" + identifier(id) + " 1";
}

}  // namespace ov_osc::saved_look_control
