// Frame planning: the CRT side of the frame. Glass glow and bloom chains,
// phosphor-cell glow, the tube record (beam, mask, phosphor, glass,
// geometry, camera lens, output grade), the raster record and the camera
// sensor.
#include <algorithm>
#include <cmath>

#include "orvelune/phosphor.h"
#include "planning.h"

namespace orvelune::gpu {

using namespace planning;

namespace {

GlowUniforms glowPass(double tubeGamma, double sigma, bool horizontal, u32 radius) {
  return {static_cast<f32>(tubeGamma), static_cast<f32>(sigma), flag(horizontal), radius};
}

// Sizes the small glass picture and its blurs for diffusion and halation. Sigmas shrink with the
// glass height, so a glow covers the same share of the screen. A small output 128 rows high halves
// the first sigma to 0.512 and takes a radius of 3.
void planGlass(FramePlan& plan, const Shared& s, bool small) {
  const CRTParameters& P = s.P;
  constexpr u32 kGlassHeight = 256;
  plan.glassOn = true;
  // A small picture's glass no finer than its pixels; the glows keep their
  // reach on the screen.
  plan.glassHeight = small ? std::clamp(s.outH, 64u, kGlassHeight) : kGlassHeight;
  const double scale = static_cast<double>(plan.glassHeight) / kGlassHeight;
  plan.glassWidth = std::max(roundU(s.outAspect * plan.glassHeight), 1u);
  plan.glassGamma = P.tubeGamma;
  // Three widening levels of the glass diffusion glow, each separable.
  constexpr double kSigma[3] = {1.024, 3.965935, 15.863741};
  constexpr u32 kRadius[3] = {5, 16, 64};
  for (int k = 0; k < 3; ++k) {
    const double sigma = kSigma[k] * scale;
    const u32 radius = small ? static_cast<u32>(std::ceil(kRadius[k] * scale)) : kRadius[k];
    // Each level fills two neighbouring entries, the horizontal pass at the even index and the
    // vertical one after it.
    plan.glassGlow[static_cast<std::size_t>(2 * k)] = glowPass(P.tubeGamma, sigma, true, radius);
    plan.glassGlow[static_cast<std::size_t>(2 * k + 1)] = glowPass(P.tubeGamma, sigma, false, radius);
  }
  // The three level weights add up to 1, so diffusion strength is set by the tube record alone.
  plan.glassBloom = {0.0f, 0.0f, 0.52f, 0.33f, 0.15f, 0.0f};
  const double sigma = std::max(P.halationRadius * static_cast<double>(plan.glassHeight), 0.3);
  const u32 radius = static_cast<u32>(std::min(std::ceil(4.0 * sigma), 128.0));
  plan.glassHalo[0] = glowPass(P.tubeGamma, sigma, true, radius);
  plan.glassHalo[1] = glowPass(P.tubeGamma, sigma, false, radius);
}

void planBloom(FramePlan& plan, const Shared& s) {
  const CRTParameters& P = s.P;
  plan.bloomOn = true;
  // A narrower bloom gets a taller working picture, so that its blur still spans enough rows to be
  // smooth. A radius of 0.05 asks for 320 rows and a full width of 16 of them. The height stays
  // between 96 and 768 but does not exceed the output's.
  const double scale = 16.0 / std::max(P.bloomRadius, 0.001f);
  const double height = scale < 96.0 ? 96.0 : std::ceil(std::min(scale, 768.0));
  plan.bloomHeight = std::min(s.outH, static_cast<u32>(height));
  plan.bloomWidth = std::max(roundU(s.outAspect * plan.bloomHeight), 1u);
  BloomUniforms& b = plan.bloom;
  b.threshold = P.bloomThreshold;
  b.knee = std::max(0.5f * b.threshold, 0.05f);
  // Falloff moves the weight from the tight levels to the wide ones.
  const double f = std::clamp(P.bloomFalloff, 0.0f, 1.0f);
  // The falloff terms cancel out, so the sum is 1 at both ends: 0.5, 0.28, 0.15, 0.07 at falloff 0
  // and 0.07, 0.15, 0.30, 0.48 at falloff 1. Keep that balance when changing a factor; the
  // division below would otherwise shift the levels not meant to change.
  double w[4] = {0.5 - 0.43 * f, 0.28 - 0.13 * f, 0.15 + 0.15 * f, 0.07 + 0.41 * f};
  const double sum = w[0] + w[1] + w[2] + w[3];
  b.weightA = static_cast<f32>(w[0] / sum);
  b.weightB = static_cast<f32>(w[1] / sum);
  b.weightC = static_cast<f32>(w[2] / sum);
  b.weightD = static_cast<f32>(w[3] / sum);
  // Each level blurs the previous one further, up to these total widths.
  const double width = P.bloomRadius * plan.bloomHeight;
  const double reach[4] = {width * 0.0625, width / 6.0, width / 2.5, width};
  double previous = 0.0;
  for (std::size_t k = 0; k < 4; ++k) {
    // Successive Gaussian blurs add their variances, so each pass needs only the root of the
    // difference of squares. For a full width of 16 the targets are 1, 2.67, 6.4 and 16, and the
    // passes use about 1, 2.47, 5.82 and 14.66. The 0.09 keeps the root real and the sigma at 0.3
    // or more.
    const double sigma =
        std::max(std::sqrt(std::max(reach[k] * reach[k] - previous * previous, 0.09)), 0.3);
    const u32 radius = static_cast<u32>(std::min(std::ceil(4.0 * sigma), 384.0));
    plan.bloomGlow[2 * k] = glowPass(P.tubeGamma, sigma, true, radius);
    plan.bloomGlow[2 * k + 1] = glowPass(P.tubeGamma, sigma, false, radius);
    previous = reach[k];
  }
}

// The zoom factor that pushes a curved, rounded screen's edges just past the
// output, so Fill shows no border.
double fillZoom(double curvature, double cornerRadius, double outAspect, u32 outH) {
  // Bisects between zooms 1 and 4. This works because, with a curvature of zero or more, s falls
  // steadily as z grows, so the output corner moves inwards only. After 24 halvings the interval
  // is about 0.0000002 wide.
  double lower = 1.0, upper = 4.0;
  const double a = outAspect / 2.0;
  // The corner must lie one output row inside the edge, or less for tiny outputs: at 10 rows the
  // limit is 0.025 instead of 0.1.
  const double margin = -std::min(1.0 / outH, 0.05 * std::min(a, 0.5));
  for (int i = 0; i < 24; ++i) {
    const double z = (lower + upper) / 2.0;
    const double s = (1.0 + curvature / (z * z)) / z;
    const double dx = a * s - a + cornerRadius;
    const double dy = (s - 1.0) / 2.0 + cornerRadius;
    // Signed distance from the output corner to the rounded rectangle of the screen, negative
    // inside. Zooms that still show border raise the lower end, and the upper end is returned
    // because it is the one kept on the inside.
    const double dist = std::hypot(std::max(dx, 0.0), std::max(dy, 0.0)) +
                        std::min(std::max(dx, dy), 0.0) - cornerRadius;
    if (dist > margin) {
      lower = z;
    } else {
      upper = z;
    }
  }
  return upper;
}

// A per-frame random brightness step in −1..1, shaped by `flicker` (above 1
// the steps crowd towards full swing).
double flickerStep(const CRTParameters& P, std::int64_t frame, double rate) {
  std::int64_t n = frame;
  // A flicker rate below the frame rate holds one step over several frames: at 24 fps and a rate
  // of 8, three frames share one n. The step is hashed from n, so no generator state has to be
  // carried between frames.
  if (P.flickerRate < 60.0f && rate > P.flickerRate) {
    n = static_cast<std::int64_t>(std::floor(static_cast<double>(frame) / rate * P.flickerRate));
  }
  const std::uint64_t z = splitMix64(static_cast<std::uint64_t>(n) * kGoldenGamma + 20935u);
  const double u = static_cast<double>(z >> 11) * 0x1.0p-53;
  const double r0 = 2.0 * u - 1.0;
  // Up to a flicker of 1 the exponent leaves the step as drawn, and the caller scales its depth.
  // Above that the exponent drops: at 1.5 a step of 0.25 becomes 0.5, and at 2 the result is -1 or
  // 1. The sign is put back afterwards because pow works on the magnitude.
  const double e = P.flicker <= 1.0f ? 1.0 : 2.0 - std::min(P.flicker, 2.0f);
  return std::copysign(std::pow(std::fabs(r0), e), r0);
}

// Fills the tube record from values settled beforehand. It reads the glass and bloom weights,
// syncOn and rasterStatsOn from the plan, so the planners that set them must have run. ppl is
// output pixels per scan line, and lengths ending in PH are fractions of the picture height.
void planTubeRecord(FramePlan& plan, const Shared& s, const PlanArgs& a, double zoom, double ppl,
                    double screenHeightMm) {
  const CRTParameters& P = s.P;
  TubeUniforms& t = plan.tube;
  const double outH = s.outH;
  const bool cameraOn = P.camera != 0;

  t.originX = a.region.x;
  t.originY = a.region.y;
  t.regionWidth = a.region.width;
  t.regionHeight = a.region.height;
  t.outputWidth = a.outputWidth;
  t.outputHeight = a.outputHeight;
  t.rowZeroIsBottom = flag(a.rowZeroIsBottom);
  t.transfer = s.transfer;
  t.lines = s.lines;
  t.aspect = static_cast<f32>(s.outAspect);
  t.screenZoom = static_cast<f32>(zoom);
  t.screenBorder = static_cast<u32>(std::max(P.screenBorder, 0));
  t.edgeBrightness = P.edgeBrightness;

  // Beam spot: a generalised Gaussian of shape spotShape.
  t.spotSigma = P.spotSize;
  t.blooming = P.blooming;
  t.spotShape = P.spotShape;
  // Within 0.0001 of 2, taken in the look's own float precision.
  t.gaussianSpot = flag(P.spotShape > 1.9999f && P.spotShape < 2.0001f);
  // The area under exp(-|x|^p) is 2 Γ(1/p) / p, and this is its inverse, so changing the spot
  // shape does not change the light of a line. A shape of 2 gives 0.564, which is 1 / √π.
  t.spotNormBase = static_cast<f32>(P.spotShape / (2.0 * std::tgamma(1.0 / P.spotShape)));
  // The square of half an output pixel, measured in scan lines. It is added as a variance to the
  // beam's spread below, so coarse outputs use a wider spot.
  const double linePrefilter = 0.25 / (ppl * ppl);
  t.linePrefilter = static_cast<f32>(linePrefilter);
  t.denseRaster = flag(ppl < 1.5);
  t.tubeGamma = P.tubeGamma;
  const double spread = P.spotSize * (1.0 + 1.2 * P.blooming);
  // How many lines on each side can reach a pixel: three deviations plus half a line. A spot of
  // 0.3 with blooming 0.5 at 2 pixels per line gives a deviation of 0.54 and a radius of 3. The
  // limit of 5 bounds the work per pixel.
  t.gatherRadius = static_cast<i32>(
      std::clamp(std::ceil(0.5 + 3.0 * std::sqrt(spread * spread + linePrefilter)), 1.0, 5.0));
  t.convergenceOn = flag(std::max(P.convergence, P.convergenceRadial) > 0.0f);
  t.convergenceUV = static_cast<f32>(P.convergence / ppl / s.outAspect);
  t.convergenceRadial = static_cast<f32>(P.convergenceRadial / ppl);

  // Shadow mask: triads per picture height from the pitch and screen size.
  t.maskType = static_cast<u32>(std::max(P.maskType, 0));
  // maskPitch is a divisor in the same unit as the screen height, so it must be above zero. A 300
  // mm high screen with a pitch of 0.25 has 1200 triads.
  const double triadsPerPH = screenHeightMm / P.maskPitch;
  t.triadsPerPH = static_cast<f32>(triadsPerPH);
  double footprint = 1.5 * triadsPerPH / (zoom * outH);
  if (cameraOn) footprint *= 1.0 - 0.93 * P.sensorMoire;  // the camera resolves the mask as moiré
  t.maskFootprint = static_cast<f32>(footprint);
  t.maskStrength = P.maskStrength;
  t.maskLens = P.maskLens;
  t.maskGrain = P.maskGrain;
  t.glowMask = P.glowMask;
  t.damperWires = flag(P.damperWires);
  t.damperWidthPH = static_cast<f32>(0.15 / screenHeightMm);
  t.pixelPH = static_cast<f32>(1.0 / (zoom * outH));

  t.glowOn = flag(std::max(P.diffusion, P.halation) > 0.0f);
  t.bloomOn = flag(plan.bloomOn);
  t.bloom = P.bloom;
  t.bloomHeat = P.bloomHeat;
  t.dither = P.dither / 255.0f;
  t.ditherSeed = static_cast<u32>(a.clock.frame & 0xffff);
  t.rolloff = P.rolloff;
  t.blackLevel = P.blackLevel;
  // Takes both shares down together once they add up to more than 1, so the glass cannot scatter
  // more light than it gets. Shares of 0.8 and 0.6 become 0.57 and 0.43; smaller sums stay as they
  // are.
  const float glow = std::max(P.diffusion + P.halation, 1.0f);
  t.diffusion = P.diffusion / glow;
  t.halation = P.halation / glow;
  t.diffusionCoreWeight = plan.glassBloom.weightA;
  t.bloomCoreWeight = plan.bloom.weightA;
  t.curvature = P.curvature;
  t.cornerRadius = P.cornerRadius;
  t.vignette = P.vignette;
  t.ambient = P.ambient;
  t.overscanScale = 1.0f / (1.0f + P.overscan);
  t.phosphorEdge = P.phosphorSoftness / 0.32f * 0.08f;
  t.phosphorTexture = 0.15f * P.phosphorTexture;
  t.cellIrregularity = P.cellIrregularity;
  t.cellBloom = P.cellBloom;
  t.cellGlow = P.cellGlow;
  t.screenSurface = P.screenSurface;
  // Exactly 1 at a blackMatrix of 0.5, rising to 1.3 at 0 and falling to 0.7 at 1. planTube reads
  // it back for the cell glow.
  t.maskFill = 1.0f + 0.6f * (0.5f - P.blackMatrix);
  t.glassDust = P.glassDust;
  t.glassDustRadiusPH = static_cast<f32>((0.006 + 0.024 * P.glassDustSize) / screenHeightMm);
  t.glassDustGridPH = static_cast<f32>(screenHeightMm / 0.45);

  // Camera lens filming the screen.
  t.lensSoftPx = static_cast<f32>(4.0 * P.lensSoftness * outH / 1080.0);
  t.lensFringe = 0.004f * P.lensFringe;
  t.cameraZoom = P.cameraZoom;
  t.cameraAimX = P.cameraAimX;
  t.cameraAimY = P.cameraAimY;
  t.cameraAngleX = static_cast<f32>(P.cameraAngleX * kDegrees);
  t.cameraAngleY = static_cast<f32>(P.cameraAngleY * kDegrees);
  t.lensBulge = P.lensBulge;
  t.lensBulgeX = P.lensBulgeX;
  t.lensBulgeY = P.lensBulgeY;
  t.lensBulgeRadius = P.lensBulgeRadius;
  const double lensBlur = P.lensBlur * outH / 1080.0;
  t.lensBlur = static_cast<f32>(lensBlur);
  // Rounds the blur to the nearest power of two on a logarithmic scale, with 1 as the minimum: a
  // blur of 6 pixels gives 8. The test for zero avoids the logarithm of 0.
  t.lensLevel = static_cast<f32>(
      lensBlur > 0.0 ? std::exp2(std::max(std::round(std::log2(lensBlur)), 0.0)) : 1.0);
  t.lensHighlights = static_cast<f32>(std::exp2(6.0 * P.bokehHighlights) - 1.0);
  t.lensAspect = P.bokehAspect;
  t.lensFocusX = P.lensFocusX;
  t.lensFocusY = P.lensFocusY;
  t.lensFocusWidth = P.lensFocusWidth;
  t.lensFocusFalloff = P.lensFocusFalloff;
  t.lensFieldCurve = P.lensFieldCurve;
  const bool edgeBlurOn =
      (P.screenBorder == opt::kBorderExtend || P.screenBorder == opt::kBorderMirror) &&
      P.edgeBlur > 0.0f;
  if (edgeBlurOn) {
    const double width = 0.15 * P.edgeBlur * outH;
    t.edgeBlur = static_cast<f32>(width);
    t.edgeBlurRamp = 0.02f + 0.1f * P.edgeBlur;
    // Number of halvings that cover the blur width. An edgeBlur of 0.5 at 1080 rows is 81 pixels
    // wide, whose logarithm of 6.3 rounds up to 7, also the upper limit.
    t.edgeBlurLevels =
        static_cast<u32>(std::clamp(std::ceil(std::log2(std::max(width, 2.0))), 1.0, 7.0));
  } else {
    t.edgeBlur = 0.0f;
    t.edgeBlurRamp = 1.0f;
    t.edgeBlurLevels = 0;
  }
  t.cameraPostOn = flag(P.cameraZoom != 1.0f || P.cameraAimX != 0.0f || P.cameraAimY != 0.0f ||
                        P.cameraAngleX != 0.0f || P.cameraAngleY != 0.0f || P.lensBulge != 0.0f ||
                        P.lensBlur > 0.0f || edgeBlurOn);

  t.sensorNoise = P.sensorNoise;
  t.sensorCell = static_cast<f32>(std::max(P.grainSize * outH / 1080.0, 1.0));
  t.grainColor = P.grainColor;
  t.opticsOn = flag(std::max({P.lensSoftness, P.lensFringe, P.sensorNoise}) > 0.0f);
  t.grainType = flag(P.grainType == opt::kFilmGrain);
  t.grainShadows = P.grainShadows;
  t.grainMidtones = P.grainMidtones;
  t.grainHighlights = P.grainHighlights;

  t.gradeOn =
      flag(P.outLift != 0.0f || P.outGamma != 1.0f || P.outGain != 1.0f || P.outContrast != 1.0f ||
           P.outSaturation != 1.0f || P.outTemperature != 0.0f || P.outTint != 0.0f);
  t.outLift = P.outLift;
  t.outGammaInv = 1.0f / std::max(P.outGamma, 0.05f);
  t.outGain = P.outGain;
  t.outContrast = P.outContrast;
  t.outSaturation = P.outSaturation;
  t.outTemperature = P.outTemperature;
  t.outTint = P.outTint;
  t.outSoftClipHigh = P.outSoftClipHigh;
  t.outSoftClipLow = P.outSoftClipLow;

  // Aged phosphors lose blue first, red least.
  t.ageRed = 1.0f - 0.3f * P.phosphorAge;
  t.ageGreen = 1.0f - 0.22f * P.phosphorAge;
  t.ageBlue = 1.0f - 0.55f * P.phosphorAge;
  const float e = P.edgeGlow;
  // Two straight pieces that meet at 1 when the control is at 0.5. The upper one is twice as steep
  // and reaches 3 at full setting.
  t.edgeGlow = e > 0.5f ? 1.0f + 4.0f * (e - 0.5f) : 2.0f * e;

  const double rate = a.clock.rate;
  // Flicker depth stops at 1, so the factor ranges from 0 to 2 and cannot turn negative. The part
  // of the setting above 1 acts through flickerStep instead.
  double gain = std::exp2(P.exposure) *
                (1.0 + std::min(P.flicker, 1.0f) * flickerStep(P, a.clock.frame, rate));
  if (P.scanMode == opt::kInterlace60) gain *= 2.0;  // each field lights half the lines
  t.exposureGain = static_cast<f32>(gain);
  t.totalLines = 1.09f * static_cast<f32>(s.lines);

  const double rollSpeed = P.verticalRoll + (s.noSignal ? 0.6 : 0.0);
  // Only the fraction of the turns counts, so the offset stays within one picture: a speed of 0.6
  // after 2 s is 1.2 turns, or 96 of 480 lines. A sync kick adds a swing that starts at a quarter
  // of the height and dies away with it.
  double roll = rollSpeed != 0.0 ? s.lines * frac(s.t * rollSpeed) : 0.0;
  if (s.kick > 0.0) roll += 0.25 * s.kick * s.lines * std::sin(9.0 * (s.t - P.syncKickAt));
  t.rollLines = static_cast<f32>(roll);
  t.hum = P.hum;
  t.humPhase = static_cast<f32>(frac(-0.25 * s.t));
  t.syncOn = flag(plan.syncOn);
  t.interlaceMode = static_cast<u32>(std::max(P.scanMode, 0));
  const u32 fieldOrder = static_cast<u32>(std::clamp(P.fieldOrder, 0, 1));
  // 3:2 pulldown at 30 fps keeps one field order for every frame.
  const bool pulldown = P.pulldown == opt::kPulldown32 && P.enabled && P.intensity > 0.0f &&
                        rate > 29.0 && rate < 31.0 && P.scanMode == opt::kInterlaced;
  // Normally the parity flips with each frame and fieldOrder chooses which field comes first.
  // Pulldown drops the frame number, so the parity stays fixed.
  t.fieldParity = pulldown ? 1u ^ fieldOrder : (static_cast<u32>(a.clock.frame & 1) ^ fieldOrder);
  t.previousFieldGain = 1.0f - P.fieldFade;
  // The short path is allowed only when lines neither alternate nor roll and no raster statistics
  // are needed. rasterStatsOn must therefore be set earlier.
  t.rasterSimple =
      (t.interlaceMode == opt::kProgressive && roll == 0.0) ? flag(!plan.rasterStatsOn) : 0u;
  t.intensity = P.intensity;
  t.mixSource = flag(P.intensity < 1.0f);

  const auto m = phosphorToRec709(P.phosphors, P.whitePoint);
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // Each row starts on a multiple of four, so a 3 by 3 matrix fills indices 0 to 2, 4 to 6 and
      // 8 to 10. The float after each row is padding.
      t.matrix[4 * row + col] =
          static_cast<f32>(m[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]);
    }
  }
}

