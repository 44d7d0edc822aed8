// Small time functions of the emulated signal that frame planning and every
// host of the engine must compute alike: the look's own LFO, where the tape
// heads wander, and which transfer curve the source pixels carry.
#pragma once

#include <cstdint>

#include "orvelune/look.h"

namespace orvelune::gpu {

// The LFO at t seconds: a sine with a second, faster one mixed in so that the
// wave never repeats cleanly; within −1 … 1.
float lfoValue(float rate, double t);

// Tracking error of the playing tape, 0 … 1: a slow drift with a wobble.
float trackingPosition(double t);

// The same for dub generation `generation`: each dub was tracked on another
// machine, so it drifts faster and from another phase; generation 0 is the
// playing tape.
float dubTrackingPosition(double t, std::int32_t generation);

// Which transfer the source pixels carry: 0 sRGB, 1 gamma 2.4, 2 gamma 2.2,
// 3 linear. A chosen source gamma wins over the encoding's transfer byte.
std::uint8_t resolveTransfer(const CRTParameters& look, std::uint16_t encoding);

}  // namespace orvelune::gpu
