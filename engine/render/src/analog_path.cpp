// The emulated analog path: the tape deck, the encoder with its bent
// circuits (folds, rings, enhance, echo, drive), the ring carrier, the set's
// sync and timebase, the decoder, and the tape's dub generations.
#include <cmath>

#include "orvelune/plan/pass_records.h"
#include "signal_chain.h"

namespace orvelune::gpu {

namespace {

constexpr std::uint32_t kDirectionDown = 3;  // Down and Up run along columns
constexpr std::uint32_t kCarrierDown = 1;
constexpr std::uint32_t kLineInfoIndex = 6;
constexpr std::uint32_t kCompositeWire = 3;  // the input kinds' order of wire.glsl
// ycSeparateDecode's room for the chroma's delay, in samples, less a sample
// of rounding.
constexpr float kMostSeparatedDelay = 31.0f;

// Line-walking passes: one thread per line, or per column when they run
// down the picture.
std::uint32_t walkers(const ChainRun& run, bool alongColumns) {
  return alongColumns ? run.width : run.lines;
}

constexpr std::uint32_t kScanRecordIndex = 1;
constexpr std::uint32_t kLoopRecordIndex = 3;
constexpr std::uint32_t kLoopReturnIndex = 7;
constexpr std::uint32_t kPreGlowIndex = 7;
constexpr std::uint32_t kPreGlowRecordIndex = 3;

bool bandLimited(const AnalogUniforms& analog) {
  return analog.lumaPrefilter != 0 || analog.encodeRadius != 0;
}

// Whether the plain encoder comes first in the set's part of the path: no
// folds and no band limit in front of it, no counted phase sequence. A pass
// before the path (the scan, the tape deck) can then feed it directly.
bool plainEncoderFirst(const AnalogUniforms& analog) {
  return !(analog.folds > 0.0f) && !bandLimited(analog) && analog.framePeriod == 0;
}

// The tape deck, with the encoder in the same pass where `encoderNext` and
// the encoder can take each sample as the deck plays it back (it reads no
// sample but its own: a ghost reads those before it). True when it encoded.
bool recordTape(ChainRun& run, const AnalogUniforms& analog, bool encoderNext) {
  if (encoderNext && plainEncoderFirst(analog) && !(analog.ghost > 0.0f)) {
    run.stepRuns(Kernel::tapeDeckEncode, analog, kTapeRun);
    return true;
  }
  run.stepRuns(Kernel::tapeDeck, analog, kTapeRun);
  return false;
}

// The encoder on the picture scanned as signalResample would scan it onto
// the grid, with the loop's trip before mixed in as loopMix would mix it.
void encodeScanned(ChainRun& run, const AnalogUniforms& analog) {
  Frame& frame = run.frame;
  const Kernel kernel = run.loopReturn ? Kernel::analogEncodeLooped : Kernel::analogEncodeScanned;
  frame.setTexture(run.scanned, 0);
  frame.setTexture(run.other, 1);
  frame.setBytes(run.signal, kScanRecordIndex);
  if (run.loopReturn) {
    frame.setTexture(run.loopReturn, kLoopReturnIndex);
    frame.setBytes(run.plan.loop, kLoopRecordIndex);
  }
  frame.dispatch(frame.specialised(kernel, scannedEncodeSpecialisation(analog, run.signal)),
                 kernelName(kernel), &analog, sizeof analog, run.width, run.lines);
  run.scanned = {};
  run.loopReturn = {};
  run.advance();
}

// The encoder on the picture on the grid, with the loop's trip before mixed
// in as loopMix would mix it.
void encodeMixed(ChainRun& run, const AnalogUniforms& analog) {
  run.frame.setTexture(run.loopReturn, kLoopReturnIndex);
  run.frame.setBytes(run.plan.loop, kLoopRecordIndex);
  run.loopReturn = {};
  run.step(Kernel::analogEncodeMixed, analog);
}

// The encoder on the picture on the grid, with the pre-glow added as
// preGlowComposite would add it.
void encodeGlowed(ChainRun& run, const AnalogUniforms& analog) {
  run.frame.setTexture(run.preGlow, kPreGlowIndex);
  run.frame.setBytes(run.plan.preGlow, kPreGlowRecordIndex);
  run.preGlow = {};
  run.step(Kernel::analogEncodeGlowed, analog);
}

void encodeComposite(ChainRun& run, const AnalogUniforms& analog) {
  if (run.preGlow) {
    encodeGlowed(run, analog);
    return;
  }
  if (run.scanned) {
    encodeScanned(run, analog);
    return;
  }
  if (run.loopReturn) {
    encodeMixed(run, analog);
    return;
  }
  if (bandLimited(analog)) run.step(Kernel::encodeBandLimit, analog);
  run.step(analog.framePeriod != 0 ? Kernel::analogEncodeCounted : Kernel::analogEncode, analog);
}

void encodeDecode(ChainRun& run, const AnalogUniforms& analog) {
  const bool composite = analog.mode == kCompositeWire;
  const bool splitQ = analog.chromaSigmaQ != analog.chromaSigma;
  const bool counted = analog.framePeriod != 0;
  // The plain decoder separates what it reads itself, when its chroma delay
  // leaves its stretch of the line room enough.
  if (composite && !splitQ && !counted && analog.pal == 0 &&
      std::abs(analog.chromaDelay) <= kMostSeparatedDelay) {
    run.stepRuns(Kernel::ycSeparateDecode, analog, kDecodeRun);
    return;
  }
  // S-Video and component arrive separated: the separator would only copy
  // them.
  if (composite) run.stepRuns(Kernel::ycSeparate, analog, kSeparateRun);
  const Kernel decoder =
      counted ? (splitQ ? Kernel::chromaDecodeCountedSplitQ : Kernel::chromaDecodeCounted)
              : (splitQ ? Kernel::chromaDecodeSplitQ : Kernel::chromaDecode);
  run.stepRuns(decoder, analog, kDecodeRun);
}

// Up to three resonant bands excited by the same picture; their rings add
// up in the other grid texture. Coupled bands also drive each other.
void encodeRingPasses(ChainRun& run) {
  Frame& frame = run.frame;
  const FramePlan& plan = run.plan;
  const bool coupled = plan.ringPass[0].ringCoupling > 0.0f;
  TextureHandle driver, response;
  if (coupled) {
    driver = run.cachedGrid(run.context.chain.ringDriver);
    response = run.cachedGrid(run.context.chain.ringResponse);
  }
  bool ran = false;
  for (const AnalogUniforms& pass : plan.ringPass) {
    if (pass.enhanceOn == 0) continue;
    AnalogUniforms ring = pass;
    ring.frameIndex = run.field32();
    ring.ringAccumulate = ran ? 1u : 0u;
    frame.setTexture(run.current, 0);
    frame.setTexture(run.other, 1);
    if (coupled) {
      frame.setTexture(driver, 17);
      frame.setTexture(response, 18);
    }
    frame.dispatch(coupled ? Kernel::enhanceAxisCoupled : Kernel::enhanceAxis, ring,
                   walkers(run, ring.enhanceDir >= kDirectionDown), 1);
    if (coupled) std::swap(driver, response);
    ran = true;
  }
  if (ran) run.advance();
}

void encodeRingCarrier(ChainRun& run) {
  Frame& frame = run.frame;
  const FramePlan& plan = run.plan;
  SignalChainCache& cache = run.context.chain;
  CarrierUniforms carrier = plan.carrier;
  carrier.frameIndex = run.field32();
  const TextureHandle control = cache.control;
  TextureHandle blurred = control;
  if (carrier.spread > 0) {
    const TextureHandle across = run.cachedGrid(cache.controlBlurH);
    blurred = run.cachedGrid(cache.controlBlurV);
    frame.dispatchImage(Kernel::carrierBlur, control, across, plan.carrierBlurH, run.width,
                        run.lines);
    frame.dispatchImage(Kernel::carrierBlur, across, blurred, plan.carrierBlurV, run.width,
                        run.lines);
  }
  frame.setTexture(blurred, 7);
  frame.setTexture(control, 15);
  run.step(Kernel::ringCarrier, carrier, walkers(run, carrier.direction == kCarrierDown), 1);
}

void encodeSync(ChainRun& run, bool shift) {
  run.frame.setTexture(run.lineInfo, kLineInfoIndex);
  run.frame.dispatch(Kernel::syncTimebase, run.sync, 1, 1);
  if (shift) {
    run.frame.setTexture(run.lineInfo, kLineInfoIndex);
    run.step(Kernel::timebaseShift, run.analog);
  }
}

// Each generation records the decoded picture of the one before onto tape
// again: new tape noise and losses, nothing of the set or the bent box.
void encodeDubs(ChainRun& run) {
  const FramePlan& plan = run.plan;
  const int generations = run.context.request.look.tapeGenerations;
  AnalogUniforms dub = dubUniforms(run.analog);
  for (int g = 1; g <= generations; ++g) {
    retimeDub(dub, run.analog, plan, static_cast<std::uint32_t>(g), run.fieldIndex,
              run.context.request.frameRate);
    const bool encoded = recordTape(run, dub, plan.videoInputOn);
    if (plan.videoInputOn) {
      if (!encoded) encodeComposite(run, dub);
      encodeDecode(run, dub);
    }
  }
}

}  // namespace

void encodeAnalogPath(ChainRun& run) {
  Frame& frame = run.frame;
  const FramePlan& plan = run.plan;
  if (!plan.analogOn) {
    if (run.syncPass) encodeSync(run, false);
    return;
  }
  const AnalogUniforms& analog = run.analog;

  const bool encoded = plan.tapeOn && recordTape(run, analog, true);
  if (!encoded) {
    if (analog.folds > 0.0f) {
      run.step(Kernel::foldTransfer, analog, foldThreadsAcross(run.width), run.lines);
      run.frame.wroteRuns(kFoldRun);
    }
    encodeComposite(run, analog);
  }

  if (plan.ringPassesOn) encodeRingPasses(run);
  if (analog.enhanceOn != 0 && analog.enhanceDir != 0) {
    run.step(Kernel::enhanceAxis, analog, walkers(run, analog.enhanceDir >= kDirectionDown), 1);
  }
  if (plan.encodeOn) {
    frame.setTexture(run.lineInfo, kLineInfoIndex);
    run.step(Kernel::lineProcess, analog, run.lines, 1);
  }
  if (plan.carrierOn) encodeRingCarrier(run);
  if (run.syncPass) encodeSync(run, plan.signalShiftOn);
  if (plan.videoInputOn) encodeDecode(run, analog);
  if (plan.bendOn) {
    BendUniforms bend = plan.bend;
    bend.mode = 0;
    run.step(Kernel::lumaBend, bend, run.lines, 1);
  }

  if (plan.tapeOn && run.context.request.look.tapeGenerations >= 1) encodeDubs(run);
}

bool analogPathOpensWithEncoder(const ChainRun& run) {
  // A ghost reads two more samples of the scan, which the scanning encoder
  // would scan again.
  return run.plan.analogOn && !run.plan.tapeOn && plainEncoderFirst(run.analog) && !(run.analog.ghost > 0.0f);
}

}  // namespace orvelune::gpu
