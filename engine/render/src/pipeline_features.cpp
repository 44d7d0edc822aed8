// Each condition is the kernel's own test of its record, written the same
// way, so that a value the kernel would let through (even NaN) keeps its path.
#include "pipeline_features.h"

#include <algorithm>
#include <cmath>

namespace orvelune::gpu {

namespace {

std::uint32_t when(bool on, std::uint32_t feature) { return on ? feature : 0u; }

// The recorder's chroma block (where it keeps one): its samples across and
// picture rows down.
std::array<std::uint32_t, 2> chromaBlockSize(const FootageUniforms& f) {
  return {std::min(f.chromaBlock, 8u), std::clamp(f.chromaRows, 1u, 2u)};
}

// How far Edge Flow's discs reach, in picture heights, as feedbackStep
// works it out.
float edgeFlowDiscRadius(const FeedbackUniforms& f) { return f.diffuse * std::sqrt(std::max(f.step, 0.0f)); }

// The cross colour's bit among the line modulators' channels
// (line_records.glsl).
constexpr std::uint32_t kCrossColorLine = 1u << 4;

// The separator's reach and the decoder's, in samples, as their kernels
// work them out (yc_separate.glsl, chroma_decode.glsl), packed into the
// count that fixes their loops; none for a sampling rate the kernel could
// not make a reach of.
std::int32_t separatorAndDecoderReach(const AnalogUniforms& a, bool separator, bool decoder) {
  if (separator && !std::isfinite(a.sampleMHz)) return kAnyCount;
  std::int32_t count = 0;
  if (separator) {
    constexpr std::uint32_t kSharpNotch = 2;
    const float sigma = std::clamp((a.ycSeparation == kSharpNotch ? 0.375f : 0.156f) * a.sampleMHz, 0.75f, 16.0f);
    count += std::min(static_cast<std::int32_t>(std::ceil(3.0f * sigma)), 48);
  }
  if (decoder) count += kSecondReach * static_cast<std::int32_t>(std::min(std::max(a.chromaRadius, 1u), 40u));
  return count;
}

// The separating decoder's work group for a line of `width` samples: as
// few groups across as its own 48 threads need, each as narrow as they can
// be, since a software device runs a group's threads past the line's end
// as dearly as the rest, and each separates and caches its share of the
// stretch (a 754-sample line left half of its one group idle). Each
// thread's run is the same whatever its group. Zeros where its own group
// fits as well.
std::array<std::uint32_t, 3> separatingDecoderGroup(std::uint32_t width) {
  constexpr std::uint32_t kOwnGroup = 48;
  const std::uint32_t runs = std::max((width + kDecodeRun - 1) / kDecodeRun, 1u);
  const std::uint32_t groups = (runs + kOwnGroup - 1) / kOwnGroup;
  const std::uint32_t across = (runs + groups - 1) / groups;
  if (across == kOwnGroup) return {0, 0, 0};
  return {across, 1, 1};
}

// The resonator's paths (ringing.glsl) that a record takes, for the
// kernels that walk it.
std::uint32_t ringFeatures(const AnalogUniforms& a) {
  return when(a.ringLumaFM != 0.0f || !(a.ringInstability <= 0.0f), kRingBent) |
         when(a.ringExcite > 0.0f, kRingExcited) | when(!(a.ringWindow <= 0.0f), kRingWindowed) |
         when(a.ringColor > 0.0f, kRingTinted);
}

// The tape's luma reach and its chroma's, as tape_deck.glsl works them out,
// packed into the count that fixes their loops.
std::int32_t tapeReaches(const AnalogUniforms& a) {
  if (!std::isfinite(a.tapeLumaSigma) || a.tapeChromaRadius > 48u) return kAnyCount;
  const float wide = 3.5f * std::max(a.tapeLumaSigma, 0.3f);
  const auto luma = std::min(static_cast<std::int32_t>(std::ceil(3.0f * wide)), 48);
  return luma + kSecondReach * static_cast<std::int32_t>(std::max(a.tapeChromaRadius, 1u));
}

// Whether a shadow mask's dots may reach past the four cells of the rhombus
// around a point, as shadowMask draws them (in triads): their radius, half
// their soft edge and how far a hand-made screen moves them, against the
// 0.866 of a spacing from the point to the nearest of the other cells.
bool shadowDotsReachFar(const TubeUniforms& t) {
  const float s = 1.0f / std::sqrt(3.0f);
  const float radius = 0.5f * s * std::min(0.95f * t.maskFill * (1.0f + 0.5f * t.maskLens), 1.15f);
  const float edge = std::hypot(t.phosphorEdge * (1.0f + t.maskLens), t.maskFootprint / 1.5f);
  const float moved = 0.09f * s * std::abs(t.cellIrregularity);
  return !(radius + 0.5f * edge + moved < 0.86f * s);
}

// The colour mask's paths, as maskFactor reaches them: none where its cells
// are too fine to draw, which maskVisibility fades out wholly from a
// footprint of 0.9.
std::uint32_t maskFeatures(const TubeUniforms& t) {
  if (t.maskType == 0u || t.maskStrength <= 0.0f) return 0u;
  if (t.maskFootprint >= 0.9f && std::isfinite(t.maskStrength)) return 0u;
  return kTubeMask | (t.maskType == 3u ? kTubeShadowMask : kTubeStripeMask) |
         when(t.maskType == 3u && shadowDotsReachFar(t), kTubeShadowWide) |
         when(t.maskType == 2u, kTubeSlotMask) |
         when(t.maskGrain > 0.0f || t.cellIrregularity > 0.0f, kTubeCellNoise);
}

// develop and mixWithSource.
std::uint32_t finishFeatures(const TubeUniforms& t) {
  const bool grade = t.gradeOn != 0u;
  return when(t.rolloff > 0.0f, kTubeRolloff) | when(grade, kTubeGrade) |
         when(grade && t.outSoftClipHigh > 0.0f, kTubeSoftClipHigh) |
         when(grade && t.outSoftClipLow > 0.0f, kTubeSoftClipLow) | when(t.mixSource != 0u, kTubeMixSource);
}

std::uint32_t compositeFeatures(const TubeUniforms& t) {
  std::uint32_t f = finishFeatures(t);
  f |= when(t.glowOn != 0u, kCompositeGlow) | when(t.glassDust > 0.0f, kCompositeDust) |
       when(t.bloomOn != 0u, kCompositeBloom);
  // The mask shows in the glows only.
  if (t.glowMask > 0.0f) f |= kCompositeGlowMask | maskFeatures(t);
  const bool soft = t.opticsOn != 0u && !(t.lensSoftPx < 0.25f);
  f |= when(soft && t.lensSoftPx <= 1.0f, kCompositeLensSoftWithinATexel) |
       when(soft && !(t.lensSoftPx <= 1.0f) && t.lensSoftPx <= 1.5f, kCompositeLensSoftNear) |
       when(soft && !(t.lensSoftPx <= 1.5f), kCompositeLensSoft) |
       when(t.opticsOn != 0u && !(t.lensFringe <= 0.0f), kCompositeLensFringe) |
       when(t.opticsOn != 0u, kCompositeOptics);
  const bool grain = t.sensorNoise > 0.0f;
  f |= when(grain, kCompositeGrain) | when(grain && t.grainType != 0u, kCompositeFilmGrain) |
       when(grain && t.grainType == 0u, kCompositeDigitalGrain);
  return f;
}

}  // namespace

std::vector<FunctionConstant> functionConstants(const Specialisation& s) {
  std::vector<FunctionConstant> constants{
      {"kFeatures", s.features}, {"kTransfer", s.transfer}, {"kCount", s.count}};
  if (s.leadFeatures != Specialisation{}.leadFeatures) constants.push_back({"kLeadFeatures", s.leadFeatures});
  return constants;
}

std::optional<Specialisation> specialisationFor(Kernel kernel, const TubeUniforms& tube) {
  if (kernel == Kernel::cameraLens) {
    const bool blur = !(tube.lensBlur <= 0.0f);
    const bool prepare = blur && (tube.lensPass == 1u || tube.lensPass == 3u);
    const bool gathers = blur && !prepare;
    const bool pyramid = tube.lensBlur > 4.0f * tube.lensLevel && !(4.0f * std::floor(tube.lensLevel) <= 0.0f);
    return Specialisation{(finishFeatures(tube) & kTubeMixSource) | when(blur, kLensBlur) |
                              when(blur && tube.focusMaskOn != 0u, kLensFocusMask) |
                              when(blur && tube.focusMaskOn == 0u, kLensFocusZone) |
                              when(blur && tube.lensHighlights != 0.0f, kLensHighlights) |
                              when(tube.cameraAngleX != 0.0f || tube.cameraAngleY != 0.0f, kLensTurned) |
                              when(tube.lensBulge != 0.0f, kLensBulge) | when(prepare, kLensPrepare) |
                              when(gathers && tube.lensPass != 2u && !pyramid, kLensDirect) |
                              when(gathers && tube.lensPass != 2u && pyramid, kLensPyramid) |
                              when(gathers && tube.lensPass == 2u, kLensRows),
                          tube.transfer};
  }
  if (kernel != Kernel::tubeComposite) return std::nullopt;
  return Specialisation{compositeFeatures(tube), tube.transfer};
}

std::optional<Specialisation> specialisationFor(Kernel kernel, const SignalUniforms& s) {
  if (kernel == Kernel::signalResample) {
    const bool crisp = s.rasterSampling == 1u;
    std::uint32_t f = crisp ? kSignalCrisp : kSignalSmooth;
    f |= s.source == 0u ? kSignalPicture : kSignalTestCard;
    f |= when(s.preOn != 0u, kSignalPreGrade) | when(s.slice > 0.0f, kSignalSlice) |
         when(s.saturation != 1.0f || s.hueSin != 0.0f, kSignalTint);
    // The samples a cell averages across and down.
    const float fx = static_cast<float>(s.sourceWidth) / static_cast<float>(std::max(s.gridWidth, 1u));
    const float cx = std::ceil(fx), cy = std::ceil(s.sourceRowPitch);
    std::int32_t count = kAnyCount;
    if (!crisp && !std::isnan(cx) && !std::isnan(cy)) {
      count = static_cast<std::int32_t>(std::clamp(cx, 1.0f, 6.0f)) +
              8 * static_cast<std::int32_t>(std::clamp(cy, 1.0f, 6.0f));
    }
    return Specialisation{f, s.transfer, count};
  }
  if (kernel == Kernel::signalFilter) {
    std::uint32_t f = when(s.syncOn != 0u, kSignalSync) | when(s.sharpness > 0.0f, kSignalPeaking) |
                      when(s.clarity > 0.0f, kSignalClarity) | when(s.lineMod != 0u, kSignalLineMod) |
                      when(s.chromaNoise > 0.0f, kSignalChromaNoise);
    const float sigma = std::max(s.filterSigma, 0.05f);
    const float wide = std::max(2.5f * sigma, 1.2f);
    const float reach = std::ceil(3.0f * (s.sharpness > 0.0f ? wide : sigma));
    const std::int32_t count =
        std::isnan(reach) ? kAnyCount : static_cast<std::int32_t>(std::clamp(reach, 0.0f, 48.0f));
    return Specialisation{f, kAnyTransfer, count == 0 ? kAnyCount : count};
  }
  return std::nullopt;
}

std::optional<Specialisation> specialisationFor(Kernel kernel, const AnalogUniforms& a) {
  // The kind of input: none of the bits when the mode is none of the four,
  // as no test of the kernels' then holds.
  const std::uint32_t input = a.mode < 4u ? kInputRGB << a.mode : 0u;
  switch (kernel) {
    case Kernel::analogEncode:
    case Kernel::analogEncodeCounted:
    case Kernel::analogEncodeScanned:
    case Kernel::analogEncodeLooped:
    case Kernel::analogEncodeMixed:
    case Kernel::analogEncodeGlowed:
      return Specialisation{input | when(a.noise > 0.0f, kEncodeNoise) | when(a.ghost > 0.0f, kEncodeGhost) |
                            when(a.snow > 0.0f, kEncodeSnow) | when(a.noiseDetail > 0.0f, kEncodeNoiseDetail)};
    case Kernel::ycSeparate: {
      const std::uint32_t separation = a.ycSeparation <= 4u ? kSeparateNotch << a.ycSeparation
                                                            : kSeparateAdaptive;
      // The line's cross colour is the record's plus its line modulator.
      const bool crossing = a.crossColor > 0.0f || (a.lineMod & kCrossColorLine) != 0u;
      return Specialisation{input | separation | when(crossing, kSeparateCrossColor), kAnyTransfer,
                            separatorAndDecoderReach(a, true, false)};
    }
    case Kernel::chromaDecode:
    case Kernel::chromaDecodeSplitQ:
    case Kernel::chromaDecodeCounted:
    case Kernel::chromaDecodeCountedSplitQ:
      return Specialisation{input | when(a.pal != 0u, kDecodePal) | when(a.chromaBent != 0u, kDecodeBent) |
                            when(a.burstJitter > 0.0f, kDecodeJitter) | when(a.burstSlip > 0.0f, kDecodeSlip) |
                            when(a.killerThreshold > 0.0f, kDecodeKiller),
                            kAnyTransfer, separatorAndDecoderReach(a, false, true)};
    case Kernel::lineProcess:
      return Specialisation{input | when(a.enhanceOn != 0u && a.enhanceDir == 0u, kCircuitEnhance) |
                            when(a.echoOn != 0u && a.echo != 0.0f, kCircuitEcho) | when(a.bendBoost > 0.0f, kCircuitBoost) |
                            when(a.overload > 0.0f, kCircuitOverload) | when(a.echoTaps > 0u, kCircuitTaps) |
                            ringFeatures(a)};
    case Kernel::enhanceAxis:
    case Kernel::enhanceAxisCoupled:
      return Specialisation{input | ringFeatures(a)};
    case Kernel::tapeDeck:
      return Specialisation{when(a.tapeChromaBlend != 0u, kTapeChromaBlend) | when(a.chromaLoss > 0.0f, kTapeChromaLoss) |
                            when(a.tapeNoise > 0.0f, kTapeNoise) | when(a.tracking > 0.0f, kTapeTracking) |
                            when(a.headSwitchLines > 0.0f, kTapeHeadSwitch) | when(a.dropouts > 0.0f, kTapeDropouts),
                            kAnyTransfer, tapeReaches(a)};
    case Kernel::ycSeparateDecode: {
      Specialisation s = *specialisationFor(Kernel::chromaDecode, a);
      s.leadFeatures = specialisationFor(Kernel::ycSeparate, a)->features;
      s.count = separatorAndDecoderReach(a, true, true);
      // Without a chroma delay each output's taps include its own run's
      // samples at fixed places, which the decoder then reads from itself.
      s.features |= when(a.chromaDelay == 0.0f, kDecodeInPlace);
      s.group = separatingDecoderGroup(a.gridWidth);
      return s;
    }
    case Kernel::tapeDeckEncode: {
      Specialisation s = *specialisationFor(Kernel::analogEncode, a);
      const Specialisation deck = *specialisationFor(Kernel::tapeDeck, a);
      s.leadFeatures = deck.features;
      s.count = deck.count;
      return s;
    }
    default:
      return std::nullopt;
  }
}

Specialisation scannedEncodeSpecialisation(const AnalogUniforms& analog, const SignalUniforms& signal) {
  Specialisation s = *specialisationFor(Kernel::signalResample, signal);
  s.leadFeatures = s.features;
  s.features = specialisationFor(Kernel::analogEncodeScanned, analog)->features;
  return s;
}

std::optional<Specialisation> specialisationFor(Kernel kernel, const FeedbackUniforms& f) {
  if (kernel != Kernel::feedbackStep) return std::nullopt;
  constexpr std::uint32_t kEdgeFlow = 1, kOriginal = 0;
  const bool edgeFlow = f.style == kEdgeFlow;
  const bool trail = edgeFlow && f.blendMode == kOriginal;
  const float radius = edgeFlow ? edgeFlowDiscRadius(f) : f.focus;
  const bool disc = !(radius <= 0.0f);
  // Every comparison as feedbackStep makes it, so that a value it could not
  // make sense of (not a number) keeps the path the record decides.
  return Specialisation{when(trail, kFeedbackTrail) | when(!trail, kFeedbackLoop) | when(edgeFlow, kFeedbackEdgeFlow) |
                        when(trail && disc, kFeedbackDiscTaps) |
                        when(disc, kFeedbackDisc) | when(!(f.motion <= 0.0f), kFeedbackMotion) |
                        when(!(f.key <= 0.0f), kFeedbackKey) |
                        when(edgeFlow && !(f.driftX == 0.0f && f.driftY == 0.0f), kFeedbackDrift) |
                        when(edgeFlow && f.flow != 0.0f, kFeedbackCurl) |
                        when(edgeFlow && !(f.driftSmooth == 1.0f), kFeedbackGusts) |
                        when(trail && !(f.blend == 0.0f), kFeedbackBlend)};
}

Specialisation feedbackStepSpecialisation(const FeedbackUniforms& f, std::uint32_t width, std::uint32_t lines) {
  Specialisation s = *specialisationFor(Kernel::feedbackStep, f);
  if ((s.features & kFeedbackDiscTaps) == 0) return s;
  const float radius = edgeFlowDiscRadius(f);
  const float across = radius / std::max(f.aspect, 1e-3f) * static_cast<float>(width);
  const float down = radius * static_cast<float>(lines);
  if (across <= kFeedbackNearAcross && down <= kFeedbackNearDown) s.features ^= kFeedbackDiscTaps | kFeedbackDiscNear;
  return s;
}

std::optional<Specialisation> specialisationFor(Kernel kernel, const SynthUniforms& s) {
  if (kernel != Kernel::videoSynth) return std::nullopt;
  // Shapes and waves past those the kernel knows draw bars and a sine.
  const std::uint32_t shape = s.shape >= 1u && s.shape <= 5u ? kSynthBars << s.shape : kSynthBars;
  const std::uint32_t wave = s.wave >= 1u && s.wave <= 3u ? kSynthSine << s.wave : kSynthSine;
  return Specialisation{shape | wave | when(s.keyMode != 0u, kSynthKey) | when(s.keyMode == 2u, kSynthKeyChroma) |
                        when(s.palette == 1u, kSynthGradient) | when(s.palette != 1u, kSynthHsv)};
}

std::optional<Specialisation> specialisationFor(Kernel kernel, const FmUniforms& fm) {
  if (kernel != Kernel::fmModulate) return std::nullopt;
  // Modes past those the kernel knows modulate luma, as the first does.
  const std::uint32_t mode = fm.colorMode <= 4u ? fm.colorMode : 0u;
  const std::uint32_t poles = std::min(fm.lowpassFixed, 3u);
  return Specialisation{0xffffffffu, kAnyTransfer, static_cast<std::int32_t>(1u + mode + 8u * poles)};
}

std::optional<Specialisation> specialisationFor(Kernel kernel, const ColorizeUniforms& c) {
  if (kernel != Kernel::colorize) return std::nullopt;
  // Modes past those the kernel knows keep the picture's colours, as the
  // first does.
  const std::uint32_t map = c.mode >= 1u && c.mode <= 5u ? kColorizeBands << (c.mode - 1u) : 0u;
  return Specialisation{map | when(c.edge > 0.0f, kColorizeOutlines)};
}

std::optional<std::array<std::uint32_t, 2>> pixelateCells(const PixelateUniforms& p) {
  // pixelateBlock, in picture widths and heights; blocks of a pixel or two
  // are cheaper worked out by their pixels.
  const float height = std::max(p.cellHeight, 0.5f / static_cast<float>(p.lines));
  const float width = height * p.blockAspect / std::max(p.aspect, 1e-3f);
  const float pixels = width * static_cast<float>(p.gridWidth) * height * static_cast<float>(p.lines);
  const float across = std::floor(1.0f / width) + 2.0f, down = std::floor(1.0f / height) + 2.0f;
  if (!(pixels >= 2.0f && across <= 16384.0f && down <= 16384.0f)) return std::nullopt;
  return std::array{static_cast<std::uint32_t>(across), static_cast<std::uint32_t>(down)};
}

std::optional<Specialisation> specialisationFor(Kernel kernel, const PixelateUniforms& p) {
  if (kernel != Kernel::pixelateSource && kernel != Kernel::pixelateCells) return std::nullopt;
  // The pass that reads the cells works none of them out itself.
  if (kernel == Kernel::pixelateSource && pixelateCells(p)) return Specialisation{kPixelateCells};
  return Specialisation{when(p.sampling == 1u, kPixelatePoint) | when(p.sampling != 1u, kPixelateMean) |
                        when(p.mask == 1u || p.mask == 3u, kPixelateEdges) |
                        when(p.mask == 2u || p.mask == 3u, kPixelatePatches)};
}

std::optional<Specialisation> specialisationFor(Kernel kernel, const RegionMarksUniforms& m) {
  if (kernel != Kernel::regionMarksOverlay) return std::nullopt;
  return Specialisation{when(m.style == 1u, kMarksBoxes) | when(m.style == 2u, kMarksBrackets) |
                        when(m.style == 3u || m.centers != 0u, kMarksCrosses) | when(m.links != 0u, kMarksLinks) |
                        when(m.labels == 1u, kMarksNumbers) | when(m.labels == 2u, kMarksCentroids) |
                        when(m.labels > 2u, kMarksAreas)};
}

std::optional<Specialisation> specialisationFor(Kernel kernel, const PrintUniforms& print) {
  if (kernel != Kernel::printFinish && kernel != Kernel::printCells) return std::nullopt;
  // A style the kernels do not know prints the picture as it is, on no path.
  const std::uint32_t style = print.style < 32u ? 1u << print.style : 0u;
  return Specialisation{style | when(print.sourceColor != 0u, kPrintOwnInk)};
}

namespace {

// The point samples a low pixel of the recording camera averages across and
// down (footage_down.glsl's grid), as across + 32 × down.
std::int32_t footprintGrid(std::uint32_t sourceWidth, std::uint32_t sourceHeight, std::uint32_t lowWidth,
                           std::uint32_t lowHeight) {
  const float rx = static_cast<float>(sourceWidth) / static_cast<float>(lowWidth);
  const float ry = static_cast<float>(sourceHeight) / static_cast<float>(lowHeight);
  const auto samples = [](float r) { return static_cast<std::int32_t>(std::clamp(std::ceil(r), 1.0f, 16.0f)); };
  return samples(rx) + 32 * samples(ry);
}

}  // namespace

std::optional<Specialisation> specialisationFor(Kernel kernel, const FootageUniforms& f) {
  if (kernel == Kernel::footageDown) {
    return Specialisation{0xffffffffu, kAnyTransfer,
                          footprintGrid(f.sourceWidth, f.sourceHeight, f.lowWidth, f.lowHeight)};
  }
  if (kernel == Kernel::footageFocus) {
    // Discs reaching past four texels keep filtering their taps.
    if (!(f.focusPx > 0.05f) || !(f.focusPx < 4.0f)) return std::nullopt;
    return Specialisation{0xffffffffu, kAnyTransfer, static_cast<std::int32_t>(std::floor(f.focusPx)) + 1};
  }
  if (kernel != Kernel::footageDegrade && kernel != Kernel::footageChromaBlocks) return std::nullopt;
  const auto [across, down] = chromaBlockSize(f);
  const std::int32_t block = f.chromaBlock > 1u ? static_cast<std::int32_t>(across + 16u * down) : kAnyCount;
  if (kernel == Kernel::footageChromaBlocks) return Specialisation{0xffffffffu, f.transfer, block};
  // The engine works the blocks out beforehand whenever there are any.
  return Specialisation{when(f.focusPx > 0.0f, kFootageFocus) | when(f.sharpen > 0.0f, kFootageSharpen) |
                            when(f.chromaBlock > 1u, kFootageChromaBlocks) |
                            when(f.captureEnabled != 0u, kFootageCapture) | when(f.grain > 0.0f, kFootageGrain) |
                            when(f.chromaNoise > 0.0f, kFootageChromaNoise) | when(f.levels >= 2.0f, kFootageLevels),
                        f.transfer, block};
}

std::optional<std::array<std::uint32_t, 2>> footageChromaBlocks(const FootageUniforms& f) {
  if (f.chromaBlock <= 1u) return std::nullopt;
  const auto [across, down] = chromaBlockSize(f);
  return std::array{(f.lowWidth + across - 1) / across, (f.lowHeight + down - 1) / down};
}

std::optional<Specialisation> specialisationFor(Kernel kernel, const SensorUniforms& s) {
  if (kernel != Kernel::sensorDevelop) return std::nullopt;
  return Specialisation{when(s.sharpen > 0.0f, kSensorSharpen) | when(s.intensity < 1.0f, kSensorSourceMix)};
}

std::optional<Specialisation> specialisationFor(Kernel kernel, const PersistUniforms& p) {
  if (kernel != Kernel::persistAccumulate) return std::nullopt;
  // No frames at all is left to the kernel's own count (kAnyCount).
  return Specialisation{0xffffffffu, kAnyTransfer, static_cast<std::int32_t>(std::min(p.frames, 8u))};
}

std::optional<Specialisation> specialisationFor(Kernel kernel, const GlowUniforms& g) {
  // The camera's sharpening blur, up to the radius its weights are kept for.
  if (kernel != Kernel::footageSharpenBlur || g.radius == 0u || g.radius > 16u) return std::nullopt;
  return Specialisation{0xffffffffu, kAnyTransfer, static_cast<std::int32_t>(g.radius)};
}

std::optional<Specialisation> specialisationFor(Kernel kernel, const CameraCaptureUniforms& c) {
  // The smear reads the source in its transfer.
  if (kernel == Kernel::cameraColumnSmear) return Specialisation{0xffffffffu, c.transfer};
  if (kernel != Kernel::cameraCapture) return std::nullopt;
  // Without past pictures the lag's mean is the picture itself.
  const std::int32_t past = static_cast<std::int32_t>(std::min(c.historyCount, 7u));
  return Specialisation{when(c.lag > 0.0f && past > 0, kCaptureLag) | when(c.smear > 0.0f, kCaptureSmear) |
                            when(c.grain > 0.0f, kCaptureGrain),
                        c.transfer,
                        (past > 0 ? past : kAnyCount) +
                            8 * footprintGrid(c.sourceWidth, c.sourceHeight, c.lowWidth, c.lowHeight)};
}

namespace {

// The tube's gather counts (tube.comp's gatherCount, denseTaps and
// denseRows), in its float arithmetic.
std::int32_t tubeCount(const TubeUniforms& t, std::uint32_t gridWidth, std::uint32_t gridLines) {
  if (t.denseRaster != 0u) {
    const float across = t.pixelPH / (t.aspect * t.overscanScale);
    const float taps = std::ceil(0.5f * across * static_cast<float>(gridWidth));
    const float down = static_cast<float>(gridLines) * t.pixelPH / t.overscanScale;
    const float rows = std::ceil(0.5f * down);
    if (std::isnan(taps) || std::isnan(rows)) return kAnyCount;
    return static_cast<std::int32_t>(std::clamp(taps, 1.0f, 8.0f)) +
           16 * static_cast<std::int32_t>(std::clamp(rows, 1.0f, 8.0f));
  }
  // A gun's first and last lines lie within its reach on either side of
  // one place, and within the gather radius of its nearest line; 0.01 more
  // reach covers the rounding of the kernel's bounds.
  if (t.gatherRadius < 0 || t.gatherRadius > 5) return kAnyCount;
  std::int32_t lines = 2 * t.gatherRadius + 1;
  const float sigma = t.spotSigma * std::max(1.0f, 1.0f + 1.5f * t.blooming);
  const float widest = std::sqrt(sigma * sigma + t.linePrefilter);
  const float reach = widest * (t.gaussianSpot != 0u ? 3.0f : std::pow(9.0f, 1.0f / t.spotShape));
  if (std::isfinite(reach) && reach >= 0.0f && 2.0f * reach < static_cast<float>(lines)) {
    lines = std::min(lines, static_cast<std::int32_t>(std::floor(2.0f * reach + 0.01f)) + 1);
  }
  return std::max(lines, 1);
}

}  // namespace

Specialisation tubeSpecialisation(const TubeUniforms& t, const RasterUniforms& r, std::uint32_t gridWidth,
                                  std::uint32_t gridLines) {
  std::uint32_t f = t.denseRaster != 0u ? kTubeDenseRaster : kTubeSparseRaster;
  f |= t.gaussianSpot != 0u ? kTubeGaussianSpot : kTubeShapedSpot;
  f |= t.convergenceOn != 0u ? kTubeConvergence : kTubeConverged;
  f |= when(t.interlaceMode != 0u, kTubeInterlace);
  f |= when(r.geometryOn != 0u, kTubeGeometry) | when(r.wobbleOn != 0u, kTubeWobble) |
       when(r.magnet > 0.0f, kTubeMagnet) | when(r.statsOn != 0u, kTubeRasterStats);
  f |= when(r.magnetOn != 0u && t.maskType != 0u, kTubePurity) | when(r.stain > 0.0f, kTubeStain);
  f |= maskFeatures(t);
  f |= when(t.damperWires != 0u && t.maskType == 1u, kTubeDamper);
  // The coating's grains finer than a pixel do not show.
  f |= when(!(t.phosphorTexture <= 0.0f) && !(2.0f * t.triadsPerPH * t.pixelPH >= 0.75f), kTubeCoating);
  f |= when(t.hum != 0.0f, kTubeHum);
  f |= when(r.cameraMode != 0u, kTubeShutter);
  f |= when(t.screenBorder >= 2u, kTubeBorder);
  // The emission leaves the finish to the composite.
  f |= t.emitOnly != 0u ? kTubeEmission : kTubePicture | finishFeatures(t);
  return {f, t.transfer, tubeCount(t, gridWidth, gridLines)};
}

Specialisation beamCurrentSpecialisation(const TubeUniforms& t, std::uint32_t gridWidth) {
  // The kernel's own count of signal samples a place averages, in its float
  // arithmetic.
  const float spread = t.pixelPH / (t.aspect * t.overscanScale);
  const float taps = std::ceil(0.5f * spread * static_cast<float>(gridWidth));
  const std::int32_t count =
      std::isnan(taps) ? kAnyCount : static_cast<std::int32_t>(std::clamp(taps, 1.0f, 8.0f));
  return {when(t.interlaceMode != 0u, kTubeInterlace), kAnyTransfer, count};
}

}  // namespace orvelune::gpu
