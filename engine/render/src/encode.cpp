// Engine::encode: the checks and routing of a request, the frame's setup and
// the order of its passes.
#include <algorithm>

#include "frame_passes.h"
#include "orvelune/gpu/feedback_state.h"
#include "orvelune/line_structure.h"
#include "orvelune/plan/look_predicates.h"

namespace orvelune::gpu {

namespace {

constexpr std::uint32_t kFullFrameLimit = 8192;
constexpr std::int32_t kFeedbackContinuous = 1;
constexpr std::int32_t kLineLockMatchSource = 1;

bool lookIsOn(const CRTParameters& look) { return look.enabled && look.intensity > 0.0f; }

// The request forms that render through an intermediate and then bring the
// result to the destination.
Status encodeIntoBGRA(Engine::Impl&, CommandBuffer&, const RenderRequest&) {
  return Status::failure("BGRA buffer destinations are not supported yet");
}

Status encodeTubeShaped(Engine::Impl&, CommandBuffer&, const RenderRequest&) {
  return Status::failure("tube-shaped looks are not supported yet");
}

Status encodeMagnified(Engine::Impl&, CommandBuffer&, const RenderRequest&) {
  return Status::failure("magnified viewports of very large frames are not supported yet");
}

// The line structure of the source, measured on the GPU when the look locks
// to it and the caller did not know it. Not measured yet: the plan then uses
// the look's own line count.
std::shared_ptr<const LineStructure> measureLines(Engine::Impl&, TextureHandle) { return nullptr; }

}  // namespace

Status Engine::encode(CommandBuffer& commandBuffer, const RenderRequest& request, PassLog* log) {
  Impl& engine = *impl_;
  const CRTParameters& look = request.look;
  const bool lookOn = lookIsOn(look);

  if (!commandBuffer) return Status::failure("no command buffer");
  if (request.source.handle && request.source.handle == request.destination.handle) {
    return Status::failure("in-place processing is not supported (source aliases destination)");
  }
  if (request.destination.kind == GpuImage::kBuffer && request.destination.bgra) {
    return encodeIntoBGRA(engine, commandBuffer, request);
  }
  if (look.tubeShape != 0 && lookOn) return encodeTubeShaped(engine, commandBuffer, request);
  if (request.hasViewport && needsFullFrame(look) &&
      std::max(request.viewport.fullWidth, request.viewport.fullHeight) > kFullFrameLimit) {
    return encodeMagnified(engine, commandBuffer, request);
  }

  Frame frame(engine, commandBuffer, log);
  Status status;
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
    region = {request.viewport.x, request.viewport.y, destinationInfo.width, destinationInfo.height};
  } else if (request.hasRegion) {
    region = request.region;
  }
  if (region.width == 0 || region.height == 0) return Status::success();
  if (std::uint64_t{region.x} + region.width > outWidth ||
      std::uint64_t{region.y} + region.height > outHeight) {
    return Status::failure("render region exceeds image bounds");
  }
  if (request.source.rowZeroIsBottom != request.destination.rowZeroIsBottom) {
    return Status::failure("source and destination row order differ");
  }

  if (request.feedbackState && !lookOn) request.feedbackState->reset();
  if (look.feedback > 0.0f && look.feedbackMode == kFeedbackContinuous && lookOn &&
      !request.feedbackState) {
    return Status::failure("continuous feedback needs a playback session");
  }

  // Plain copy: nothing to do but move the pixels.
  const bool sourceIsBgraBuffer = request.source.kind == GpuImage::kBuffer && request.source.bgra;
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
    if (history.size() == RenderRequest::kMaxHistoryImages) break;
    const TextureHandle texture = engine.resolve(image, kTextureUsageShaderRead, frame, status);
    if (!texture) return status;
    history.push_back(texture);
  }
  std::shared_ptr<const LineStructure> lines = request.lines;
  if (!lines && lookOn && look.lineLock == kLineLockMatchSource) lines = measureLines(engine, source);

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
  PlannedFrame planned =
      planEffects(look, sourceInfo.width, sourceInfo.height, outWidth, outHeight, region,
                  request.source.rowZeroIsBottom, request.sourceEncoding,
                  {request.frameIndex, request.frameRate}, history.size(), request.audio.get(),
                  lines.get(), request.pixelAspect);
  const FramePlan& plan = planned.plan;
  if (plan.feedbackContinuous && !request.feedbackState) {
    return Status::failure("continuous feedback needs a playback session");
  }
  if (!plan.feedbackContinuous && request.feedbackState) request.feedbackState->reset();

  FrameContext context(request, plan);
  context.region = planned.region;
  context.croppedRegion = planned.croppedRegion;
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

  // A frame hold shows a past input instead of the current one; the tube
  // still sees the real source.
  context.chainInput = source;
  if (plan.frameHoldIndex > 0 && plan.frameHoldIndex <= history.size()) {
    context.chainInput = history[plan.frameHoldIndex - 1];
  }

  const TextureHandle current = encodeLoopTrips(frame, context, true);
  // Without past frames processed, the previous field is this frame's own.
  const TextureHandle previousField = current;
  const TextureHandle beam = encodeRasterAndBeam(frame, context, current);
  const TextureHandle intermediate =
      encodeDisplayPasses(frame, context, current, previousField, beam);

  if (planned.croppedRegion && !plan.printOn && intermediate) {
    const Origin to = request.hasViewport ? Origin{0, 0} : Origin{region.x, region.y};
    frame.copy(intermediate, {region.x, region.y}, {region.width, region.height}, destination, to);
  }
  frame.finish();
  if (frame.allocationFailed()) {
    return Status::failure("the GPU couldn't allocate a working texture (too large?)");
  }
  return Status::success();
}

}  // namespace orvelune::gpu
