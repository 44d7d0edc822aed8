// Frame planning: the emulated analog signal path (encode, rings, carrier,
// bend, tape) and the tape dub generations.
#include <algorithm>
#include <array>
#include <cmath>

#include "orvelune/plan/pass_records.h"
#include "orvelune/plan/waves.h"
#include "planning.h"

namespace orvelune::gpu {

using namespace planning;

namespace {

// Turns the look's analog controls into the numeric records of the signal path. planAnalog decides
// which stages run, settles the grid width and sample rate, and then fills the carrier, bend and
// main records, which depend on those two values. When ring 2 or 3 is active, the finished main
// record is copied for each ring, so it must be complete by then. Shared carries the modulated
// strength and drive between the steps. dubUniforms and retimeDub derive tape-generation records
// from an analog record.
struct TapeFormat {
  // The first two are divisors in sigma = chromaScale / div, so a larger number means less blur.
  // VHS SP with 3.0 and 0.5 blurs chroma six times as wide as luma.
  double lumaDiv, chromaDiv, delayMicroseconds, noiseScale, sharpen;
};

// VHS SP, VHS EP, Video8, Hi8, S-VHS, VHS LP: how far each format narrows
// luma and chroma against the colour subcarrier, its chroma delay, noise and
// playback sharpening.
constexpr std::array<TapeFormat, 6> kTapeFormats{{
    {3.0, 0.5, 0.25, 1.0, 0.6},
    {2.4, 0.4, 0.35, 1.6, 0.8},
    {3.2, 0.5, 0.25, 1.0, 0.6},
    {5.0, 0.6, 0.25, 1.0, 0.6},
    {5.0, 0.5, 0.25, 1.0, 0.6},
    {2.7, 0.45, 0.3, 1.3, 0.7},
}};

// Hue in degrees to the unit (I, Q) direction of that colour.
std::array<f32, 2> hueDirection(double degrees) {
  const double h = frac(degrees / 360.0);
  auto ramp = [h](double offset) {
    // A clamped triangle wave per primary. At hue 0 the red ramp is |0 - 3| - 1 = 2, clamped to 1,
    // while green and blue come out at 0. That red maps to (0.5959, 0.2115) below, or about (0.94,
    // 0.33) once normalised.
    return std::clamp(std::fabs(frac(h + offset) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
  };
  const double r = ramp(0.0), g = ramp(2.0 / 3.0), b = ramp(1.0 / 3.0);
  const double i = 0.5959 * r - 0.2746 * g - 0.3213 * b;
  const double q = 0.2115 * r - 0.5227 * g + 0.3112 * b;
  const double len = std::hypot(i, q);
  if (len <= 0.0) return {0.0f, 0.0f};
  return {static_cast<f32>(i / len), static_cast<f32>(q / len)};
}

// A look whose ring-1 settings are those of ring `n` (2 or 3), so the ring
// passes share configureRinging.
CRTParameters withRingSettings(const CRTParameters& P, int n) {
  // Starts from a full copy, so a ring setting missing from the branches below silently keeps ring
  // 1's value. Anything new that configureRinging reads from the look needs an entry in both
  // branches.
  CRTParameters r = P;
  if (n == 2) {
    r.enhance = P.ring2Strength;
    r.ringFrequency = P.ring2Frequency;
    r.ringQ = P.ring2Q;
    r.enhanceDirection = P.ring2Direction;
    r.enhanceProtect = P.ring2Protect;
    r.ringLumaFM = P.ring2LumaFM;
    r.ringExcite = P.ring2Excite;
    r.ringInstability = P.ring2Instability;
    r.ringWindow = P.ring2Window;
    r.ringWindowLow = P.ring2WindowLow;
    r.ringWindowHigh = P.ring2WindowHigh;
    r.ringWindowSoftness = P.ring2WindowSoftness;
    r.ringWindowInvert = P.ring2WindowInvert;
    r.ringColor = P.ring2Color;
    r.ringHuePositive = P.ring2HuePositive;
    r.ringHueNegative = P.ring2HueNegative;
  } else {
    r.enhance = P.ring3Strength;
    r.ringFrequency = P.ring3Frequency;
    r.ringQ = P.ring3Q;
    r.enhanceDirection = P.ring3Direction;
    r.enhanceProtect = P.ring3Protect;
    r.ringLumaFM = P.ring3LumaFM;
    r.ringExcite = P.ring3Excite;
    r.ringInstability = P.ring3Instability;
    r.ringWindow = P.ring3Window;
    r.ringWindowLow = P.ring3WindowLow;
    r.ringWindowHigh = P.ring3WindowHigh;
    r.ringWindowSoftness = P.ring3WindowSoftness;
    r.ringWindowInvert = P.ring3WindowInvert;
    r.ringColor = P.ring3Color;
    r.ringHuePositive = P.ring3HuePositive;
    r.ringHueNegative = P.ring3HueNegative;
  }
  return r;
}

void planCarrier(FramePlan& plan, const Shared& s) {
  const CRTParameters& P = s.P;
  CarrierUniforms& c = plan.carrier;
  const double aspect = std::max(s.outAspect, 0.1);
  c.gridWidth = plan.gridWidth;
  c.lines = s.lines;
  c.mode = static_cast<u32>(std::max(P.videoInput, 0));
  c.direction = static_cast<u32>(std::max(P.carrierDirection, 0));
  double cps = P.carrierFrequency / s.sampleMHz;
  // Converts cycles per sample to cycles per line at the same on-screen pitch. A 1508-sample grid
  // at 4:3 has 1131 samples per picture height, so with 480 lines one line step equals about 2.36
  // samples.
  if (P.carrierDirection == 1) cps *= (plan.gridWidth / aspect) / std::max(s.lines, 1u);
  c.cyclesPerSample = static_cast<f32>(cps);
  c.phaseDepth = P.carrierPhase;
  c.lumaFM = P.carrierLumaFM;
  c.width = P.carrierWidth;
  c.gate = P.carrierGate;
  c.boost = P.carrierBoost;
  c.wobble = P.carrierWobble;
  // Keeps the fraction of a cycle, so float precision does not suffer as time grows: 100.25 s at a
  // drift of 3 is 300.75 cycles, stored as 0.75.
  c.drift = static_cast<f32>(std::fmod(s.t * P.carrierDrift, 1.0));
  c.amount = P.carrier;
  c.noise = P.carrierNoise;
  c.noiseTime = static_cast<f32>(s.t);
  c.spread = flag(P.carrierSpread > 0.0f);
  c.grit = P.carrierGrit;
  c.level = P.carrierLevel;
  // One-pole smoothing of the carrier's control signal at its bandwidth.
  const double samplesPerSecond = P.carrierFrequency * 1e6 / std::max(cps, 1e-9);
  // The sample rate here is the one along the carrier's own direction. Along a line at 14.318 MHz,
  // a 0.5 MHz bandwidth gives 1 - exp(-0.219), about 0.197.
  c.controlAlpha =
      static_cast<f32>(1.0 - std::exp(-2.0 * kPi * P.carrierBandwidth * 1e6 / samplesPerSecond));
  c.freqNoise = P.carrierFreqNoise * 0.3f;
  c.syncLock = P.carrierSyncLock;
  c.redraw = flag(P.carrierRedraw);
  c.halo = P.carrierHalo;
  c.windowHigh = P.carrierWindowHigh;
  c.windowSoftness = P.carrierWindowSoftness;
  c.windowInvert = flag(P.carrierWindowInvert);

  // Both widths are a tenth of the picture height per unit of spread, one in samples and one in
  // lines, which keeps the blur round on screen.
  if (P.carrierSpread > 0.0f) {
    plan.carrierBlurH = {plan.gridWidth, s.lines, 0, 0,
                         static_cast<f32>(P.carrierSpread * 0.1 * plan.gridWidth / aspect)};
    plan.carrierBlurV = {plan.gridWidth, s.lines, 0, 1,
                         static_cast<f32>(P.carrierSpread * 0.1 * s.lines)};
  }
}

void planTape(FramePlan& plan, const Shared& s, double chromaScale) {
  const CRTParameters& P = s.P;
  AnalogUniforms& an = plan.analog;
  // Format 0 means no tape, so format 1 maps to row 0. Out-of-range values clamp to the first or
  // last row.
  const int index = std::clamp(P.tapeFormat, 1, static_cast<int>(kTapeFormats.size())) - 1;
  const TapeFormat& f = kTapeFormats[static_cast<std::size_t>(index)];
  an.tapeLumaSigma = static_cast<f32>(chromaScale / f.lumaDiv);
  an.tapeChromaSigma = static_cast<f32>(chromaScale / f.chromaDiv);
  // Three sigmas cover nearly all of a Gaussian; the cap bounds the radius on wide grids. With 754
  // samples per NTSC line, VHS SP gives a sigma of about 3.79 and a radius of 12.
  an.tapeChromaRadius = static_cast<u32>(std::min(std::ceil(3.0 * an.tapeChromaSigma), 48.0));
  an.tapeChromaDelay = static_cast<f32>(s.sampleMHz * f.delayMicroseconds);
  an.tapeNoise = static_cast<f32>(f.noiseScale * P.tapeWear);
  an.tapeSharpen = static_cast<f32>(f.sharpen);
  an.tapeChromaBlend = flag(P.tapeChromaBlend);
  an.chromaLoss = P.chromaLoss * P.chromaLoss;
  an.tracking = P.tracking;
  an.dropouts = P.dropouts;
  // A tiny setting already covers 1.2% of the lines, so zero needs its own case. Full strength
  // covers 3.2%, about 15 of 480 lines.
  an.headSwitchLines =
      P.headSwitch > 0.0f ? static_cast<f32>((0.012 + 0.02 * P.headSwitch) * s.lines) : 0.0f;
  an.trackingPos = trackingPosition(s.t);
  for (int g = 1; g <= 4; ++g) {
    plan.dubTrackingPos[static_cast<std::size_t>(g - 1)] = dubTrackingPosition(s.t, g);
  }
  plan.dubTrackingEveryDub = P.dubTracking == opt::kEveryDub;
}

void planAnalogRecord(FramePlan& plan, const Shared& s, const PlanArgs& a, bool pal,
                      double cyclesPerLine, double noise) {
  const CRTParameters& P = s.P;
  AnalogUniforms& an = plan.analog;
  const double sampleMHz = s.sampleMHz;
  // Dividing this by a bandwidth in MHz gives a filter sigma in samples, so a lower bandwidth
  // means a wider blur.
  const double chromaScale = sampleMHz * 0.13251;
  const double rate = a.clock.rate > 0.0 ? a.clock.rate : 30.0;
  const double frame = static_cast<double>(a.clock.frame);

  an.gridWidth = plan.gridWidth;
  an.lines = s.lines;
  an.mode = static_cast<u32>(std::max(P.videoInput, 0));
  an.pal = flag(pal);
  an.ycSeparation = static_cast<u32>(std::max(P.ycSeparation, 0));
  // A comb needs lines whose subcarrier is half a cycle apart. NTSC moves 0.5 cycle per line and
  // PAL 0.75, so PAL needs two lines (1.5 cycles) and the stride doubles. The shift needs an.pal
  // to be set already.
  an.combStride = (P.scanMode != opt::kProgressive ? 2u : 1u) << an.pal;
  an.frameIndex = static_cast<u32>(a.clock.frame);
  an.tape = static_cast<u32>(std::max(P.tapeFormat, 0));
  an.lumaPrefilter =
      P.videoInput == opt::kComposite ? static_cast<u32>(std::max(P.lumaPrefilter, 0)) : 0u;
  an.cyclesPerSample = static_cast<f32>(cyclesPerLine / plan.gridWidth);

  // Subcarrier phase from line to line and frame to frame. PAL has only its
  // broadcast sequence; the others are those of game consoles.
  const int sequence = pal ? 0 : P.phaseSequence;
  // Phases are fractions of a subcarrier cycle. With 0.5 per line and 0 per frame, neighbouring
  // lines are opposed and the pattern stands still; with 0 for both, the lines agree and form
  // stripes.
  switch (sequence) {
    case 1:  // 240p checkerboard
      an.linePhase = 0.5f;
      an.framePhase = 0.0f;
      break;
    case 2:  // 240p stripes
      an.linePhase = 0.0f;
      an.framePhase = 0.0f;
      break;
    case 3:  // NES
      an.linePhase = an.framePhase = static_cast<f32>(1.0 / 3.0);
      an.framePeriod = 2;
      break;
    case 4:  // NES, three-frame cycle
      an.linePhase = an.framePhase = static_cast<f32>(1.0 / 3.0);
      an.framePeriod = 3;
      break;
    default:
      an.linePhase = an.framePhase = pal ? 0.75f : 0.5f;
      break;
  }

  an.sampleMHz = static_cast<f32>(sampleMHz);
  an.chromaSigma = static_cast<f32>(chromaScale / P.chromaBandwidth);
  an.chromaSigmaQ = an.chromaSigma;
  // Computed before the broadcast branch, which can shrink chromaSigma but leaves chromaSigmaQ
  // alone, so this radius still covers both.
  an.chromaRadius = static_cast<u32>(std::min(std::ceil(3.0 * an.chromaSigma), 40.0));
  if (!pal && P.iqBandwidth == opt::kIqBroadcast) {
    // Broadcast NTSC sends Q narrower than I.
    an.chromaSigma = static_cast<f32>(chromaScale / std::max(P.chromaBandwidth, 1.3f));
    an.encodeSigmaI = static_cast<f32>(chromaScale / 1.3);
    an.encodeSigmaQ = static_cast<f32>(2.0 * chromaScale);
    an.encodeRadius = static_cast<u32>(std::min(std::ceil(3.0 * an.encodeSigmaQ), 40.0));
  }
  // Nanoseconds to samples: 140 ns at 14.318 MHz is about 2.
  an.chromaDelay = static_cast<f32>(P.chromaDelay * 0.001 * sampleMHz);
  an.componentSigma = static_cast<f32>(chromaScale / 2.75);
  an.crossColor = static_cast<f32>(std::max(0.0, P.crossColor * (1.0 + 0.5 * s.lfo)));
  an.noise = static_cast<f32>(noise);
  an.noiseStreak = P.noiseStreak * 24.0f;
  an.noiseDetail = P.noiseDetail;
  an.snow = std::min(P.snow * P.snow * P.snow, 0.999f);
  an.snowClumping = P.snowClumping;
  an.snowScale = static_cast<f32>(sampleMHz * 52.66 / 640.0);
  an.ghost = P.ghost;
  an.ghostDelay = static_cast<f32>(2.0 * sampleMHz);
  an.drive = static_cast<f32>(std::max(s.drive, 1.0));

  configureRinging(an, P, sampleMHz, s.outAspect, plan.gridWidth, s.lines, s.enhance);

  an.echoOn = flag(P.echo != 0.0f);
  an.echo = P.echo;
  an.echoTaps = roundU(P.echoTaps);
  an.tapDecay = P.echoTapDecay;
  // Keep the sum of the taps from running away as they multiply.
  double tapSum = 0.0;
  for (u32 k = 0; k < an.echoTaps; ++k) tapSum += 0.7 * std::pow(P.echoTapDecay, k);
  // Sums up to 3 leave the gain at 0.7. Eight taps with a decay factor of 1 sum to 5.6, so the
  // gain drops to 0.375 and the total returns to 3. With no taps, the 1e-6 floor avoids a division
  // by zero.
  an.tapGain = static_cast<f32>(0.7 * std::min(1.0, 3.0 / std::max(tapSum, 1e-6)));
  an.echoDelay = static_cast<f32>(std::max(1.0, sampleMHz * P.echoDelay * (1.0 + 0.5 * s.lfo)));
  an.smear = P.smear;
  an.burstJitter = P.burstJitter;
  if (P.videoInput == opt::kSVideo || P.videoInput == opt::kComposite) {
    an.burstSlip = P.burstSlip;
    if (P.burstSlip > 0.0f) {
      an.burstSlipRate = P.burstSlipRate;
      an.burstSlipRecovery = P.burstSlipRecovery;
      // Episode and age follow from the frame number, with no state kept between frames. Frame 100
      // at 30 fps with a rate of 0.5 gives 1.667: episode 1, and an age of 0.667 / 0.5 = 1.33 s.
      const double e = frame / rate * P.burstSlipRate;
      const double whole = std::floor(e);
      an.burstSlipEpisode = static_cast<u32>(static_cast<std::int64_t>(whole));
      an.burstSlipAge = static_cast<f32>((e - whole) / P.burstSlipRate);
    }
  }
  an.noisePedestal = s.noSignal ? 0.38f : 0.0f;
  an.driveBias = P.driveBias;
  an.clipMode = static_cast<u32>(std::max(P.clipMode, 0));
  const float low = std::min(P.clipLow, P.clipHigh);
  an.clipLow = low;
  // Sorts the limits and keeps them at least 0.01 apart, so the clip range cannot collapse: 0.5
  // and 0.5 become 0.5 and 0.51.
  an.clipHigh = std::max(std::max(P.clipLow, P.clipHigh), low + 0.01f);
  // Decibels to a linear factor, 20 dB being 10. A zero setting is stored as 0, not as unity gain.
  an.bendBoost = P.bendBoost > 0.0f ? static_cast<f32>(std::pow(10.0, P.bendBoost / 20.0)) : 0.0f;
  an.overload = (P.driveBias > 0.0f || s.drive > 1.0) ? P.overload : 0.0f;
  // Subcarrier detune in kHz: phase creep per sample, per line and per frame.
  const double detuneHz = P.subcarrierDetune * 1000.0;
  const double lineTime = pal ? 64e-6 : 63.556e-6;
  an.detunePerSample = static_cast<f32>(detuneHz / (sampleMHz * 1e6));
  // Whole cycles do not change the phase, so they are dropped. A 1 kHz detune adds about 0.0636
  // cycle per NTSC line.
  an.detunePerLine = static_cast<f32>(frac(detuneHz * lineTime));
  an.detuneFrame = static_cast<f32>(frac(detuneHz * frame / rate));
  an.burstPhase = static_cast<f32>(P.burstPhase * kDegrees);
  an.burstLevel = P.burstLevel;
  constexpr u32 kChromaDriveChannel = 1u << 5;
  an.chromaBent = flag(P.subcarrierDetune != 0.0f || P.burstPhase != 0.0f || P.burstLevel != 1.0f ||
                       P.chromaDrive != 1.0f || (s.channelMask & kChromaDriveChannel) != 0);
  an.killerThreshold = P.killerThreshold;
  an.chromaDrive = P.chromaDrive;
  an.chromaClip = static_cast<u32>(std::max(P.chromaClip, 0));
  an.folds = P.folds;
  an.foldShift = P.foldShift;
  an.chromaTrap = P.chromaTrap;
  an.lineMod = s.channelMask;

  if (plan.tapeOn) planTape(plan, s, chromaScale);
}

// Each pass starts as a copy of plan.analog, and rings 2 and 3 then overwrite the ringing fields.
// The copies must be taken before enhanceOn is cleared at the end, or ring 1 would lose its
// ringing.
void planRingPasses(FramePlan& plan, const Shared& s, bool ring2On, bool ring3On) {
  const CRTParameters& P = s.P;
  plan.ringPassesOn = true;
  plan.ringPass[0] = plan.analog;
  if (ring2On) {
    plan.ringPass[1] = plan.analog;
    configureRinging(plan.ringPass[1], withRingSettings(P, 2), s.sampleMHz, s.outAspect,
                     plan.gridWidth, s.lines, P.ring2Strength);
  }
  if (ring3On) {
    plan.ringPass[2] = plan.analog;
    configureRinging(plan.ringPass[2], withRingSettings(P, 3), s.sampleMHz, s.outAspect,
                     plan.gridWidth, s.lines, P.ring3Strength);
  }
  // Ring 1 counts as present even at zero strength, so coupling also checks that at least two
  // passes have enhanceOn set.
  const bool present[3] = {true, ring2On, ring3On};
  int enhancing = 0;
  for (int i = 0; i < 3; ++i) {
    if (present[i] && plan.ringPass[static_cast<std::size_t>(i)].enhanceOn != 0) ++enhancing;
  }
  if (enhancing >= 2 && P.ringCoupling > 0.0f) {
    for (int i = 0; i < 3; ++i) {
      if (present[i]) plan.ringPass[static_cast<std::size_t>(i)].ringCoupling = P.ringCoupling;
    }
  }
  // The passes carry the rings now.
  plan.analog.enhanceOn = 0;
}

}  // namespace

namespace planning {

// Writes the ringing fields of one record: a horizontal and a vertical resonator. The strength is
// a separate argument because ring 1 uses the modulated s.enhance, not the look's own value.
void configureRinging(AnalogUniforms& analog, const CRTParameters& look, double sampleMHz,
                      double aspect, u32 gridWidth, u32 lines, double enhance) {
  analog.enhanceOn = flag(enhance > 0.0);
  const double f = look.ringFrequency;
  double Q = 0.0, cap = 0.0;
  // A set Q wins; otherwise Q grows with strength, staying 1.5 up to 0.6 and reaching about 9.1 at
  // 1.0. The caps hold the pole radius below 1 so that the ringing dies away.
  if (look.ringQ > 0.0f) {
    Q = look.ringQ;
    cap = 0.9995;
  } else {
    // Pushed hard, the enhancer starts to ring longer.
    Q = 1.5 + 30.0 * std::pow(std::max(enhance - 0.6, 0.0), 1.5);
    cap = 0.997;
  }
  // Two-pole resonator at f MHz along the line ...
  const double r = std::min(std::exp(-kPi * f / (sampleMHz * Q)), cap);
  const double theta = 2.0 * kPi * f / sampleMHz;
  // Sum and product of the pole pair at radius r and angle plus or minus theta. For 3 MHz at
  // 14.318 MHz with Q 1.5, r is about 0.645 and theta 1.317, giving 0.324 and 0.416.
  analog.ringA1 = static_cast<f32>(2.0 * r * std::cos(theta));
  analog.ringA2 = static_cast<f32>(r * r);
  analog.enhanceDir = static_cast<u32>(std::clamp(look.enhanceDirection, 0, 4));
  // ... and at the same picture frequency down the lines.
  const double period =
      std::max(sampleMHz / std::max(f, 0.05) * lines / (gridWidth / std::max(aspect, 0.1)), 2.2);
  // The period is in lines per cycle, so 1 / period stands where f / sampleMHz stood. Its floor of
  // 2.2 stays above the two lines per cycle that a line grid can resolve at best.
  const double v = std::min(std::exp(-kPi / (period * Q)), cap);
  const double thetaV = 2.0 * kPi / period;
  analog.ringA1V = static_cast<f32>(2.0 * v * std::cos(thetaV));
  analog.ringA2V = static_cast<f32>(v * v);
  // A two-pole resonator's impulse response scales with 1 / sin(theta), so multiplying by the sine
  // evens out the strength across frequencies. The 0.1 floor keeps some gain at low pitches.
  analog.enhanceGain = static_cast<f32>(0.8 * enhance * std::max(std::sin(theta), 0.1));
  analog.enhanceGainV = static_cast<f32>(0.8 * enhance * std::max(std::sin(thetaV), 0.1));
  analog.ringLumaFM = look.ringLumaFM;
  analog.ringExcite = look.ringExcite;
  analog.ringInstability = look.ringInstability;
  analog.ringWindow = look.ringWindow;
  analog.ringWindowLow = std::min(look.ringWindowLow, look.ringWindowHigh);
  analog.ringWindowHigh = std::max(look.ringWindowLow, look.ringWindowHigh);
  analog.ringWindowSoftness = look.ringWindowSoftness;
  analog.ringWindowInvert = flag(look.ringWindowInvert);
  analog.enhanceProtect = look.enhanceProtect;
  analog.ringColor = look.ringColor;
  if (look.ringColor > 0.0f) {
    const auto positive = hueDirection(look.ringHuePositive);
    const auto negative = hueDirection(look.ringHueNegative);
    analog.ringHuePositiveI = positive[0];
    analog.ringHuePositiveQ = positive[1];
    analog.ringHueNegativeI = negative[0];
    analog.ringHueNegativeQ = negative[1];
  }
}

// Writes s.enhance, s.drive and s.sampleMHz before calling the helpers, which read them.
void planAnalog(FramePlan& plan, Shared& s, const PlanArgs& a) {
  const CRTParameters& P = s.P;
  plan.tapeOn = P.tapeFormat != 0;
  plan.videoInputOn = P.videoInput != opt::kRgbInput;
  s.enhance = P.ring1Enabled
                  ? std::max(0.0, P.enhance + 0.4 * s.lfo * (P.enhance > 0.0f ? 1.0 : 0.0))
                  : 0.0;
  s.drive = P.drive * (1.0 + 0.3 * s.lfo);
  const bool ring2On = P.ring2Present && P.ring2Enabled && P.ring2Strength > 0.0f;
  const bool ring3On = P.ring3Present && P.ring3Enabled && P.ring3Strength > 0.0f;
  plan.encodeOn = ring2On || ring3On || P.bendBoost > 0.0f || s.enhance > 0.0 || P.echo != 0.0f ||
                  s.drive > 1.0 || roundU(P.echoTaps) != 0 ||
                  (P.driveBias > 0.0f && P.overload > 0.0f);
  // Exact comparison with the neutral clip settings; any other value switches the analog path on.
  const bool clipCustom = !(P.driveBias == 0.0f && P.clipMode == opt::kHardClip &&
                            P.clipLow == -0.45f && P.clipHigh == 1.35f);
  const double noise = s.noSignal ? std::max(P.noise, 0.9f) * 3.5 : P.noise;
  plan.analogOn = plan.tapeOn || plan.videoInputOn || plan.encodeOn || clipCustom || noise > 0.0 ||
                  P.snow > 0.0f || P.ghost > 0.0f || P.folds > 0.0f || P.carrier > 0.0f ||
                  P.lumaBend != 0.0f;
  if (!plan.analogOn) {
    constexpr u32 kDriveChannel = 1u << 1;
    plan.analogOn = (s.channelMask & kDriveChannel) != 0;
  }
  if (!plan.analogOn) {
    s.sampleMHz = plan.gridWidth / 52.66;
    return;
  }

  // Whole subcarrier blocks per line, so the colour carrier lands on the
  // same sample phase on every line.
  const bool pal = P.colorStandard == opt::kPal;
  const double cyclesPerLine = pal ? 230.548175 : 188.4988397;
  const double lineMicroseconds = pal ? 52.0 : 52.66;
  const u32 block = roundU(4.0 * cyclesPerLine);
  // Rounds up to whole blocks, with at least one. NTSC blocks are 754 samples and PAL blocks 922,
  // so a 1440-sample grid becomes 1508 or 1844. The sample rate must be derived from the new
  // width.
  plan.gridWidth = std::max(1u, (plan.gridWidth + block - 1) / block) * block;
  s.sampleMHz = plan.gridWidth / lineMicroseconds;

  plan.carrierOn = P.carrier > 0.0f;
  if (plan.carrierOn) planCarrier(plan, s);
  plan.bendOn = P.lumaBend != 0.0f;
  if (plan.bendOn) {
    plan.bend = {plan.gridWidth, s.lines, static_cast<u32>(std::max(P.videoInput, 0)), P.lumaBend};
  }
  planAnalogRecord(plan, s, a, pal, cyclesPerLine, noise);
  if (ring2On || ring3On) planRingPasses(plan, s, ring2On, ring3On);
}

}  // namespace planning

// Neutralises drive, noise, snow, bending and burst faults in a copy, so a dub does not apply them
// again. The filter and tape fields stay as copied.
AnalogUniforms dubUniforms(const AnalogUniforms& analog) {
  AnalogUniforms d = analog;
  d.drive = 1.0f;
  d.overload = 0.0f;
  d.noise = 0.0f;
  d.snow = 0.0f;
  d.clipMode = 0;
  d.driveBias = 0.0f;
  d.clipLow = 0.0f;
  d.clipHigh = 1.0f;
  d.chromaBent = 0;
  d.burstJitter = 0.0f;
  d.burstSlip = 0.0f;
  d.detunePerSample = 0.0f;
  d.detuneFrame = 0.0f;
  return d;
}

void retimeDub(AnalogUniforms& dst, const AnalogUniforms& src, const FramePlan& plan,
               u32 generation, std::int64_t frame, double rate) {
  // A different noise and dropout pattern for every generation.
  dst.frameIndex = src.frameIndex + generation * 104729u;
  // Generations past 4 reuse the fourth tracking path. A rate of zero or less gives time 0 instead
  // of a division by it.
  const int g = static_cast<int>(std::min(generation, 4u));
  const double t = rate > 0.0 ? static_cast<double>(frame) / rate : 0.0;
  dst.trackingPos = dubTrackingPosition(t, g);
  if (!plan.dubTrackingEveryDub) dst.tracking = 0.0f;
}

}  // namespace orvelune::gpu
