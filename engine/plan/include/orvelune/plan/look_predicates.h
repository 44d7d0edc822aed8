// What the hosts of the engine ask of a look before rendering it.
#pragma once

#include <cstdint>

#include "orvelune/look.h"

namespace orvelune::gpu {

// Past input frames (0 … 7) the look reads. With `worstCase`, the most any
// modulator can make it need.
std::uint64_t historyFramesNeeded(const CRTParameters& look, bool worstCase);

// The look cannot be rendered tile by tile or region by region.
bool needsFullFrame(const CRTParameters& look);

// The picture keeps changing over time even with a still source.
bool isTimeVarying(const CRTParameters& look);

// The keyer reads the second source.
bool keyerUsesSourceB(const CRTParameters& look);

// The look carries pictures from one frame into the next: continuous
// feedback, at any amount a modulator can give it.
bool carriesFeedback(const CRTParameters& look);

}  // namespace orvelune::gpu
