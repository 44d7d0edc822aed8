// Frame planning: the effective look, the signal grid, the signal and sync
// records, and the per-field retiming.
#include <algorithm>
#include <cmath>
#include <utility>

#include "orvelune/line_modulation.h"
#include "orvelune/line_structure.h"
#include "orvelune/look_amount.h"
#include "orvelune/modulation.h"
#include "orvelune/plan/waves.h"
#include "planning.h"

namespace orvelune::gpu {

using namespace planning;

namespace {

// Wrapped horizontal phase of a picture that has lost horizontal lock.
double rolledPhase(double rollPhasePerFrame, std::int64_t frame) {
  // Works the phase out from the frame number alone rather than adding to a running value, so
  // frames can be planned in whatever order they are asked for.
  const double d = rollPhasePerFrame * static_cast<double>(frame);
  // Wraps to the range from -0.605 up to 0.605. A phase of 0.7 gives floor(0.579 + 0.5) = 1 and
  // comes out as -0.51.
  return d - 1.21 * std::floor(d / 1.21 + 0.5);
}

// Gathers what the later planners share: time, effective parameters, sizes, line count and
// starting grid width. The order matters. The parameters are settled first, line lock may then
// overwrite the scan line count, and the grid width comes from the result. Planners read s.P from
// here on; a.look is still the unmodulated look.
Shared prepare(const PlanArgs& a) {
  Shared s;
  const double rate = a.clock.rate;
  s.t = rate > 0.0 ? static_cast<double>(a.clock.frame) / rate : 0.0;

  // The look amount may itself be modulated; it applies before the rest.
  CRTParameters look = a.look;
  // Only lookAmount is taken from this first modulation pass. The other parameters stay
  // unmodulated until the full pass below, otherwise their modulation would be applied twice.
  if (modulates(a.look, ParamId::lookAmount)) {
    look.lookAmount = applyModulation(a.look, s.t, a.audio).lookAmount;
  }
  s.P = applyModulation(applyLookAmount(look), s.t, a.audio);
  CRTParameters& P = s.P;

  // These are the neutral values that later tests compare against, so a flat screen also skips the
  // zoom search in planTube and, without tilt, leaves geometryOn off in planRaster.
  if (P.flatScreen) {
    P.curvature = 0.0f;
    P.cornerRadius = 0.0f;
    P.overscan = 0.0f;
    P.vignette = 0.0f;
    P.hSize = 1.0f;
    P.vSize = 1.0f;
    P.pincushion = 0.0f;
    P.linearity = 0.0f;
  }

  s.pa = sanePixelAspect(a.pixelAspect);
  s.outH = std::max(a.outputHeight, 1u);
  s.outAspect = s.pa * a.outputWidth / s.outH;
  s.transfer = resolveTransfer(P, a.colorEncoding);
  s.lfo = P.lfoDepth > 0.0f ? P.lfoDepth * lfoValue(P.lfoRate, s.t) : 0.0;
  // The kick starts at 1, falls to about 0.37 after 0.35 s and is cut at 1.5 s, where it has sunk
  // to about 0.014. A negative syncKickAt means no kick.
  if (P.syncKickAt >= 0.0f && s.t >= P.syncKickAt && s.t - P.syncKickAt < 1.5) {
    s.kick = std::exp((s.t - P.syncKickAt) / -0.35);
  }
  s.noSignal = P.signalSource == opt::kNoSignal;

  // Line lock: draw the raster on the scan lines the source already has.
  const LineStructure* ls = a.lineStructure;
  if (ls != nullptr && P.lineLock == opt::kMatchSource && ls->rows >= 1 && a.sourceHeight > 0 &&
      ls->period > 0.0f) {
    s.lineLocked = true;
    // The structure was measured on a picture of ls->rows rows, so its period and phase need this
    // scale to become source rows. With 540 measured rows, a period of 2.25 and a source 1080 rows
    // high, the scale is 2, a line spans 4.5 source rows and the count is 240. Storing it in
    // P.scanlines lets s.lines below pick it up.
    s.lockScale = static_cast<double>(a.sourceHeight) / ls->rows;
    s.lockPeriod = ls->period;
    s.lockPhase = ls->phase;
    const double count = std::round(a.sourceHeight / (ls->period * s.lockScale));
    P.scanlines = static_cast<float>(std::clamp(count, 120.0, 1200.0));
  }
  s.lines = roundU(P.scanlines);

  const bool continuous = P.feedback > 0.0f && P.feedbackMode == opt::kContinuousFeedback;
  // With continuous feedback the grid takes its shape from the source instead of the output.
  // Otherwise an output aspect of 1.778 and a resolution of 480 ask for 1280 samples per line.
  s.gridAspect = continuous ? s.pa * a.sourceWidth / std::max(a.sourceHeight, 1u) : s.outAspect;
  double width = std::clamp(std::round(s.gridAspect * P.resolution * 1.5), 64.0, 4096.0);
  if (a.small) {
    // Twice the picture's width keeps what its pixels can show; a tiny
    // picture keeps 256 samples, or its edge pixels take in the dark
    // beyond the source.
    width = std::min(width, std::max(256.0, 2.0 * a.outputWidth));
  }
  // Runs after the small-picture limit on purpose of order: the carrier may raise the width above
  // that limit again. The demand grows with modulation depth, and a carrierLumaFM of 2 or -2
  // doubles it. The total still stops at 4096.
  if (P.carrier > 0.0f && P.carrierDirection == 0) {
    // Enough samples per line to carry the ring carrier without aliasing.
    const double needed =
        std::ceil(std::exp2(std::fabs(P.carrierLumaFM) * 0.5) * P.carrierFrequency * 10.0 * 52.66);
    width = std::min(4096.0, std::max(width, needed));
  }
  // The caller's cap comes last, so it wins over the carrier's demand and over the minimum of 64.
  // Zero means no cap.
  if (a.gridWidthCap > 0) width = std::min(width, static_cast<double>(a.gridWidthCap));
  s.baseGridWidth = static_cast<u32>(width);
  return s;
}

// Turns two channels of each line's record from the look's units into the signal's, in place, then
// hands the buffer to the plan. It multiplies by s.sampleMHz, which prepare does not set, so it
// has to follow planAnalog. With no modulated channel the plan stays untouched.
void convertLineOffsets(FramePlan& plan, LineModulation&& lm, const Shared& s) {
  if (lm.channelMask == 0) return;
  constexpr int kEchoDelay = 2;   // microseconds → samples
  constexpr int kBurstPhase = 3;  // degrees → radians
  // The offsets lie in groups of kLineChannelCount values, one group per line. The condition stops
  // before an incomplete last group, so the two indexed writes stay inside the vector. At 14 MHz a
  // delay of 0.5 µs becomes 7 samples.
  for (std::size_t i = 0; i + kLineChannelCount <= lm.offsets.size(); i += kLineChannelCount) {
    lm.offsets[i + kEchoDelay] *= static_cast<float>(s.sampleMHz);
    lm.offsets[i + kBurstPhase] *= static_cast<float>(kDegrees);
  }
  plan.lineRecords = std::move(lm.offsets);
  plan.analog.lineMod = lm.channelMask;
}

// Runs the planners in the order their data needs. planSync reads the tape, encode and head-switch
// values in the plan, so planAnalog goes first; planSignal needs syncOn from planSync and the
// final grid width; planTube needs syncOn as well. Moving a call can make a later planner read a
// value that is not set yet.
FramePlan plan(const PlanArgs& a) {
  Shared s = prepare(a);
  FramePlan plan;
  plan.lines = s.lines;
  plan.gridWidth = s.baseGridWidth;

  LineModulation lm = lineModulation(s.P, s.t, static_cast<int>(s.lines), a.audio);
  s.channelMask = lm.channelMask;

  planAnalog(plan, s, a);
  convertLineOffsets(plan, std::move(lm), s);
  planSync(plan, s, a);
  planSignal(plan, s, a);
  planPictureStages(plan, s, a);
  planTube(plan, s, a);
  planCreative(plan, s, a);
  return plan;
}

}  // namespace

namespace planning {

void planSync(FramePlan& plan, const Shared& s, const PlanArgs& a) {
  const CRTParameters& P = s.P;
  SyncUniforms& sync = plan.sync;
  // Jitter adds the kick and the missing signal on top of the look's own setting, while tear takes
  // the largest of the three. A jitter of 0.1 at the start of a kick gives 0.9.
  sync.jitter = static_cast<f32>(P.jitter + 0.8 * s.kick + (s.noSignal ? 0.8 : 0.0));
  sync.tear =
      static_cast<f32>(std::max({static_cast<double>(P.syncTear), s.kick, s.noSignal ? 0.9 : 0.0}));
  // Sync processing also runs for a taped or encoded analog signal with the sync controls at rest.
  // planSignal and planTubeRecord copy this flag, so it must be final before they run.
  plan.syncOn = std::max(sync.jitter, sync.tear) > 0.0f || P.hHold != 0.0f || P.syncLevel < 1.0f ||
                (plan.analogOn && (plan.tapeOn || plan.encodeOn));
  sync.lines = s.lines;
  sync.frameIndex = static_cast<u32>(a.clock.frame);
  sync.tapeOn = flag(plan.tapeOn);
  plan.signalShiftOn =
      plan.tapeOn && plan.syncOn && std::max(plan.analog.headSwitchLines, P.tracking) > 0.0f;
  sync.signalShift = flag(plan.signalShiftOn);
  sync.waveSpeed = std::max(0.0f, P.timebaseSpeed) * 0.08f;
  sync.waveDetail = std::clamp(P.timebaseDetail, 1.0f, 5.0f);
  // A set without a signal hunts slowly for sync.
  const double pllTime = (P.pllTime < 40.0f && s.noSignal) ? 40.0 : P.pllTime;
  sync.pllTime = static_cast<f32>(pllTime);
  sync.timebase = P.timebase;
  sync.headSwitch = P.headSwitch;
  sync.tracking = P.tracking;
  sync.headSwitchLines = plan.analog.headSwitchLines;
  sync.trackingPos = plan.analog.trackingPos;
  sync.falseSyncGain = plan.encodeOn ? 0.06f : 0.0f;

  const double hHold = P.hHold * 0.004;
  sync.hHold = static_cast<f32>(hHold);
  const float m = (0.7f - P.syncLevel) / 0.7f;  // in float, so a level of 0.7 misses nothing
  // Levels of 0.7 and above miss nothing, 0.35 gives 0.5 to the power 1.5, about 0.35, and 0 gives
  // 1. The test for a negative m is needed because a negative base with a fractional exponent
  // yields NaN.
  sync.syncMiss = m < 0.0f ? 0.0f : static_cast<f32>(std::pow(std::min(m, 1.0f), 1.5));
  // Passed only when syncLevel is below roughly 0.0094. The per-frame step is kept in the plan so
  // that retimeField can find the phase of another frame; the zero in the other branch tells it to
  // leave the phase alone.
  if (sync.syncMiss > 0.98f) {
    // Sync is lost: the picture slides sideways frame after frame.
    plan.rollPhasePerFrame = hHold * s.lines;
    sync.hPhaseStart = static_cast<f32>(rolledPhase(plan.rollPhasePerFrame, a.clock.frame));
  } else {
    plan.rollPhasePerFrame = 0.0;
    // While sync holds, the picture settles at a fixed offset that grows as more pulses are
    // missed. A hold of 0.5 with a pllTime of 40 shifts by 0.08, and by 0.16 when half are missed.
    // The floor of 0.02 matches the 0.98 limit above and keeps the division bounded.
    sync.hPhaseStart = static_cast<f32>(
        std::clamp(hHold * pllTime / std::max(1.0 - sync.syncMiss, 0.02), -0.6, 0.6));
  }
}

void planSignal(FramePlan& plan, const Shared& s, const PlanArgs& a) {
  const CRTParameters& P = s.P;
  SignalUniforms& sig = plan.signal;
  sig.sourceWidth = a.sourceWidth;
  sig.sourceHeight = a.sourceHeight;
  sig.gridWidth = plan.gridWidth;
  sig.gridHeight = s.lines;
  sig.rowZeroIsBottom = flag(a.rowZeroIsBottom);
  sig.transfer = s.transfer;
  sig.lineMod = s.channelMask;
  sig.frameIndex = static_cast<u32>(a.clock.frame);
  sig.contrast = P.contrast;
  sig.brightness = P.brightness;
  sig.saturation = P.saturation;
  sig.hueCos = static_cast<f32>(std::cos(P.hue * kDegrees));
  sig.hueSin = static_cast<f32>(std::sin(P.hue * kDegrees));
  // The grid may have grown to whole subcarrier blocks; keep the filter's
  // width in picture terms.
  sig.filterSigma = static_cast<f32>(0.6 * plan.gridWidth / s.baseGridWidth);
  sig.sharpness = P.sharpness;
  sig.tubeGamma = P.tubeGamma;
  sig.syncOn = flag(plan.syncOn);
  sig.source = static_cast<u32>(std::max(P.signalSource, 0));
  // Set as soon as one of these controls leaves its neutral value. At neutral the three gains
  // below are 2 to the power 0, which is 1.
  sig.preOn = flag(P.preExposure != 0.0f || P.preTemperature != 0.0f || P.preTint != 0.0f ||
                   P.preLift != 0.0f || P.preGamma != 1.0f || P.preContrast != 1.0f ||
                   P.preSaturation != 1.0f);
  sig.preSaturation = P.preSaturation;
  sig.preContrast = P.preContrast;
  // Temperature raises red and lowers blue by the same exponent, and tint raises both while
  // lowering green. An exposure of 1 alone gives about 1.335 per channel, which is a factor of 2
  // once raised to the power 2.4.
  sig.preGainR = static_cast<f32>(
      std::exp2((P.preExposure + 0.35 * P.preTemperature + 0.12 * P.preTint) / 2.4));
  sig.preGainG = static_cast<f32>(std::exp2((P.preExposure - 0.25 * P.preTint) / 2.4));
  sig.preGainB = static_cast<f32>(
      std::exp2((P.preExposure - 0.35 * P.preTemperature + 0.12 * P.preTint) / 2.4));
  sig.preGammaInv = 1.0f / std::max(P.preGamma, 0.05f);
  sig.preLift = P.preLift;
  sig.slice = P.slice;
  sig.sliceLevel = P.sliceLevel;
  sig.clarity = P.clarity;
  sig.clarityLine = P.clarityLine;
  sig.claritySoft = P.claritySoft;
  sig.chromaNoise = P.noise * P.noiseColor;
  sig.rasterSampling = static_cast<u32>(std::max(P.rasterSampling, 0));
  if (s.lineLocked) {
    // With line lock, lines are sampled at the measured phase and spacing, converted to source
    // rows. Otherwise they are spread evenly from row 0: 1080 rows over 480 lines is a pitch of
    // 2.25, which needs the division done in double.
    sig.sourceRowOrigin = static_cast<f32>(s.lockPhase * s.lockScale);
    sig.sourceRowPitch = static_cast<f32>(s.lockPeriod * s.lockScale);
  } else {
    sig.sourceRowOrigin = 0.0f;
    sig.sourceRowPitch =
        static_cast<f32>(static_cast<double>(a.sourceHeight) / std::max(s.lines, 1u));
  }
}

}  // namespace planning

// Makes a caller's aspect usable as a factor and divisor. NaN, infinity, zero and negative values
// become 1, and the rest is held between 0.25 and 4. NaN has to be caught first, because clamp
// would let it through.
float sanePixelAspect(float x) {
  if (!std::isfinite(x) || x <= 0.0f) return 1.0f;
  return std::clamp(x, 0.25f, 4.0f);
}

FramePlan planFrame(const CRTParameters& look, u32 sourceWidth, u32 sourceHeight, u32 outputWidth,
                    u32 outputHeight, Region region, bool rowZeroIsBottom,
                    std::uint16_t colorEncoding, FrameClock clock, std::uint64_t availableHistory,
                    const AudioTrack* audioTrack, const LineStructure* lineStructure,
                    float pixelAspect, bool small, u32 gridWidthCap) {
  // The fields are filled by position. Swapping two neighbours of the same type, such as a width
  // and a height, would still compile, so keep this list in step with PlanArgs.
  const PlanArgs args{look,       sourceWidth,     sourceHeight,  outputWidth, outputHeight,
                      region,     rowZeroIsBottom, colorEncoding, clock,       availableHistory,
                      audioTrack, lineStructure,   pixelAspect,   small,       gridWidthCap};
  return plan(args);
}

// Plans the requested region first, because only the finished plan tells whether a stage needs the
// whole picture. If one does, the returned region is the full output and a partial request is
// planned again, since the tube and sensor records hold the region's origin and size. Callers
// should size their work by out.region, not by the region they passed in.
PlannedFrame planEffects(const CRTParameters& look, u32 sourceWidth, u32 sourceHeight,
                         u32 outputWidth, u32 outputHeight, Region region, bool rowZeroIsBottom,
                         std::uint16_t colorEncoding, FrameClock clock,
                         std::uint64_t availableHistory, const AudioTrack* audioTrack,
                         const LineStructure* lineStructure, float pixelAspect, bool small,
                         u32 gridWidthCap) {
  PlannedFrame out;
  out.plan =
      planFrame(look, sourceWidth, sourceHeight, outputWidth, outputHeight, region, rowZeroIsBottom,
                colorEncoding, clock, availableHistory, audioTrack, lineStructure, pixelAspect, small,
                gridWidthCap);
  out.region = region;
  const bool partial = region.x != 0 || region.y != 0 || region.width != outputWidth ||
                       region.height != outputHeight;
  out.croppedRegion = partial && (out.plan.regionMarksOn || out.plan.sensorOn);
  if (!out.plan.printOn && !out.croppedRegion) return out;

  // These stages look at the whole picture; a tile of them is not a tile of
  // the whole.
  out.region = Region{0, 0, outputWidth, outputHeight};
  if (partial) {
    out.plan = planFrame(look, sourceWidth, sourceHeight, outputWidth, outputHeight, out.region,
                         rowZeroIsBottom, colorEncoding, clock, availableHistory, audioTrack,
                         lineStructure, pixelAspect, small, gridWidthCap);
  }
  return out;
}

// Moves copies of the sync and analog records to another frame without planning again. It rewrites
// only the frame numbers, the burst slip, the tracking position and the rolling phase; other
// values stay as planned.
void retimeField(const FramePlan& plan, std::int64_t frame, double rate, SyncUniforms& sync,
                 AnalogUniforms& analog) {
  analog.frameIndex = static_cast<u32>(frame);
  sync.frameIndex = static_cast<u32>(frame);
  if (analog.burstSlip > 0.0f) {
    // The whole part of e numbers the episode and the fraction, divided by the rate, is its age in
    // seconds. Frame 100 at 25 fps with a slip rate of 0.3 gives 1.2: episode 1, aged 0.67 s.
    // burstSlipRate is a divisor, so it must not be zero while burstSlip is positive.
    const double e = static_cast<double>(frame) / (rate > 0.0 ? rate : 30.0) * analog.burstSlipRate;
    const double whole = std::floor(e);
    // Goes through a signed integer because converting a negative double straight to an unsigned
    // type is undefined.
    analog.burstSlipEpisode = static_cast<u32>(static_cast<std::int64_t>(whole));
    analog.burstSlipAge = static_cast<f32>((e - whole) / analog.burstSlipRate);
  }
  if (plan.tapeOn) {
    const double tt = rate > 0.0 ? static_cast<double>(frame) / rate : 0.0;
    const f32 pos = static_cast<f32>(frac(0.08 * tt + 0.15 * std::sin(0.9 * tt)));
    analog.trackingPos = pos;
    sync.trackingPos = pos;
  }
  if (plan.rollPhasePerFrame != 0.0) {
    sync.hPhaseStart = static_cast<f32>(rolledPhase(plan.rollPhasePerFrame, frame));
  }
}

void resizeSignalSource(SignalUniforms& signal, u32 width, u32 height) {
  // The old height is the divisor, so the scale must be taken before sourceHeight is overwritten.
  // Going from 1080 to 540 rows turns a pitch of 2.25 into 1.125, and the lines keep their places
  // in the picture.
  const double scale = static_cast<double>(height) / std::max(signal.sourceHeight, 1u);
  signal.sourceRowOrigin = static_cast<f32>(signal.sourceRowOrigin * scale);
  signal.sourceRowPitch = static_cast<f32>(signal.sourceRowPitch * scale);
  signal.sourceWidth = width;
  signal.sourceHeight = height;
}

}  // namespace orvelune::gpu
