// The per-field signal chain: the input picture through the recording
// camera onto the signal grid, through the stages the plan switches on, to
// the receiver's final filter; and the loop's round trips that run it.
#include "signal_chain.h"

#include <cstring>

namespace orvelune::gpu {

namespace {

constexpr std::uint32_t kSortBeforeSignal = 0;
constexpr std::uint32_t kSortBeforeTube = 2;

// The clean picture that the clarity key lets through: the input on the
// grid without the stages (`scan`, where the chain kept its own scan of
// it), colourised when the colorizer runs. None when clarity is off.
TextureHandle cleanPicture(ChainRun& run, TextureHandle input, TextureHandle scan) {
  if (run.signal.clarity <= 0.0f) return {};
  SignalChainCache& cache = run.context.chain;
  TextureHandle clean = scan;
  if (!clean) {
    clean = run.cachedGrid(cache.clean);
    run.frame.dispatchImage(Kernel::signalResample, input, clean, run.signal, run.width, run.lines);
  }
  if (run.plan.colorizeOn) {
    const TextureHandle colorized = run.cachedGrid(cache.cleanColorized);
    run.frame.dispatchImage(Kernel::colorize, clean, colorized, run.plan.colorize, run.width,
                            run.lines);
    clean = colorized;
  }
  return clean;
}

// The scan of a picture that several of a loop's trips show (a still, or
// fewer past frames than trips), made by the first of them and read by the
// rest, which would otherwise each scan it again.
struct SharedScan {
  TextureHandle input, scan;
  SignalUniforms signal;
};

TextureHandle runSignalChain(Frame& frame, FrameContext& context, TextureHandle input,
                             std::int64_t frameIndex, bool lastField, TextureHandle previousTrip,
                             bool retime, bool signalFeedbackAllowed, SharedScan* shared) {
  ChainRun run(frame, context, frameIndex);
  const FramePlan& plan = run.plan;
  if (const auto info = frame.device().textureInfo(input)) {
    resizeSignalSource(run.signal, info->width, info->height);
  }

  // A past frame keeps its own time and, with sync, its own line timing, so
  // that this frame's lines stay where they are.
  if (retime) {
    retimeField(plan, frameIndex, context.request.frameRate, run.sync, run.analog);
    if (plan.syncOn) {
      run.lineInfo = run.cached(context.chain.retimedLineInfo, plan.lines + 1, 1);
    }
    run.syncPass = plan.syncOn;
  } else {
    run.syncPass = lastField && plan.syncOn;
  }

  if (plan.footageOn) encodeFootage(run, input);

  run.current = context.grid[0];
  run.other = context.grid[1];
  // Where the encoder is the chain's first pass, it scans the picture
  // itself rather than reading the scan back from the grid (or reads the
  // one scan of the trips that share it), and mixes in a loop's trip
  // before rather than reading the mix back.
  const bool feedback = lastField && signalFeedbackAllowed && plan.feedbackPathSignal;
  const bool sortFirst = plan.sortOn && plan.sortPosition == kSortBeforeSignal;
  // Whether the encoder reads the picture next once the creative stages end.
  const bool encoderNext = !feedback && !plan.distortOn && !sortFirst && analogPathOpensWithEncoder(run);
  const bool encoderFirst = encoderNext && !creativeStagesOn(plan);
  if (encoderFirst && shared && shared->input == input) {
    if (!shared->scan || std::memcmp(&shared->signal, &run.signal, sizeof run.signal) != 0) {
      if (!shared->scan) shared->scan = frame.workingTexture(run.width, run.lines);
      shared->signal = run.signal;
      frame.dispatchImage(Kernel::signalResample, input, shared->scan, run.signal, run.width, run.lines);
    }
    run.kept = shared->scan;
    run.current = shared->scan;
    run.other = context.grid[0];
    run.loopReturn = previousTrip;
    previousTrip = {};
  } else if (encoderFirst) {
    run.scanned = input;
    run.loopReturn = previousTrip;
    previousTrip = {};
  } else {
    // The clarity key's clean picture is this same scan, so it is kept
    // from the passes after it.
    if (run.signal.clarity > 0.0f) run.current = run.kept = run.cachedGrid(context.chain.clean);
    frame.dispatchImage(Kernel::signalResample, input, run.current, run.signal, run.width, run.lines);
  }

  run.glowIntoEncoder = encoderNext && !previousTrip;
  encodeCreativeStages(run);
  TextureHandle clean = cleanPicture(run, input, run.kept);

  if (previousTrip) {
    frame.setTexture(previousTrip, 7);
    run.step(Kernel::loopMix, plan.loop);
  }
  if (feedback) {
    run.adopt(encodeChainFeedback(frame, context, run.current, run.other, clean));
  }
  if (plan.distortOn) run.step(Kernel::microDistort, plan.distort);
  if (sortFirst) {
    encodePixelSort(frame, context, run.current, run.other);
    run.advance();
  }

  encodeAnalogPath(run);

  if (plan.frameStoreOn) run.step(Kernel::frameStore, plan.frameStore);

  // The receiver's final filter, with the line timing and the clean picture
  // (the current one when there is none).
  const TextureHandle output = frame.workingTexture(run.width, run.lines);
  frame.setTexture(run.lineInfo, 6);
  frame.setTexture(clean ? clean : run.current, 7);
  if (plan.sortOn && plan.sortPosition == kSortBeforeTube) {
    frame.dispatchImage(Kernel::signalFilter, run.current, run.other, run.signal, run.width,
                        run.lines, kFilterRun);
    encodePixelSort(frame, context, run.other, output);
  } else {
    frame.dispatchImage(Kernel::signalFilter, run.current, output, run.signal, run.width,
                        run.lines, kFilterRun);
  }
  return output;
}

}  // namespace

TextureHandle encodeSignalChain(Frame& frame, FrameContext& context, TextureHandle input,
                                std::int64_t frameIndex, bool lastField, TextureHandle previousTrip,
                                bool retime, bool signalFeedbackAllowed) {
  return runSignalChain(frame, context, input, frameIndex, lastField, previousTrip, retime,
                        signalFeedbackAllowed, nullptr);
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
  // The trips past the frames held all show this frame's input.
  SharedScan shared;
  if (trips > context.history.size() + 1) shared.input = context.chainInput;
  TextureHandle previous;
  for (std::uint32_t i = trips; i-- > 0;) {
    TextureHandle input = context.chainInput;
    if (i > 0 && context.history.size() >= i) input = context.history[i - 1];
    previous = runSignalChain(frame, context, input, frameIndex - static_cast<std::int64_t>(i), i == 0,
                              previous, false, signalFeedbackAllowed, &shared);
  }
  return previous;
}

}  // namespace orvelune::gpu
