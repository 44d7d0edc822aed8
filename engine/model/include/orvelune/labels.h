// Labels of a parameter inside a stage layout (where the section already
// gives the context) and in the modulation destination picker (where the
// stage has to be named).
#pragma once

#include <string>

#include "orvelune/parameters.h"

namespace orvelune {

// "Strength" for enhance, "M3 Rate / Line Span" for mod3Rate; otherwise the
// table label.
std::string controlLabel(const ParamDescriptor& d);

// "Ringing 1 · Strength", "Bent · Drive", "Modulation · M4 Amount".
std::string modulationTargetLabel(const ParamDescriptor& d);

}  // namespace orvelune