void planRaster(FramePlan& plan, const Shared& s, const PlanArgs& a) {
  const CRTParameters& P = s.P;
  RasterUniforms& r = plan.raster;
  r.hSize = P.hSize;
  r.vSize = P.vSize;
  r.pincushion = P.pincushion;
  r.linearity = P.linearity;
  r.tiltCos = static_cast<f32>(std::cos(P.tilt * kDegrees));
  r.tiltSin = static_cast<f32>(std::sin(P.tilt * kDegrees));
  r.geometryOn = flag(P.hSize != 1.0f || P.vSize != 1.0f || P.pincushion != 0.0f ||
                      P.linearity != 0.0f || P.tilt != 0.0f);
  r.statsOn = flag(plan.rasterStatsOn);
  r.breathing = P.breathing;
  r.abl = P.abl;
  r.wobble = P.wobble;
  r.wobbleFrequency = P.wobbleFrequency;
  r.wobblePhaseX = static_cast<f32>(frac(s.t * P.wobbleSpeed));
  r.wobblePhaseY = static_cast<f32>(frac(1.37 * P.wobbleSpeed * s.t + 0.25));
  r.wobbleOn = flag(P.wobble > 0.0f);
  r.magnet = P.magnet;
  r.magnetSize = P.magnetSize;
  // Moves the origin to the picture's centre and measures x in picture heights, so that distances
  // around the magnet are the same in both directions.
  r.magnetX = static_cast<f32>(s.outAspect * (P.magnetX - 0.5));
  r.magnetY = P.magnetY - 0.5f;

  // Degauss: the coil's decaying field shakes the picture and wipes the
  // magnetised stain away over 1.2 s.
  double stain = P.magnetization;
  if (P.degaussAt >= 0.0f) {
    const double dt = s.t - P.degaussAt;
    // The stain stays whole until the degauss begins, then shrinks in a straight line: 0.8 is down
    // to 0.4 after 0.6 s.
    if (dt >= 0.0) stain *= 1.0 - std::clamp(dt / 1.2, 0.0, 1.0);
    if (dt >= 0.0 && dt < 2.5) {
      const double amp = std::exp(-dt / 0.55);
      r.degaussAmp = static_cast<f32>(amp);
      // The phase is the integral of a falling frequency, 3 - 1.2 dt cycles per second. It reaches
      // zero at 2.5 s, just where the surrounding test ends the effect, so change the two
      // together.
      r.degaussPhase = static_cast<f32>(2.0 * kPi * (3.0 * dt - 0.6 * dt * dt));
      r.shakeX = static_cast<f32>(0.012 * amp * std::sin(69.115 * dt));
      r.shakeY = static_cast<f32>(0.008 * amp * std::cos(43.982 * dt));
    }
  }
  r.stain = static_cast<f32>(stain);
  // Has to follow the stain and degauss code, because it tests the values computed there and not
  // the look's settings.
  r.magnetOn = flag(std::max({r.magnet, r.stain, r.degaussAmp}) > 0.0f);

  // Power-off: the raster collapses to a line, then a dot, and fades.
  r.collapseH = r.collapseV = r.collapseGain = 1.0f;
  if (P.powerOffAt >= 0.0f && s.t - P.powerOffAt >= 0.0) {
    const double dt = s.t - P.powerOffAt;
    // Height shrinks first, over 0.12 s, then width over the next 0.13 s, and the dot fades from
    // 0.25 s on. The floor of 0.004 keeps the product under the root below above zero.
    const double v = std::max(1.0 - dt / 0.12, 0.004);
    const double h = dt < 0.12 ? 1.0 : std::max(1.0 - (dt - 0.12) / 0.13, 0.004);
    const double g = dt >= 0.25 ? std::exp(-(dt - 0.25) / 0.45) : 1.0;
    r.collapseV = static_cast<f32>(v);
    r.collapseH = static_cast<f32>(h);
    // Brightness rises as the same light falls on less area: at 0.06 s half the height is left and
    // the gain is 1.41. It is capped at 30, and after 3 s the picture is black.
    r.collapseGain = dt < 3.0 ? static_cast<f32>(std::min(1.0 / std::sqrt(v * h), 30.0) * g) : 0.0f;
  }

  r.cameraMode = static_cast<u32>(std::max(P.camera, 0));
  if (P.camera != 0) {
    if (P.shutterTiming == opt::kSimpleShutter) {
      r.shutterStart = static_cast<f32>(frac(P.bandPosition + P.bandRoll * s.t));
      r.shutterLength = 1.0f - 0.75f * P.bandStrength;
      r.readoutCycles = 0.0f;
      r.decayCycles = 0.08991f;
    } else {
      // Shutter against the screen's refresh, in refresh cycles.
      const double rate = a.clock.rate > 0.0 ? a.clock.rate : 24.0;
      r.shutterStart = static_cast<f32>(frac((s.t + P.shutterPhase / rate) * P.refreshRate));
      // Exposure time in refresh cycles: 180 degrees at 24 fps on a 60 Hz screen covers 1.25
      // cycles. A missing frame rate counts as 24 to avoid dividing by zero.
      r.shutterLength = static_cast<f32>(P.shutterAngle / 360.0 / rate * P.refreshRate);
      r.readoutCycles = static_cast<f32>(P.rollingReadout * 0.001 * P.refreshRate);
      r.decayCycles = static_cast<f32>(0.0015 * P.refreshRate);
    }
    r.cameraGain = static_cast<f32>(std::exp2(P.cameraExposure));
  }
}

