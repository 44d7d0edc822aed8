// The creative stages on the resampled picture, before the analog path:
// blob marks, the synthesiser and keyer, the FM link, the ring carrier's
// control picture, the colorizer, pixelate and the pre-glow.
#include <algorithm>
#include <array>
#include <optional>

#include "orvelune/plan/pass_records.h"
#include "signal_chain.h"

namespace orvelune::gpu {

namespace {

constexpr std::uint32_t kMarkCellsAcross = 128, kMarkCellsDown = 72;
constexpr std::uint32_t kMarkCells = kMarkCellsAcross * kMarkCellsDown;
constexpr std::uint32_t kMarkBufferIndex = 8;
constexpr std::uint32_t kSourceBIndex = 15;
constexpr std::uint32_t kMostMarks = 16, kLabelTextsIndex = 5;

void encodeRegionMarks(ChainRun& run) {
  const BufferHandle* buffers = run.context.regionMarks;
  if (!buffers[0] || !buffers[1] || !buffers[2] || !buffers[3]) return;
  Frame& frame = run.frame;
  const RegionMarksUniforms& marks = run.plan.regionMarks;
  for (std::uint32_t i = 0; i < 4; ++i) frame.setBuffer(buffers[i], kMarkBufferIndex + i);
  frame.setTexture(run.current, 0);
  frame.dispatch(Kernel::regionMarksMask, marks, kMarkCellsAcross, kMarkCellsDown);
  for (Kernel k : {Kernel::regionMarksParents, Kernel::regionMarksJoin, Kernel::regionMarksClear,
                   Kernel::regionMarksAccumulate}) {
    frame.dispatch(k, marks, kMarkCells, 1);
  }
  frame.dispatch(Kernel::regionMarksSelect, marks, 1, 1);
  // The labels' texts, once a mark.
  const bool labelled = marks.labels != 0u;
  const TextureHandle texts =
      frame.heldPicture(labelled ? std::optional(std::array{kMostMarks, 1u}) : std::nullopt, kLabelTextsIndex);
  if (labelled) {
    frame.setTexture(texts, 1);
    frame.dispatch(Kernel::regionMarksLabels, marks, kMostMarks, 1);
  }
  run.step(Kernel::regionMarksOverlay, marks);
}

// Source B on the signal grid, once per frame.
TextureHandle resampledSourceB(ChainRun& run) {
  FrameContext& context = run.context;
  SignalChainCache& cache = context.chain;
  if (!context.sourceB) return {};
  if (!cache.sourceBResampled) {
    cache.sourceBResampled = true;
    SignalUniforms signal = run.plan.signal;
    if (const auto info = run.frame.device().textureInfo(context.sourceB)) {
      resizeSignalSource(signal, info->width, info->height);
    }
    cache.sourceB = run.frame.workingTexture(run.width, run.lines);
    run.frame.dispatchImage(Kernel::signalResample, context.sourceB, cache.sourceB, signal,
                            run.width, run.lines);
  }
  return cache.sourceB;
}

void encodeSynth(ChainRun& run) {
  SynthUniforms synth = run.plan.synth;
  const TextureHandle sourceB = resampledSourceB(run);
  synth.hasFill = sourceB ? 1u : 0u;
  run.frame.setTexture(sourceB ? sourceB : run.current, kSourceBIndex);
  run.step(Kernel::videoSynth, synth);
}

void encodeFm(ChainRun& run) {
  FmUniforms fm = run.plan.fm;
  fm.gridWidth = run.width;
  fm.lines = run.lines;
  // One thread walks each line (or column) with the modulator's state.
  run.step(Kernel::fmModulate, fm, fm.vertical ? run.width : run.lines, 1);
}

// The luma of the picture as it stands, which the ring carrier reads later.
void encodeCarrierControl(ChainRun& run) {
  CarrierBlurUniforms control = run.plan.carrierBlurH;
  control.gridWidth = run.width;
  control.lines = run.lines;
  control.mode = 0;
  control.axis = 0;
  control.radius = 0.0f;
  const TextureHandle picture = run.cachedGrid(run.context.chain.control);
  run.frame.dispatchImage(Kernel::carrierBlur, run.current, picture, control, run.width, run.lines);
}

void encodePreGlow(ChainRun& run) {
  Frame& frame = run.frame;
  const FramePlan& plan = run.plan;
  SignalChainCache& cache = run.context.chain;
  const std::uint32_t levels = plan.preGlowLevels;
  if (levels == 0) return;
  cache.preGlowDown.resize(levels);
  cache.preGlowUp.resize(levels);
  auto levelSize = [&](std::uint32_t level) {
    return preGlowLevelSize(run.lines, run.context.outWidth, run.context.outHeight, level);
  };

  TextureHandle below = run.current;
  for (std::uint32_t k = 0; k < levels; ++k) {
    const auto [w, h] = levelSize(k);
    const TextureHandle level = run.cached(cache.preGlowDown[k], w, h);
    frame.dispatchImage(Kernel::preGlowDownLoaded, below, level, preGlowDownUniforms(plan, k), w, h);
    below = level;
  }
  TextureHandle up = below;
  for (std::uint32_t k = levels - 1; k-- > 0;) {
    const auto [w, h] = levelSize(k);
    const TextureHandle wider = run.cached(cache.preGlowUp[k], w, h);
    frame.setTexture(cache.preGlowDown[k], 7);
    frame.dispatchImage(Kernel::preGlowUp, up, wider, preGlowUpUniforms(plan, k), w, h);
    up = wider;
  }
  // Enlarged down to the picture's lines here, so that the pass that adds it
  // enlarges it across only: four loads a sample instead of sixteen.
  const std::uint32_t columns = levelSize(0).first;
  const TextureHandle lines = frame.workingTexture(columns, run.lines);
  frame.dispatchImage(Kernel::preGlowLines, up, lines, kNoUniforms, columns, run.lines);
  up = lines;
  if (run.glowIntoEncoder) {
    run.preGlow = up;
    return;
  }
  frame.setTexture(up, 7);
  run.step(Kernel::preGlowComposite, plan.preGlow);
}

// Large blocks are worked out once each, into a picture of cells that the
// pixels read.
void encodePixelate(ChainRun& run) {
  Frame& frame = run.frame;
  const PixelateUniforms& p = run.plan.pixelate;
  const auto size = pixelateCells(p);
  const TextureHandle cells = frame.heldPicture(size, 3);
  if (size) frame.dispatchImage(Kernel::pixelateCells, run.current, cells, p, (*size)[0], (*size)[1]);
  run.step(Kernel::pixelateSource, p);
}

}  // namespace

void encodeCreativeStages(ChainRun& run) {
  const FramePlan& plan = run.plan;
  if (plan.regionMarksOn) encodeRegionMarks(run);
  if (plan.synthOn) encodeSynth(run);
  if (plan.fmOn) encodeFm(run);
  if (plan.carrierOn) encodeCarrierControl(run);
  if (plan.colorizeOn) run.step(Kernel::colorize, plan.colorize);
  if (plan.pixelateOn) encodePixelate(run);
  if (plan.preGlowOn) encodePreGlow(run);
}

bool creativeStagesOn(const FramePlan& plan) {
  return plan.regionMarksOn || plan.synthOn || plan.fmOn || plan.carrierOn || plan.colorizeOn ||
         plan.pixelateOn || plan.preGlowOn;
}

}  // namespace orvelune::gpu
