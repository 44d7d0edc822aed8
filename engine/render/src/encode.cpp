// Engine::encode: the checks and routing of a request, the frame's setup and
// the order of its passes.
#include <algorithm>
#include <memory>
#include <mutex>

#include "frame_passes.h"
#include "working_budget.h"
#include "orvelune/gpu/feedback_state.h"
#include "orvelune/line_structure.h"
#include "orvelune/plan/look_predicates.h"

namespace orvelune::gpu {

namespace {

// Compared with the longer side of the whole output, not of the tile being drawn. Exactly 8192
// still takes the ordinary path.
constexpr std::uint32_t kFullFrameLimit = 8192;
constexpr std::int32_t kFeedbackContinuous = 1;
constexpr std::int32_t kLineLockMatchSource = 1;
constexpr std::uint32_t kSortInput = 1;
// Blob tracking's buffers: the cell mask, the component parents, the
// result record and the per-component statistics.
constexpr std::uint64_t kRegionMarkBytes[4] = {36'864, 36'864, 708, 294'912};

// An enabled look at zero intensity counts as off, so the plain copies in encode serve it too.
bool lookIsOn(const CRTParameters& look) { return look.enabled && look.intensity > 0.0f; }

}  // namespace

// The order matters: routing to another path comes before a Frame exists, the cheap refusals
// before the planning, and the passes last, each taking the picture that the one before it
// returned. A failure found on the way returns without frame.finish().
Status Engine::encode(CommandBuffer& commandBuffer, const RenderRequest& request, PassLog* log) {
  Impl& engine = *impl_;
  const CRTParameters& look = request.look;
  const bool lookOn = lookIsOn(look);

  if (!commandBuffer) return Status::failure("no command buffer");
  // Two empty handles would compare equal, so the source is tested first; a missing source is then
  // left for resolve to report instead of being called aliasing.
  if (request.source.handle && request.source.handle == request.destination.handle) {
    return Status::failure("in-place processing is not supported (source aliases destination)");
  }
  if (request.destination.kind == GpuImage::kBuffer && request.destination.bgra) {
    return encodeIntoBGRA(commandBuffer, request, log);
  }
  if (look.tubeShape != 0 && lookOn) return encodeTubeShaped(commandBuffer, request, log);
  // A 512 × 512 tile of a 10000 × 6000 output goes this way when the look needs the full frame,
  // because 10000 is above 8192. The same tile of an 8192 × 4320 output stays here.
  if (request.hasViewport && needsFullFrame(look) &&
      std::max(request.viewport.fullWidth, request.viewport.fullHeight) > kFullFrameLimit) {
    return encodeMagnified(commandBuffer, request, log);
  }

  Frame frame(engine, commandBuffer, log, request.texturePool);
  frame.setSpecialising(request.specialise, request.specialiseOnceSettled);
  Status status;
  // An empty handle from resolve means failure, and the reason is then in `status`. The optional
  // pictures further down follow the same rule.
  const TextureHandle source = engine.resolve(request.source, kTextureUsageShaderRead, frame, status);
  if (!source) return status;
  const TextureHandle destination =
      engine.resolve(request.destination, kTextureUsageShaderWrite, frame, status);
  if (!destination) return status;
  const TextureInfo sourceInfo = *engine.device->textureInfo(source);
  const TextureInfo destinationInfo = *engine.device->textureInfo(destination);

  // Output size and region.
  std::uint32_t outWidth = destinationInfo.width, outHeight = destinationInfo.height;
  Region region{0, 0, outWidth, outHeight};
  if (request.hasViewport) {
    outWidth = request.viewport.fullWidth;
    outHeight = request.viewport.fullHeight;
    // With a viewport the destination is only a tile, so its own size becomes the region's size. A
    // 640 × 360 destination at (1280, 720) of a 3840 × 2160 output gives the region {1280, 720,
    // 640, 360}.
    region = {request.viewport.x, request.viewport.y, destinationInfo.width, destinationInfo.height};
  } else if (request.hasRegion) {
    // Here the destination spans the whole output and the region is the part of it to redraw.
    region = request.region;
  }
  // An empty region is a success with nothing encoded, and the feedback state is left as it was.
  if (region.width == 0 || region.height == 0) return Status::success();
  // The sums are made in 64 bits because a 32-bit one could wrap: x = 4294967295 with width 2
  // would give 1 and pass as inside.
  if (std::uint64_t{region.x} + region.width > outWidth ||
      std::uint64_t{region.y} + region.height > outHeight) {
    return Status::failure("render region exceeds image bounds");
  }
  if (request.source.rowZeroIsBottom != request.destination.rowZeroIsBottom) {
    return Status::failure("source and destination row order differ");
  }

  // This comes before the early returns for a look that is off, so a loop can't resume from
  // pictures made before the look was switched off.
  if (request.feedbackState && !lookOn) request.feedbackState->reset();
  if (look.feedback > 0.0f && look.feedbackMode == kFeedbackContinuous && lookOn &&
      !request.feedbackState) {
    return Status::failure("continuous feedback needs a playback session");
  }

  // Plain copy: nothing to do but move the pixels.
  const bool sourceIsBgraBuffer = request.source.kind == GpuImage::kBuffer && request.source.bgra;
  // A direct copy converts nothing, so sizes and formats must match. A BGRA buffer goes through
  // the copyImage kernel further down instead.
  if (!request.hasViewport && !lookOn && !sourceIsBgraBuffer &&
      sourceInfo.width == destinationInfo.width && sourceInfo.height == destinationInfo.height &&
      sourceInfo.format == destinationInfo.format) {
    frame.copy(source, {region.x, region.y}, {region.width, region.height}, destination,
               {region.x, region.y});
    frame.finish();
    return Status::success();
  }

  TextureHandle sourceB;
  if (request.sourceB.handle && keyerUsesSourceB(look)) {
    sourceB = engine.resolve(request.sourceB, kTextureUsageShaderRead, frame, status);
    if (!sourceB) return status;
  }
  TextureHandle focusMask;
  if (request.focusMask.handle && look.lensBlur > 0.0f) {
    focusMask = engine.resolve(request.focusMask, kTextureUsageShaderRead, frame, status);
    if (!focusMask) return status;
  }
  std::vector<TextureHandle> history;
  for (const GpuImage& image : request.history) {
    // Pictures beyond the limit are ignored, not refused. The order is kept, which the frame hold
    // relies on when it picks one by index.
    if (history.size() == RenderRequest::kMaxHistoryImages) break;
    const TextureHandle texture = engine.resolve(image, kTextureUsageShaderRead, frame, status);
    if (!texture) return status;
    history.push_back(texture);
  }
  std::shared_ptr<const LineStructure> lines = request.lines;
  if (!lines && lookOn && look.lineLock == kLineLockMatchSource) {
    // A structure supplied with the request wins over measuring. Where the measurement yields
    // nothing, `lines` stays null and the plan is made without it.
    if (auto measured = engine.measureLines(request.source, source, commandBuffer)) {
      lines = std::make_shared<const LineStructure>(*measured);
    }
  }

  // The look is off: the picture passes unchanged, at the region's place.
  if (!lookOn && !request.hasViewport) {
    const std::uint32_t rectangle[4] = {region.x, region.y, region.width, region.height};
    frame.setTexture(source, 0);
    frame.setTexture(destination, 1);
    frame.dispatch(Kernel::copyImage, rectangle, sizeof rectangle, region.width, region.height);
    frame.finish();
    return Status::success();
  }

  // Frame setup.
  const auto planWith = [&](const CRTParameters& planned, std::uint32_t gridWidthCap) {
    // Everything but the look and the grid's width cap is fixed here, so planWithinBudget can plan
    // the same frame again with other values of those two.
    return planEffects(planned, sourceInfo.width, sourceInfo.height, outWidth, outHeight, region,
                       request.source.rowZeroIsBottom, request.sourceEncoding,
                       {request.frameIndex, request.frameRate}, history.size(), request.audio.get(),
                       lines.get(), request.pixelAspect, request.small, gridWidthCap);
  };
  Weigher weigh;
  if (request.budgetCounts == RenderRequest::BudgetCounts::EveryTexture) {
    // The weigher stays empty unless the budget counts every texture. It weighs each plan against
    // the request's own look, even if the plan was made from another.
    weigh = [&look, outWidth, outHeight](const FramePlan& plan) {
      return gpu::frameTextureBytes(plan, look, outWidth, outHeight);
    };
  }
  const PlannedFrame planned = planWithinBudget(planWith, look, outWidth, outHeight, request.workingBudget,
                                                request.keptWithinBudget, weigh);
  const FramePlan& plan = planned.plan;
  // The first check judged the look alone; the plan has the final word on whether the loop runs,
  // and the code below dereferences the state without testing it.
  if (plan.feedbackContinuous && !request.feedbackState) {
    return Status::failure("continuous feedback needs a playback session");
  }
  if (!plan.feedbackContinuous && request.feedbackState) request.feedbackState->reset();

  FrameContext context(request, plan);
  context.region = planned.region;
  context.croppedRegion = planned.croppedRegion;
  // The planned region may differ from the one asked for. The requested one is kept for print,
  // which draws just that part.
  context.requested = region;
  context.outWidth = outWidth;
  context.outHeight = outHeight;
  context.source = source;
  context.destination = destination;
  context.destinationFormat = destinationInfo.format;
  context.history = history;
  context.sourceB = sourceB;
  context.focusMask = focusMask;
  context.grid[0] = frame.workingTexture(plan.gridWidth, plan.lines);
  context.grid[1] = frame.workingTexture(plan.gridWidth, plan.lines);
  context.lineInfo = frame.workingTexture(plan.lines + 1, 1);
  frame.setLineRecords(plan.lineRecords);

  // The input sort works on the pictures as they come in, past ones too.
  if (plan.sortOn && plan.sortPosition == kSortInput) {
    context.source = sortedCopy(frame, context, context.source);
    // Only the context's copy of the history is replaced. The frame hold reads that copy, so a
    // held picture is sorted as well.
    for (TextureHandle& past : context.history) past = sortedCopy(frame, context, past);
  }

  // A continuous loop owns its feedback state until this call returns.
  std::unique_lock<std::mutex> feedbackLock;
  if (plan.feedbackContinuous) {
    FeedbackState::Impl& state = request.feedbackState->impl();
    // The lock is declared outside this block so that it lasts through every pass; two encodes
    // sharing one state therefore run one after the other.
    feedbackLock = std::unique_lock(state.lock);
    context.feedback = &state;
    beginContinuousFeedback(frame, context);
  }

  if (plan.regionMarksOn) {
    for (int i = 0; i < 4; ++i) context.regionMarks[i] = frame.frameBuffer(kRegionMarkBytes[i]);
  }

  // A frame hold shows a past input instead of the current one; the tube
  // still sees the real source.
  context.chainInput = context.source;
  // The index counts from one: 2 picks history[1], and 0 means no hold. An index past the pictures
  // supplied falls back to the current input.
  if (plan.frameHoldIndex > 0 && plan.frameHoldIndex <= context.history.size()) {
    context.chainInput = context.history[plan.frameHoldIndex - 1];
  }

  TextureHandle current = encodeLoopTrips(frame, context, true);
  if (plan.feedbackPathSignal) {
    if (Status s = encodeSignalFeedback(frame, context, current); s.failed) return s;
  }
  const PastFrames past = encodePastFrames(frame, context, current);
  current = past.current;
  if (Status s = encodeFrameFeedback(frame, context, current); s.failed) return s;

  const TextureHandle beam = encodeRasterAndBeam(frame, context, current);
  const TextureHandle intermediate =
      encodeDisplayPasses(frame, context, current, past.previousField, beam);

  if (planned.croppedRegion && !plan.printOn && intermediate) {
    // The intermediate holds the whole output, so the cut starts at the region's place. A tile is
    // written from its own first pixel, a full destination at the same place as in the
    // intermediate.
    const Origin to = request.hasViewport ? Origin{0, 0} : Origin{region.x, region.y};
    frame.copy(intermediate, {region.x, region.y}, {region.width, region.height}, destination, to);
  }
  frame.finish();
  // The passes above don't check each working texture. A failed allocation is noted by the frame
  // and turned into an error once, here.
  if (frame.allocationFailed()) {
    return Status::failure("the GPU couldn't allocate a working texture (too large?)");
  }
  return Status::success();
}

}  // namespace orvelune::gpu
