// The passes of one frame after its setup: the per-field signal chain, the
// loop trips that call it, past frames and persistence, feedback, the pixel
// sort, and the display passes from the tube onwards.
#pragma once

#include <cstdint>
#include <vector>

#include "frame.h"
#include "orvelune/gpu/feedback_state.h"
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
  // The feedback state of a continuous frame, locked by the encoder until
  // it returns; null otherwise.
  FeedbackState::Impl* feedback = nullptr;
  // The chain's output for this frame, then for each past frame processed.
  std::vector<TextureHandle> processed;
  // What the sort and feedback passes keep for later runs in the frame.
  struct Scratch {
    TextureHandle sortReduced[2];
    BufferHandle sortKeys;
    BufferHandle sortOrder;
    std::uint64_t sortScratchBytes = 0;
    TextureHandle blur[2];
    TextureHandle motionSample;  // the last history step's
  } scratch;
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
// A pixel-sorted copy of `texture`, as a new working texture.
TextureHandle sortedCopy(Frame& frame, FrameContext& context, TextureHandle texture);

// The past frames this frame needs through the chain (persistence,
// interlace, history feedback) into `context.processed`, then persistence.
// Returns the current picture and the previous field.
struct PastFrames {
  TextureHandle current;
  TextureHandle previousField;
};
PastFrames encodePastFrames(Frame& frame, FrameContext& context, TextureHandle current);

// Continuous feedback's bookkeeping, with `context.feedback` locked: keeps,
// drops or advances the held pictures and holds them for the GPU.
void beginContinuousFeedback(Frame& frame, FrameContext& context);
// Signal feedback after the frame's chain output `current`: holds it for
// the next frame and makes the picture shown. Fails when the pool has no
// texture for what must be held.
Status encodeSignalFeedback(Frame& frame, FrameContext& context, TextureHandle& current);
// History or continuous feedback on the current picture.
Status encodeFrameFeedback(Frame& frame, FrameContext& context, TextureHandle& current);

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
