// Frame planning: the recording camera (footage and capture), feedback, the
// synthesiser and keyer, the FM link, the colorizer, blob-tracking marks,
// print and the scan-processor output.
#include <algorithm>
#include <array>
#include <cmath>

#include "planning.h"

namespace orvelune::gpu {

using namespace planning;

namespace {

// What a recording camera does to the footage before it reaches the set.
struct CameraRow {
  // A maxLines of 0 means the camera sets no line limit. The scale narrows the picture's width,
  // and the remaining fields are added to the matching footage settings.
  double maxLines, scale, focus, sharpen, colorRes, compression, grain, chromaNoise;
};

// Original, Pro HD, HD Camcorder, Phone (2010), DV Camcorder, VHS Camcorder,
// Webcam, Security Cam, Toy Camera, Analog CCD, Pickup Tube.
constexpr std::array<CameraRow, 11> kCameras{{
    {0, 1, 0, 0, 0, 0, 0, 0},
    {1080, 1, 0.1, 0, 0.15, 0.025, 0.015, 0},
    {720, 1, 0.16, 0.3, 0.15, 0.1, 0.045, 0.04},
    {720, 1, 0.16, 0.45, 0.2, 0.28, 0.1, 0.08},
    {480, 1, 0.26, 0.18, 0.43, 0.35, 0.085, 0.08},
    {300, 0.55, 0.45, 1.1, 0.65, 0, 0.2, 0.25},
    {240, 1, 0.4, 0.4, 0.6, 0.65, 0.5, 0.5},
    {240, 0.9, 0.3, 0.6, 0.8, 0.55, 0.45, 0.2},
    {144, 1, 0.55, 0.2, 0.5, 0.2, 0.6, 0.55},
    {480, 0.95, 0.16, 0.45, 0, 0, 0.1, 0.08},
    {480, 0.85, 0.25, 0.3, 0, 0, 0.12, 0.05},
}};
// A VHS camcorder recording onto a selected tape format: a better deck.
constexpr CameraRow kVhsOnTape{480, 0.75, 0.3, 0.9, 0.45, 0, 0.12, 0.12};

// Parameter ids rather than values, in the order hue, saturation, value, position, so
// configureGradient can serve the synthesiser and the colorizer alike.
constexpr GradientStopIds kSynthStops[4] = {
    {ParamId::synthGradient1Hue, ParamId::synthGradient1Saturation, ParamId::synthGradient1Value,
     ParamId::synthGradient1Position},
    {ParamId::synthGradient2Hue, ParamId::synthGradient2Saturation, ParamId::synthGradient2Value,
     ParamId::synthGradient2Position},
    {ParamId::synthGradient3Hue, ParamId::synthGradient3Saturation, ParamId::synthGradient3Value,
     ParamId::synthGradient3Position},
    {ParamId::synthGradient4Hue, ParamId::synthGradient4Saturation, ParamId::synthGradient4Value,
     ParamId::synthGradient4Position},
};
constexpr GradientStopIds kColorizerStops[4] = {
    {ParamId::colorizerGradient1Hue, ParamId::colorizerGradient1Saturation,
     ParamId::colorizerGradient1Value, ParamId::colorizerGradient1Position},
    {ParamId::colorizerGradient2Hue, ParamId::colorizerGradient2Saturation,
     ParamId::colorizerGradient2Value, ParamId::colorizerGradient2Position},
    {ParamId::colorizerGradient3Hue, ParamId::colorizerGradient3Saturation,
     ParamId::colorizerGradient3Value, ParamId::colorizerGradient3Position},
    {ParamId::colorizerGradient4Hue, ParamId::colorizerGradient4Saturation,
     ParamId::colorizerGradient4Value, ParamId::colorizerGradient4Position},
};

// Turns an option into an unsigned index; a negative value becomes 0 instead of wrapping to a huge
// number.
u32 choice(int value) { return static_cast<u32>(std::max(value, 0)); }

// Combines the camera row with the footage settings, then fills the footage record and, if a
// capture effect is on, the capture record. The plan's on flags are set before the early returns,
// so they hold even when the records stay untouched.
void planFootage(FramePlan& plan, const Shared& s, const PlanArgs& a) {
  const CRTParameters& P = s.P;
  const int camera = std::clamp(P.footageCamera, 0, 10);
  const CameraRow& row = (camera == opt::kVhsCamcorder && P.tapeFormat != 0)
                             ? kVhsOnTape
                             : kCameras[static_cast<std::size_t>(camera)];
  const double sourceHeight = a.sourceHeight;
  double L = sourceHeight;
  double scale = 1.0;
  // Without a camera limit, the source height and full width stay. A VHS camcorder without tape on
  // a 1920x1080 source gives L = 300 and scale 0.55, so lowWidth below is 0.55 x 300 x 1920 /
  // 1080, rounded to 293.
  if (row.maxLines > 0.0) {
    L = std::min(row.maxLines, sourceHeight);
    scale = row.scale;
  }
  // The resolution setting can lower L but not raise it, and from 2159.5 up it is ignored.
  if (P.footageResolution < L && P.footageResolution < 2159.5f) L = P.footageResolution;
  // The half-line and 0.999 margins keep tiny differences from turning on a resize to practically
  // the same size.
  const bool resize = L < sourceHeight - 0.5 || scale < 0.999;

  const double focus = std::min(row.focus + P.footageFocus, 1.0);
  const double sharpen = row.sharpen + P.footageSharpen;
  const double colorRes = std::min(row.colorRes + P.footageColorRes, 1.0);
  const double compression = std::min(row.compression + P.footageCompression, 1.0);
  const double grain = std::min(row.grain + P.footageGrain, 1.5);
  const double chromaNoise = std::min(row.chromaNoise + P.footageChromaNoise, 1.5);

  const u32 captureMask = (P.footageGain > 0.0f ? 1u : 0u) |
                          (P.footageAutoExposure > 0.0f ? 2u : 0u) |
                          (P.footageSmear > 0.0f ? 4u : 0u) | (P.footageLag > 0.0f ? 8u : 0u);
  plan.captureOn = captureMask != 0;
  plan.footageOn =
      focus > 0.0 || sharpen > 0.0 || grain > 0.0 || chromaNoise > 0.0 || plan.captureOn ||
      std::max({compression, colorRes, static_cast<double>(P.footageBits)}) > 0.0 || resize;
  plan.footagePixelateOn = resize && P.footagePixelate;
  if (!plan.footageOn) return;

  const bool dv = camera == opt::kDvCamcorder;
  FootageUniforms& f = plan.footage;
  f.sourceWidth = a.sourceWidth;
  f.sourceHeight = a.sourceHeight;
  const u32 lowHeight = roundU(L);
  f.lowHeight = lowHeight <= 16 ? 16 : lowHeight;
  // DV records 720 samples per line whatever the picture's aspect.
  const u32 lowWidth = dv ? std::min(a.sourceWidth, roundU(1.5 * L))
                          : roundU(scale * L * a.sourceWidth / std::max(a.sourceHeight, 1u));
  // Like the height, held to at least 16 so extreme settings cannot shrink the picture to nothing.
  f.lowWidth = lowWidth <= 16 ? 16 : lowWidth;
  f.chromaRows = dv ? 1 : 2;
  f.dvCamera = flag(dv);
  f.captureEnabled = flag(captureMask != 0);
  f.frameIndex = static_cast<u32>(a.clock.frame);
  f.rowZeroIsBottom = flag(a.rowZeroIsBottom);
  f.transfer = s.transfer;
  // Runs from 1 at colorRes 0 to 8 at colorRes 1. The DV row by itself has 0.43, where 3.01 rounds
  // to 3 and gives a block of 4.
  f.chromaBlock = roundU(7.0 * colorRes) + 1;
  f.compression = static_cast<f32>(compression);
  // footageBits acts as a strength, not a bit depth: 0.5 gives 2^5.25, about 38 levels, and 1
  // gives about 5.7. At zero, DV gets 256 and the other cameras 0.
  f.levels = P.footageBits > 0.0f ? static_cast<f32>(std::exp2(8.0 - 5.5 * P.footageBits))
             : dv                 ? 256.0f
                                  : 0.0f;
  // Scales with the reduced height, so a focus setting blurs the same share of the picture
  // whatever its resolution. Full blur at 480 lines is 2.88 pixels.
  f.focusPx = static_cast<f32>(0.006 * focus * f.lowHeight);
  f.sharpen = static_cast<f32>(sharpen);
  f.sharpenRadius = P.footageSharpenRadius;
  f.sharpenThreshold = P.footageSharpenThreshold / 255.0f;
  f.grain = static_cast<f32>(grain);
  f.chromaNoise = static_cast<f32>(chromaNoise);
  f.chromaNoiseCell = static_cast<f32>(1.5 + 1.5 * colorRes);

  if (!plan.captureOn) return;
  CameraCaptureUniforms& c = plan.capture;
  c.sourceWidth = f.sourceWidth;
  c.sourceHeight = f.sourceHeight;
  c.lowWidth = f.lowWidth;
  c.lowHeight = f.lowHeight;
  c.transfer = s.transfer;
  // Compared in 64 bits before the cast, so a very long history is capped at 7 and cannot wrap to
  // a small number.
  c.historyCount = static_cast<u32>(std::min<std::uint64_t>(a.availableHistory, 7));
  c.frameIndex = f.frameIndex;
  c.rowZeroIsBottom = f.rowZeroIsBottom;
  // Gain is in stops, so +1 doubles the light.
  c.gain = static_cast<f32>(std::exp2(P.footageGain));
  c.autoExposure = P.footageAutoExposure;
  c.exposureMemory = P.footageExposureMemory;
  c.smear = P.footageSmear;
  c.lag = P.footageLag;
  // Held at 0.1 or more here, even when the footage record has no grain.
  c.grain = static_cast<f32>(std::max(grain, 0.1));
}

// Freeze and reset go to the plan before the early return, so they are kept while feedback is off.
void planFeedback(FramePlan& plan, const Shared& s, const PlanArgs& a) {
  const CRTParameters& P = s.P;
  plan.feedbackFreeze = P.feedbackFreeze;
  plan.feedbackResetAt = P.feedbackResetAt;
  if (P.feedback <= 0.0f) return;
  plan.feedbackOn = true;
  plan.feedbackContinuous = P.feedbackMode == opt::kContinuousFeedback;
  plan.feedbackPathSignal = plan.feedbackContinuous && P.feedbackPath == opt::kSignalPath;
  // A key mode counts in the edge-flow style or with the over blend; in other combinations the
  // plan is not marked as keyed.
  plan.feedbackKeyed = P.feedbackKeyMode != 0 && (P.feedbackStyle == opt::kEdgeFlow ||
                                                  P.feedbackBlendMode == opt::kBlendOver);
  plan.feedbackDepth = roundU(P.feedbackDepth);

  FeedbackUniforms& fb = plan.feedback;
  const double rate = std::max(a.clock.rate, 1.0);
  fb.amount = P.feedback;
  fb.zoomInverse = 1.0f / P.feedbackZoom;
  fb.rotateCos = static_cast<f32>(std::cos(P.feedbackRotate * kDegrees));
  fb.rotateSin = static_cast<f32>(std::sin(P.feedbackRotate * kDegrees));
  fb.hueCos = static_cast<f32>(std::cos(P.feedbackHue * kDegrees));
  fb.hueSin = static_cast<f32>(std::sin(P.feedbackHue * kDegrees));
  fb.key = P.feedbackKey;
  fb.aspect = static_cast<f32>(s.gridAspect);
  fb.gain = P.feedbackGain;
  fb.focus = P.feedbackFocus;
  fb.offsetX = P.feedbackOffsetX;
  fb.offsetY = P.feedbackOffsetY;
  fb.invert = flag(P.feedbackInvert);
  fb.signalInput = flag(plan.feedbackPathSignal);
  fb.tubeGamma = std::max(P.tubeGamma, 0.5f);
  fb.keyMode = choice(P.feedbackKeyMode);
  fb.keyInvert = flag(P.feedbackKeyInvert);
  // Sorted, so swapped low and high settings still describe a valid range.
  fb.keyLow = std::min(P.feedbackKeyLow, P.feedbackKeyHigh);
  fb.keyHigh = std::max(P.feedbackKeyLow, P.feedbackKeyHigh);
  fb.keySoftness = P.feedbackKeySoftness;
  fb.keyHue = P.feedbackKeyHue / 360.0f;
  fb.keyTolerance = P.feedbackKeyTolerance;
  fb.style = choice(P.feedbackStyle);
  fb.edge = P.feedbackEdge;
  // A size in pixels of a 1080-line picture becomes a fraction of its height, independent of the
  // real resolution.
  fb.diffuse = P.feedbackDiffuse / 1080.0f;
  fb.flow = P.feedbackFlow;
  fb.fade = P.feedbackFade;
  fb.time = static_cast<f32>(static_cast<double>(a.clock.frame) / rate);
  // Frame length relative to 30 fps: at 60 fps it is 0.5, so two frames add up to one reference
  // step and motion scaled by it keeps its speed per second.
  fb.step = static_cast<f32>(30.0 / rate);
  fb.blend = P.feedbackBlend;
  fb.motion = P.feedbackMotion;
  fb.blendMode = choice(P.feedbackBlendMode);
  fb.inputBlur = P.feedbackInputBlur / 1080.0f;
  fb.driftSmooth = P.feedbackDriftSmooth;
  const double angle = P.feedbackDriftDirection * kDegrees;
  fb.driftX = static_cast<f32>(std::cos(angle) * P.feedbackDriftSpeed / 1080.0);
  // The minus turns positive angles toward smaller y. Direction 90 at speed 10.8 gives a drift of
  // (0, -0.01).
  fb.driftY = static_cast<f32>(-std::sin(angle) * P.feedbackDriftSpeed / 1080.0);
}

// planCreative also calls this for the keyer alone, so synthMix can be 0 here.
void planSynth(FramePlan& plan, const Shared& s) {
  const CRTParameters& P = s.P;
  plan.synthOn = true;
  SynthUniforms& sy = plan.synth;
  sy.gridWidth = plan.gridWidth;
  sy.gridHeight = s.lines;
  sy.shape = choice(P.synthShape);
  sy.wave = choice(P.synthWave);
  sy.blend = choice(P.synthBlend);
  sy.keyMode = choice(P.keyMode);
  sy.keyFill = choice(P.keyFill);
  sy.keyInvert = flag(P.keyInvert);
  sy.aspect = static_cast<f32>(s.outAspect);
  sy.freq = P.synthFreq;
  // Whole cycles leave a periodic wave unchanged, so keeping the fraction preserves float
  // precision over long runs.
  sy.phase = static_cast<f32>(frac(s.t * P.synthSpeed));
  sy.rotCos = static_cast<f32>(std::cos(P.synthRotate * kDegrees));
  sy.rotSin = static_cast<f32>(std::sin(P.synthRotate * kDegrees));
  sy.fold = P.synthFold;
  sy.color = P.synthColor;
  sy.hue = P.synthHue / 360.0f;
  sy.lumaFM = 4.0f * P.synthLumaFM;
  sy.mix = P.synthMix;
  sy.keyLevel = P.keyLevel;
  sy.keySoft = P.keySoft;
  sy.keyBorder = P.keyBorder;
  sy.keyBorderHue = P.keyBorderHue / 360.0f;
  sy.keyMatteHue = P.keyMatteHue / 360.0f;
  sy.keyChromaHue = P.keyChromaHue / 360.0f;
  sy.saturation = P.synthSaturation;
  sy.value = P.synthValue;
  sy.keyMatteSaturation = P.keyMatteSaturation;
  sy.keyMatteValue = P.keyMatteValue;
  sy.keyBorderSaturation = P.keyBorderSaturation;
  sy.keyBorderValue = P.keyBorderValue;
  sy.keyChromaSaturation = P.keyChromaSaturation;
  sy.keyChromaValue = P.keyChromaValue;
  sy.palette = choice(P.synthPalette);
  sy.keyChromaMatch = choice(P.keyChromaMatch);
  // The stops are read for the custom palette; with other palettes this function leaves the
  // gradient untouched.
  if (P.synthPalette == opt::kPaletteCustom) {
    configureGradient(sy.gradient, P, ParamId::synthGradientCount, ParamId::synthGradientSpace,
                      kSynthStops);
  }
}

void planFm(FramePlan& plan, const Shared& s, const PlanArgs& a) {
  const CRTParameters& P = s.P;
  plan.fmOn = true;
  FmUniforms& fm = plan.fm;
  const bool vertical = P.fmOrientation == opt::kFmVertical;
  fm.gridWidth = plan.gridWidth;
  fm.lines = s.lines;
  fm.colorMode = choice(P.fmColorMode);
  fm.vertical = flag(vertical);
  fm.backward = flag(P.fmDirection == opt::kFmBackward);
  // Adds three switches into a count from 0 to 3, so which of them are on makes no difference.
  fm.lowpassFixed = flag(P.fmLowpass1) + flag(P.fmLowpass2) + flag(P.fmLowpass3);
  // The picture width in grid samples, or in line heights when the carrier runs vertically, which
  // keeps the wave pitch equal on screen. At 4:3 with 480 lines the vertical span is 640, so a
  // setting of 100 waves puts 75 in the picture's height.
  const double span = std::max(vertical ? s.outAspect * s.lines : plan.gridWidth, 1.0);
  fm.carrier = static_cast<f32>(P.fmWaves * 2.0 * kPi / span);
  fm.deviation = static_cast<f32>(P.fmOmega * 251.32741228718345 / span);
  // The floor avoids a division by zero when fmOmega is 0.
  fm.inverseDeviation = 1.0f / std::max(fm.deviation, 0.00001f);
  fm.amplitude = P.fmPhase;
  // Filter poles scaled so they act alike at any line length.
  const double n = vertical ? s.lines : plan.gridWidth;
  // 720 steps are the reference length. At 1440 steps x is 0.5, so a pole of 0.5 becomes 0.293;
  // two such steps leave 0.707 squared = 0.5, the same as one reference step.
  const double x = 720.0 / std::max(n, 1.0);
  fm.adjustablePole = static_cast<f32>(1.0 - std::pow(1.0 - P.fmLowpass, x));
  fm.demodPole = static_cast<f32>(1.0 - std::pow(0.85, x));
  fm.fixedPole = static_cast<f32>(1.0 - std::exp2(-x));
  fm.mix = P.fmMod;
  fm.lineAmount = P.fmLines;
  fm.windowLow = P.fmWindowLow;
  fm.windowHigh = P.fmWindowHigh;
  fm.windowSoftness = P.fmWindowSoftness;
  fm.windowInvert = flag(P.fmWindowInvert);
  const double d = vertical ? a.outputHeight : a.outputWidth;
  // Six tenths of an output pixel in grid steps, but at least 0.75 of a step. 1508 steps on 640
  // pixels give 1.41; on 1920 pixels they give 0.47 and the floor applies.
  fm.lineHalfWidth = static_cast<f32>(std::max(0.6 * n / std::max(d, 1.0), 0.75));
}

// Also runs for invert or edge alone; with colorizer 0 the mix is forced to 0, whatever
// colorizerMix says.
void planColorize(FramePlan& plan, const Shared& s) {
  const CRTParameters& P = s.P;
  plan.colorizeOn = true;
  ColorizeUniforms& c = plan.colorize;
  c.mode = choice(P.colorizer);
  c.invert = flag(P.invert);
  c.bands = static_cast<f32>(std::round(P.colorBands));
  c.softness = P.bandSoftness;
  c.hueRadians = static_cast<f32>(P.colorizerHue * kDegrees);
  c.mix = P.colorizer == 0 ? 0.0f : P.colorizerMix;
  c.edge = P.edge;
  c.hue2Radians = static_cast<f32>(P.colorizerHue2 * kDegrees);
  // Gradient and duotone have their own saturation and value settings, and the remaining modes
  // share a third pair. The second colour below is written in every mode.
  if (P.colorizer == opt::kColorizerGradient) {
    c.saturation = P.colorizerGradientSaturation;
    c.value = P.colorizerGradientValue;
  } else if (P.colorizer == opt::kColorizerDuotone) {
    c.saturation = P.colorizerDuotoneSaturation;
    c.value = P.colorizerDuotoneValue;
  } else {
    c.saturation = P.colorizerSaturation;
    c.value = P.colorizerValue;
  }
  c.secondSaturation = P.colorizerDuotoneBSaturation;
  c.secondValue = P.colorizerDuotoneBValue;
  if (P.colorizer == opt::kColorizerCustom) {
    configureGradient(c.gradient, P, ParamId::colorizerGradientCount,
                      ParamId::colorizerGradientSpace, kColorizerStops);
  }
}

// The label size is the larger of the setting and 7 lines or 7 samples, expressed in 1080ths of
// the picture height. At 240 lines the line limit is 7 x 1080 / 240 = 31.5, which overrides a
// smaller setting.
void planRegionMarks(FramePlan& plan, const Shared& s) {
  const CRTParameters& P = s.P;
  plan.regionMarksOn = true;
  RegionMarksUniforms& r = plan.regionMarks;
  r.threshold = P.regionThreshold;
  r.minimumArea = P.regionMinArea * 0.01f;
  r.mix = P.regionMix;
  r.lineWidth = P.regionWidth;
  // White, green, amber, red.
  constexpr float kInks[4][3] = {{1, 1, 1}, {0.25f, 1, 0.45f}, {1, 0.65f, 0.15f}, {1, 0.2f, 0.18f}};
  const auto& ink = kInks[std::clamp(P.regionInk, 0, 3)];
  r.red = ink[0];
  r.green = ink[1];
  r.blue = ink[2];
  const double lines = std::max(s.lines, 1u);
  const double grid = std::max(plan.gridWidth, 1u);
  // Width of a grid sample relative to the line height. At 4:3 with 480 lines and 1508 samples it
  // is about 0.42, so samples are taller than they are wide.
  r.pixelAspect = static_cast<f32>(s.outAspect * lines / grid);
  r.dark = choice(P.regionPolarity);
  r.limit = roundU(P.regionLimit);
  r.style = choice(P.regionStyle);
  r.links = flag(P.regionLinks);
  r.rowZeroIsBottom = 0;
  // Labels stay legible on coarse grids.
  r.labelSize = static_cast<f32>(std::max<double>(
      P.regionLabelSize, 7.0 * std::max(1080.0 / lines, s.outAspect * 1080.0 / grid)));
  r.pictureAspect = static_cast<f32>(s.outAspect);
  r.labels = choice(P.regionLabels);
  r.centers = flag(P.regionCenters);
}

void planPrint(FramePlan& plan, const Shared& s, const PlanArgs& a) {
  const CRTParameters& P = s.P;
  plan.printOn = true;
  PrintUniforms& p = plan.print;
  p.style = choice(P.printStyle);
  p.ink = choice(P.printInk);
  p.ink2 = choice(P.printInk2);
  p.paper = choice(P.printPaper);
  p.sourceColor = flag(P.printSourceColor);
  p.seed = roundU(P.printSeed);
  p.levels = roundU(P.printLevels);
  p.originX = a.region.x;
  p.originY = a.region.y;
  p.regionWidth = a.region.width;
  p.regionHeight = a.region.height;
  // Set for a 1080-line output and scaled to the real one: 8 becomes 16 at 2160 lines. The floor
  // of 1 pixel keeps the size from vanishing, while registration below has no floor and can be 0.
  p.size = static_cast<f32>(std::max(P.printSize * s.outH / 1080.0, 1.0));
  p.angle = static_cast<f32>(P.printAngle * kDegrees);
  p.contrast = P.printContrast;
  p.grain = P.printGrain;
  p.registration = static_cast<f32>(P.printRegistration * s.outH / 1080.0);
  p.alignment = P.printAlignment;
  p.mix = P.printMix;
  p.pixelAspect = static_cast<f32>(s.pa);
}

// Copies the wobble values from plan.raster, so the raster must be planned before this runs.
void planSplat(FramePlan& plan, const Shared& s, const PlanArgs& a) {
  const CRTParameters& P = s.P;
  plan.deflectionOn = true;
  SplatUniforms& sp = plan.splat;
  sp.gridWidth = plan.gridWidth;
  sp.lines = s.lines;
  sp.outputWidth = a.outputWidth;
  sp.outputHeight = a.outputHeight;
  sp.lumaDeflect = P.lumaDeflect;
  sp.spotSigma = P.spotSize;
  sp.blooming = P.blooming;
  sp.linePitch = 1.0f / static_cast<f32>(std::max(s.lines, 1u));
  sp.wobble = plan.raster.wobble;
  sp.wobbleFrequency = plan.raster.wobbleFrequency;
  sp.wobblePhaseX = plan.raster.wobblePhaseX;
  sp.wobblePhaseY = plan.raster.wobblePhaseY;
  sp.aspect = static_cast<f32>(s.outAspect);
  sp.pixelPH = 1.0f / static_cast<f32>(s.outH);
  sp.lumaDeflectX = P.lumaDeflectX;
  sp.zThreshold = P.zThreshold;
  sp.rotateCos = static_cast<f32>(std::cos(P.rasterRotate * kDegrees));
  sp.rotateSin = static_cast<f32>(std::sin(P.rasterRotate * kDegrees));
  sp.lineSkip = roundU(P.lineSkip);
  sp.scanDirection = choice(P.scanDirection);
  sp.frameIndex = static_cast<u32>(a.clock.frame);
  sp.zNoise = P.zNoise;
}

}  // namespace

namespace planning {

void configureGradient(GradientUniforms& gradient, const CRTParameters& look, ParamId countId,
                       ParamId spaceId, const GradientStopIds (&stops)[4]) {
  // The setting counts stops beyond two, so 0, 1 and 2 give 2, 3 and 4; the clamp keeps the loop
  // inside the four-entry table.
  const int count = std::clamp(static_cast<int>(getValue(look, countId)) + 2, 2, 4);
  gradient.count = static_cast<u32>(count);
  gradient.space = static_cast<u32>(std::max(getValue(look, spaceId), 0.0));
  for (int i = 0; i < count; ++i) {
    const GradientStopIds& ids = stops[i];
    GradientStopUniform stop{static_cast<f32>(getValue(look, ids.hue) / 360.0),
                             static_cast<f32>(getValue(look, ids.saturation)),
                             static_cast<f32>(getValue(look, ids.value)),
                             static_cast<f32>(getValue(look, ids.position))};
    int j = i;
    // Insertion sort by position: stops further along shift up to make room, so 0.5, 0.2, 0.8 are
    // stored as 0.2, 0.5, 0.8. The strict comparison keeps stops at equal positions in their
    // original order.
    while (j > 0 && stop.position < gradient.stops[j - 1].position) {
      gradient.stops[j] = gradient.stops[j - 1];
      --j;
    }
    gradient.stops[j] = stop;
  }
}

// Several planners copy plan.gridWidth, so it must be final by now; if planAnalog rounded it
// afterwards, their records would describe a different grid. Footage and feedback make their own
// on-off decisions, while the others are gated here.
void planCreative(FramePlan& plan, const Shared& s, const PlanArgs& a) {
  const CRTParameters& P = s.P;
  planFootage(plan, s, a);
  planFeedback(plan, s, a);
  if (P.synthMix > 0.0f || P.keyMode != 0) planSynth(plan, s);
  if (P.fmMod > 0.0f) planFm(plan, s, a);
  if (P.colorizer != 0 || P.invert || P.edge > 0.0f) planColorize(plan, s);
  if (P.regionMix > 0.0f && P.regionStyle != 0) planRegionMarks(plan, s);
  if (P.printMix > 0.0f && P.printStyle != 0) planPrint(plan, s, a);
  if (P.deflection == opt::kScanProcessor) planSplat(plan, s, a);
}

}  // namespace planning
}  // namespace orvelune::gpu
