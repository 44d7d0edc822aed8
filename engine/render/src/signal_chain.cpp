// The per-field signal chain: the input picture onto the signal grid, through
// the stages the plan switches on, to the receiver's final filter.
#include "frame_passes.h"

namespace orvelune::gpu {

TextureHandle encodeSignalChain(Frame& frame, FrameContext& context, TextureHandle input,
                                [[maybe_unused]] std::int64_t frameIndex, bool lastField,
                                [[maybe_unused]] TextureHandle previousTrip,
                                [[maybe_unused]] bool retime,
                                [[maybe_unused]] bool signalFeedbackAllowed) {
  const FramePlan& plan = context.plan;
  const std::uint32_t width = plan.gridWidth, lines = plan.lines;

  // Working copies of the records this run may change.
  SignalUniforms signal = plan.signal;
  SyncUniforms sync = plan.sync;
  if (const auto info = frame.device().textureInfo(input)) {
    resizeSignalSource(signal, info->width, info->height);
  }

  // Timing: this frame's own line-info; only the frame's last field runs the
  // sync pass.
  const TextureHandle lineInfo = context.lineInfo;
  const bool syncPass = lastField && plan.syncOn;

  // Resample onto the grid: the current picture.
  TextureHandle current = context.grid[0];
  frame.dispatchImage(Kernel::signalResample, input, current, signal, width, lines);

  // Sync: the timebase places every line (one thread walks them all).
  if (syncPass) {
    frame.setTexture(lineInfo, 6);
    frame.dispatch(Kernel::syncTimebase, sync, 1, 1);
  }

  // The receiver's final filter, with the line timing and the clean picture
  // (the current one when there is none).
  const TextureHandle output = frame.workingTexture(width, lines);
  frame.setTexture(lineInfo, 6);
  frame.setTexture(current, 7);
  frame.dispatchImage(Kernel::signalFilter, current, output, signal, width, lines);
  return output;
}

TextureHandle encodeLoopTrips(Frame& frame, FrameContext& context, bool signalFeedbackAllowed) {
  const FramePlan& plan = context.plan;
  const std::int64_t frameIndex = context.request.frameIndex;
  if (!plan.loopOn) {
    return encodeSignalChain(frame, context, context.chainInput, frameIndex, true, {}, false,
                             signalFeedbackAllowed);
  }
  const std::uint32_t trips = plan.loopTrips;
  if (trips > 1 && plan.syncOn && !plan.encodeOn) {
    // The trips share one line-info; it starts each frame clean.
    frame.setTexture(context.lineInfo, 6);
    frame.dispatch(Kernel::clearLineInfo, nullptr, 0, plan.lines + 1, 1);
  }
  TextureHandle previous;
  for (std::uint32_t i = trips; i-- > 0;) {
    TextureHandle input = context.chainInput;
    if (i > 0 && context.history.size() >= i) input = context.history[i - 1];
    previous = encodeSignalChain(frame, context, input, frameIndex - static_cast<std::int64_t>(i),
                                 i == 0, previous, false, signalFeedbackAllowed);
  }
  return previous;
}

}  // namespace orvelune::gpu
