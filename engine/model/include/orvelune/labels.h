// Labels of a parameter inside a stage layout (where the section already
// gives the context) and in the modulation destination picker (where the
// stage has to be named).
#pragma once

#include <string>
#include <string_view>

#include "orvelune/parameters.h"

namespace orvelune {

// The ringing band a control belongs to (1 … 3; 0 for any other control) and
// its role in the band ("Strength", "Decay", "Outside", …).
struct RingingControl {
  int band = 0;
  std::string_view role;
};
RingingControl ringingControl(std::string_view key);

// "Strength" for enhance, "M3 Rate / Line Span" for mod3Rate; otherwise the
// table label.
std::string controlLabel(const ParamDescriptor& d);

// "Ringing 1 · Strength", "Bent · Drive", "Modulation · M4 Amount".
std::string modulationTargetLabel(const ParamDescriptor& d);

}  // namespace orvelune
