// Smart pre-render: everything a frame needs that can be known before its
// pixels, handed to the host as a frame plan that the render reads back.
// Also the rules that turn the host's time into a frame clock and the source
// and past-frame times a look shows.
#pragma once

#include <cstdint>

#include "orvelune/ae/sdk.h"
#include "orvelune/look.h"
#include "orvelune/plan/frame_plan.h"

namespace orvelune::ae {

struct FramePlan {
  CRTParameters look;
  gpu::FrameClock clock{0, 30.0};
  std::int32_t historyCount = 0;  // past frames checked out, ids 1 … historyCount
  float pixelAspect = 1.0f;
};

// Frame index and rate from the host's time; frame 0 at 24 per second when
// the host gives no usable step or scale.
gpu::FrameClock frameClockOf(const PF_InData& in);
// Width of a render pixel over its height, from the downsampling and the
// pixel aspect ratio; 1 when that is not a positive number.
float pixelAspectOf(const PF_InData& in);
// The host time of the source picture the look shows now, and of the one
// it showed `k` frames earlier.
A_long sourceTimeOf(const PF_InData& in, const FramePlan& plan);
A_long pastFrameTimeOf(const PF_InData& in, const FramePlan& plan, int k);

PF_Err preRender(PF_InData* in, PF_PreRenderExtra* extra);
// Given to the host with the plan.
void deletePlan(void* plan);

}  // namespace orvelune::ae