void planSensor(FramePlan& plan, const Shared& s, const PlanArgs& a) {
  const CRTParameters& P = s.P;
  plan.sensorOn = true;
  SensorUniforms& sn = plan.sensor;
  sn.originX = a.region.x;
  sn.originY = a.region.y;
  sn.regionWidth = a.region.width;
  sn.regionHeight = a.region.height;
  // Side of one sensor site in output pixels, at least 0.5. The inner limit keeps a resolution of
  // 0 from dividing by zero.
  const double cell =
      std::max(s.outH / std::max(static_cast<double>(P.sensorResolution), 1.0), 0.5);
  sn.cell = static_cast<f32>(cell);
  // One site of margin before and enough after for the demosaic's reach.
  const double firstX = std::floor(a.region.x / cell);
  const double firstY = std::floor(a.region.y / cell);
  sn.siteX0 = static_cast<i32>(firstX) - 1;
  sn.siteY0 = static_cast<i32>(firstY) - 1;
  sn.sitesW = static_cast<u32>(std::ceil((a.region.x + a.region.width) / cell) - firstX + 4.0);
  sn.sitesH = static_cast<u32>(std::ceil((a.region.y + a.region.height) / cell) - firstY + 4.0);
  sn.mosaic = P.sensorMosaic;
  sn.sharpen = P.cameraSharpen;
  sn.intensity = P.intensity;
  sn.outputWidth = a.outputWidth;
  sn.outputHeight = a.outputHeight;
  sn.rowZeroIsBottom = flag(a.rowZeroIsBottom);
}

}  // namespace

