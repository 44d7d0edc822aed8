// The passes of one frame after its setup: the per-field signal chain, the
// loop trips that call it, and the display passes from the tube onwards.
#pragma once

#include <cstdint>
#include <vector>

#include "frame.h"
#include "orvelune/plan/frame_plan.h"
#include "signal_chain_cache.h"

namespace orvelune::gpu {

struct FrameContext {
  FrameContext(const RenderRequest& r, const FramePlan& p) : request(r), plan(p) {}

  const RenderRequest& request;
  const FramePlan& plan;
  Region region;  // the part of the output the plan renders
  bool croppedRegion = false;
  Region requested;  // the part of the output the caller asked for
  std::uint32_t outWidth = 0;
  std::uint32_t outHeight = 0;
  TextureHandle source;       // the source picture as the display passes see it
  TextureHandle chainInput;   // the input of this frame's signal chain
  TextureHandle destination;
  PixelFormat destinationFormat = PixelFormat::Invalid;
  std::vector<TextureHandle> history;  // newest first, at most seven
  TextureHandle sourceB;    // resolved when the keyer uses it
  TextureHandle focusMask;  // resolved when the lens blurs
  // Blob tracking: mask, parents, result and statistics, when it runs.
  BufferHandle regionMarks[4];
  // The two grid textures the chain works in, and the frame's line-info.
  TextureHandle grid[2];
  TextureHandle lineInfo;
  SignalChainCache chain;
};

// One field through the signal path, from the input picture to the output
// of the receiver's final filter (a new grid texture).
TextureHandle encodeSignalChain(Frame& frame, FrameContext& context, TextureHandle input,
                                std::int64_t frameIndex, bool lastField,
                                TextureHandle previousTrip, bool retime,
                                bool signalFeedbackAllowed);

// This frame's picture through the loop's round trips (once without a loop).
TextureHandle encodeLoopTrips(Frame& frame, FrameContext& context, bool signalFeedbackAllowed);

// The pixel sort of `input` into `output` (the chain's sorts and the
// input sort).
void encodePixelSort(Frame& frame, FrameContext& context, TextureHandle input,
                     TextureHandle output);

// Signal feedback inside the chain, on the frame's last field: seeds the
// keyed picture (and the clean one) and steps the loop. Returns the new
// current picture; `other` is the grid texture free to write.
TextureHandle encodeChainFeedback(Frame& frame, FrameContext& context, TextureHandle current,
                                  TextureHandle other, TextureHandle& clean);

// Raster statistics and the scan processor, between the feedback and the
// tube. Returns the beam picture (the current picture without deflection).
TextureHandle encodeRasterAndBeam(Frame& frame, FrameContext& context, TextureHandle current);

// The tube and what follows it, writing the destination (or the full-output
// intermediate that a cropped region is cut from, which it returns).
TextureHandle encodeDisplayPasses(Frame& frame, FrameContext& context, TextureHandle current,
                                  TextureHandle previousField, TextureHandle beam);

}  // namespace orvelune::gpu
