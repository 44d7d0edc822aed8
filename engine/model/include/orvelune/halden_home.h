// Where a macro knob of the reduced Halden control set starts for a loaded
// look, so that the knob begins where the look already is.
#pragma once

#include "orvelune/look.h"
#include "orvelune/macros.h"

namespace orvelune {

// Estimated from the look's own values, in [0.05, 0.9]; 0.5 for macros
// without an estimate and for looks whose values give no finite estimate.
float haldenHome(const CRTParameters& look, Macro macro);

}  // namespace orvelune