namespace planning {

// Builds one direction of the cell glow as a list of paired taps for a symmetric blur. The radius
// of nine sigma reaches three deviations of the wide skirt. It stops at 512, which is as far as
// 256 pairs can cover.
CellGlowUniforms cellBlur(double sigma, bool horizontal) {
  CellGlowUniforms u{};
  u.horizontal = flag(horizontal);
  const double sd = std::max(sigma, 0.3);
  const u32 radius = static_cast<u32>(std::min(std::ceil(9.0 * sd), 512.0));
  u.radius = radius;
  // A tight core with a faint wide skirt of light scattered in the glass.
  auto k = [sd](double d) {
    return 0.92 * std::exp(-0.5 * (d / sd) * (d / sd)) +
           0.026666665 * std::exp(-0.5 * (d / (3.0 * sd)) * (d / (3.0 * sd)));
  };
  // Neighbouring taps share one bilinear fetch at their weighted centre.
  double total = k(0.0);
  double weights[256] = {};
  double offsets[256] = {};
  u32 count = 0;
  for (u32 d = 1; d <= radius && count < 256; d += 2) {
    // The last tap has no partner when the radius is odd. A radius of 9 makes the pairs 1-2, 3-4,
    // 5-6 and 7-8 plus a single 9, so five entries.
    const double second = d + 1 <= radius ? k(d + 1.0) : 0.0;
    const double w = k(d) + second;
    weights[count] = w;
    // The fetch point lies between the two taps, nearer the heavier one; equal weights would put
    // it at d + 0.5. The test keeps weights that have vanished from dividing zero by zero.
    offsets[count] = w > 0.0 ? d + second / w : static_cast<double>(d);
    // Counted twice because each entry is used on both sides of the centre. After the division by
    // total the whole blur sums to 1 and keeps the brightness.
    total += 2.0 * w;
    ++count;
  }
  u.tapCount = count;
  u.centerWeight = static_cast<f32>(k(0.0) / total);
  for (u32 i = 0; i < count; ++i) {
    u.taps[i].offset = static_cast<f32>(offsets[i]);
    u.taps[i].weight = static_cast<f32>(weights[i] / total);
  }
  return u;
}

// Plans the glows first, then the tube and raster records that refer to them, and last the cell
// glow and camera sensor. The cell glow uses maskFill and triadsPerPH from the finished tube
// record, so it cannot move ahead of planTubeRecord.
void planTube(FramePlan& plan, const Shared& s, const PlanArgs& a) {
  const CRTParameters& P = s.P;
  if (P.diffusion > 0.0f || P.halation > 0.0f || P.glassDust > 0.0f) planGlass(plan, s, a.small);
  if (P.bloom > 0.0f) planBloom(plan, s);
  plan.rasterStatsOn = std::max(P.breathing, P.abl) > 0.0f;

  double zoom = P.screenZoom;
  if (P.screenBorder == opt::kBorderFill && (P.curvature != 0.0f || P.cornerRadius != 0.0f)) {
    // The fill factor multiplies the look's own zoom. Line spacing and mask footprint below are
    // derived from the combined value, so they match what is drawn.
    zoom *= fillZoom(P.curvature, P.cornerRadius, s.outAspect, s.outH);
  }
  // Output pixels per scan line: 1080 rows over 480 lines at zoom 1 is 2.25.
  const double ppl = zoom * s.outH / std::max(s.lines, 1u);
  const double screenHeightMm = P.screenSize * 25.4 * 0.6;
  planTubeRecord(plan, s, a, zoom, ppl, screenHeightMm);
  planRaster(plan, s, a);

  if (P.cellGlow > 0.0f) {
    plan.cellGlowOn = true;
    const double k = P.maskType == opt::kApertureGrille ? 0.85
                     : P.maskType == opt::kShadowMask   ? 0.78
                                                        : 0.8;
    const double m = P.maskType == opt::kMaskNone ? 1.0 / 3.0 : (1.0 + 2.0 * P.maskLens) / 3.0;
    // The sigma is a share of one triad's width in output pixels, and dividing by the pixel aspect
    // corrects for pixels that are not square. For an aperture grille with 1200 triads, 2160 rows,
    // zoom, fill and radius of 1 and no maskLens, it is 0.85 / 3 x 1.8 = 0.51 pixels. The limit of
    // 0.97 keeps the lit part narrower than its cell.
    const double sigmaH = std::min(plan.tube.maskFill * k, 0.97) * m / plan.tube.triadsPerPH *
                          P.cellGlowRadius * s.outH * zoom / s.pa;
    // Vertically the scan line is the unit instead of the triad, scaled by the overscan and the
    // picture height.
    const double sigmaV = ppl * P.cellGlowRadius * (1.0 + P.overscan) * P.vSize;
    plan.cellGlowH = cellBlur(sigmaH, true);
    plan.cellGlowV = cellBlur(sigmaV, false);
  }

  // Setting sensorOn here has an effect outside this function: planEffects reads it and plans a
  // partial region again as the whole picture.
  if (P.camera != 0 && std::max(P.sensorMosaic, P.cameraSharpen) > 0.0f) planSensor(plan, s, a);
}

}  // namespace planning
}  // namespace orvelune::gpu
