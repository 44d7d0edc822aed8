// The neutral look ("no effect") and the look amount that fades a look toward
// it or exaggerates it.
#pragma once

#include "orvelune/look.h"

namespace orvelune {

// The look of the built-in "Clean Slate" preset (the default look if it is
// missing), built once on first use and never changed.
const CRTParameters& neutralParameters();

// The look with its numbers blended toward the neutral look by its own
// lookAmount (1 unchanged, 0 neutral, above 1 exaggerated). General settings,
// trigger times, modulator settings other than depth and gradient colour
// stops are kept.
CRTParameters applyLookAmount(const CRTParameters& look);

}  // namespace orvelune
