// Frame planning: past frames, phosphor persistence and the picture stages
// (loop, pixelate, pre-glow, micro distortion, pixel sort, frame store).
#include <algorithm>
#include <bit>
#include <cmath>

#include "orvelune/plan/pass_records.h"
#include "planning.h"

namespace orvelune::gpu {

using namespace planning;

namespace {

void planPersistence(FramePlan& plan, double p) {
  plan.persistOn = true;
  PersistUniforms& persist = plan.persist;
  const u32 n = static_cast<u32>(plan.historyCount);
  persist.frames = n + 1;
  // Red decays with p², green and blue with p (the faster red phosphor);
  // the oldest frame takes what is left, so each channel sums to exactly 1.
  float sum0 = 0.0f, sum1 = 0.0f;
  for (u32 k = 0; k < n; ++k) {
    const float w0 = static_cast<float>((1.0 - p * p) * std::pow(p * p, k));
    const float w1 = static_cast<float>((1.0 - p) * std::pow(p, k));
    persist.weights[4 * k] = w0;
    persist.weights[4 * k + 1] = w1;
    persist.weights[4 * k + 2] = w1;
    // Adds up the rounded floats that were stored, not the exact doubles, so the remainder given
    // to the oldest frame also absorbs their rounding.
    sum0 += w0;
    sum1 += w1;
  }
  persist.weights[4 * n] = 1.0f - sum0;
  persist.weights[4 * n + 1] = 1.0f - sum1;
  persist.weights[4 * n + 2] = 1.0f - sum1;
}

void planPreGlow(FramePlan& plan, const CRTParameters& P) {
  plan.preGlowOn = true;
  plan.preGlow.threshold = P.preGlowThreshold;
  plan.preGlow.knee = 0.05f + 0.25f * P.preGlowThreshold;
  plan.preGlow.amount = P.preGlow;
  plan.preGlow.sourceGamma = 2.2f;
  // Between two whole level counts the last level fades in.
  const float span = 2.0f + 5.0f * P.preGlowSize;
  // A size of 0.5 gives a span of 4.5: five levels, the last at half strength. The small
  // subtraction in f makes a whole span such as 3 yield 1 rather than 0, which would switch its
  // last level off. The limit of 8 is the length of w.
  const u32 levels = std::min(static_cast<u32>(std::ceil(span)), 8u);
  const double f = span - std::floor(span - 0.0001f);
  const double s = 0.35 + 0.6 * P.preGlowFalloff;
  double total = 0.0;
  double w[8] = {};
  for (u32 i = 0; i < levels; ++i) {
    w[i] = std::pow(s, i);
    if (i + 1 == levels) w[i] *= f;
    total += w[i];
  }
  // The weights are divided by their total, so more levels or a slower falloff spread the glow
  // without brightening it. For five levels with s at 0.5 and f at 0.5 the total is 1.906, and the
  // first level gets about 0.52.
  plan.preGlowLevels = levels;
  for (u32 i = 0; i < levels; ++i) plan.preGlowWeights[i] = static_cast<f32>(w[i] / total);
}

// Sets up the pixel sort in units of the picture it runs on: source pixels when it sorts the
// input, grid samples and lines otherwise. planSort later rescales these lengths to the size
// really used.
void planSortStage(FramePlan& plan, const Shared& s, const PlanArgs& a) {
  const CRTParameters& P = s.P;
  plan.sortOn = true;
  plan.sortPosition = static_cast<u32>(std::clamp(P.sortPosition, 0, 2));
  plan.sortPixelSize = P.sortPixelSize;
  plan.sortAspect = static_cast<f32>(s.outAspect);
  SortUniforms& sort = plan.sort;
  const bool input = plan.sortPosition == opt::kSortInput;
  sort.gridWidth = input ? a.sourceWidth : plan.gridWidth;
  sort.lines = input ? a.sourceHeight : s.lines;
  sort.direction = static_cast<u32>(std::clamp(P.sortDirection, 0, 3));
  sort.seed = static_cast<u32>(a.clock.frame);
  // At full strength the limits lie well outside 0 to 1, so the brightness band no longer excludes
  // such values. Below that the band is centred on sortLevel: a strength of 0.5 around a level of
  // 0.5 spans 0.2 to 0.8.
  if (P.pixelSort >= 1.0f) {
    sort.lo = -1.0f;
    sort.hi = 2.0f;
  } else {
    const double h = P.pixelSort * 0.5 * 1.2;
    sort.lo = static_cast<f32>(P.sortLevel - h);
    sort.hi = static_cast<f32>(P.sortLevel + h);
  }
  const bool vertical = sort.direction == static_cast<u32>(opt::kSortDown) ||
                        sort.direction == static_cast<u32>(opt::kSortUp);
  // Lengths along the sort are fractions of the run, which is counted in lines for the vertical
  // directions and in samples for the others. A sortSpan of 0.25 on 1280 samples gives 320, and
  // the span does not drop below 2.
  const double n = vertical ? sort.lines : sort.gridWidth;
  sort.maxSpan = static_cast<f32>(std::max(P.sortSpan * n, 2.0));
  sort.sortBy = static_cast<u32>(std::clamp(P.sortBy, 0, 2));
  sort.testRadius = roundU(P.sortBlur * n * 0.02);
  sort.smoothRadius = roundU(P.sortSmooth * n * 0.03);
}

void planFrameStore(FramePlan& plan, const Shared& s) {
  const CRTParameters& P = s.P;
  plan.frameStoreOn = true;
  FrameStoreUniforms& fs = plan.frameStore;
  fs.gridWidth = plan.gridWidth;
  fs.lines = s.lines;
  fs.levels = static_cast<f32>(std::exp2(P.adcBits));
  if (P.bitRot <= 0.0f) return;
  // Bit rot: a few memory bits stuck or flipping, changing every 3 seconds.
  const int draws = static_cast<int>(std::floor(P.bitRot * 3.99)) + 1;
  // For a bitRot of 0.5 there are two draws over bits 2 to 5; at 1 there are four over bits 2 to
  // 7. Bits 0 and 1 are left alone. Two draws may hit the same bit, so the draw count is an upper
  // limit.
  const std::uint64_t span = static_cast<std::uint64_t>(std::round(4.0 * P.bitRot)) + 2;
  const auto epoch = static_cast<std::int64_t>(std::floor(s.t / 3.0));
  // Seeded from the 3-second period alone, so frames inside one period get the same faulty bits,
  // whatever order they are planned in.
  std::uint64_t state = 27421u + static_cast<std::uint64_t>(epoch) * kGoldenGamma;
  for (int i = 0; i < draws; ++i) {
    const std::uint64_t z = splitMix64(state);
    const u32 bit = 1u << (2 + z % span);
    switch ((z >> 8) % 3) {
      case 0:
        fs.stuckHigh |= bit;
        break;
      case 1:
        fs.stuckLow |= bit;
        break;
      default:
        fs.flip |= bit;
        break;
    }
    // The state has to be advanced here; without this step the next draw would hash the same value
    // and pick the same bit and fault again.
    state += 5369127u;
  }
}

}  // namespace

namespace planning {

// Returns how many past frames the look needs, as the largest demand among the effects that read
// history. The result can exceed 7, and planPictureStages applies that limit. For a persistence of
// 0.5, log(0.02) / log(0.5) is 5.6, so 6 frames; a persistence of 1 is handled apart because its
// logarithm is 0.
std::uint64_t historyFramesFor(const CRTParameters& P) {
  std::uint64_t h = (P.footageAutoExposure > 0.0f || P.footageLag > 0.0f) ? 7 : 0;
  const double p = P.persistence;
  if (p > 0.0) {
    // Until the oldest frame's weight falls below 2 %.
    h = p >= 1.0 ? 7
                 : std::max<std::uint64_t>(
                       h, static_cast<std::uint64_t>(std::ceil(std::log(0.02) / std::log(p))));
  }
  if (P.scanMode == opt::kInterlaced) h = std::max<std::uint64_t>(h, 1);
  if (P.feedbackMode == opt::kHistoryFeedback && P.feedback > 0.0f) {
    // Depths, trips and holds count the current frame too, hence the minus one. A feedback depth
    // of 4 needs three past frames, and a depth of 1 needs none.
    const double depth = std::round(P.feedbackDepth) - 1.0;
    if (depth > 0.0) h = std::max(h, static_cast<std::uint64_t>(depth));
  }
  if (P.loopAmount > 0.0f) {
    h = std::max<std::uint64_t>(
        h, static_cast<std::uint64_t>(std::clamp(std::round(P.loopTrips), 2.0f, 6.0f) - 1.0f));
  }
  const double hold = std::max(std::round(P.frameHold), 1.0f) - 1.0;
  return std::max(h, static_cast<std::uint64_t>(hold));
}

void planPictureStages(FramePlan& plan, const Shared& s, const PlanArgs& a) {
  const CRTParameters& P = s.P;
  // Near the start of a clip fewer frames exist than the look wants, so the count is also limited
  // by availableHistory. It must be set before planPersistence, which sizes its weights by it.
  plan.historyCount = std::min({historyFramesFor(P), a.availableHistory, std::uint64_t{7}});
  if (P.persistence > 0.0f) planPersistence(plan, P.persistence);

  if (P.loopAmount > 0.0f) {
    plan.loopOn = true;
    // Uses the same rounding and the same 2 to 6 range as historyFramesFor. The two must change
    // together, or the loop would ask for a different number of frames than was planned.
    plan.loopTrips = static_cast<u32>(std::clamp(std::round(P.loopTrips), 2.0f, 6.0f));
    plan.loop.gain = P.loopAmount;
    plan.loop.shiftSamples = static_cast<f32>(s.sampleMHz * P.loopShift);
    plan.loop.hueCos = static_cast<f32>(std::cos(P.loopHue * kDegrees));
    plan.loop.hueSin = static_cast<f32>(std::sin(P.loopHue * kDegrees));
    plan.loop.invGamma = 1.0f / std::max(P.tubeGamma, 0.5f);
  }

  if (P.pixelate > 0.0f) {
    plan.pixelateOn = true;
    PixelateUniforms& px = plan.pixelate;
    px.gridWidth = plan.gridWidth;
    px.lines = s.lines;
    px.mask = static_cast<u32>(std::clamp(P.pixelateMask, 0, 3));
    px.sampling = flag(P.pixelateSampling > 0);
    px.amount = P.pixelate;
    // These controls work on a power-of-two scale, so equal steps of the slider multiply the size
    // equally: cellHeight runs from 0.001 at 0 to 0.128 at 1, and blockAspect goes from 1 at 0 to
    // 8 at 1 or 1/8 at -1.
    px.cellHeight = static_cast<f32>(std::exp2(7.0 * P.pixelateSize) * 0.001);
    px.aspect = static_cast<f32>(s.outAspect);
    px.blockAspect = static_cast<f32>(std::exp2(3.0 * P.pixelateAspect));
    px.edgeThreshold = P.pixelateEdgeLevel;
    px.edgeRadius = static_cast<f32>(std::exp2(5.0 * P.pixelateEdgeWidth) * 0.001);
    px.coverage = P.pixelateCoverage;
    px.softness = P.pixelateSoftness;
    px.noiseScale = static_cast<f32>(std::exp2(6.0 * P.pixelateNoiseFrequency));
    px.noiseDetail = 1.0f + 4.0f * P.pixelateNoiseDetail;
    px.time = static_cast<f32>(2.0 * s.t * P.pixelateNoiseSpeed);
  }

  if (P.preGlow > 0.0f) planPreGlow(plan, P);

  if (P.distort > 0.0f) {
    plan.distortOn = true;
    DistortUniforms& d = plan.distort;
    d.gridWidth = plan.gridWidth;
    d.lines = s.lines;
    d.aspect = static_cast<f32>(s.outAspect);
    d.amount = P.distort * 0.006f;
    d.vertical = P.distortVertical;
    // The two scales run in opposite directions. Grain rises from 12 to 360 as its control goes
    // from 0 to 1, while the patch scale falls from 24 to 1.92.
    d.grainScale = static_cast<f32>(std::pow(30.0, P.distortGrain) * 12.0);
    d.patchScale = static_cast<f32>(std::pow(0.08, P.distortPatchSize) * 24.0);
    d.coverage = P.distortPatches;
    d.time = static_cast<f32>(3.0 * s.t * P.distortDrift);
    d.contrast = P.distortContrast;
    d.shape = static_cast<u32>(std::clamp(P.distortShape, 0, 2));
  }

  if (P.pixelSort > 0.0f) planSortStage(plan, s, a);
  if (P.adcBits < 8.0f || P.bitRot > 0.0f) planFrameStore(plan, s);

  // A held frame repeats for frameHold frames, read back from the history.
  const std::int64_t n =
      std::max<std::int64_t>(static_cast<std::int64_t>(std::round(P.frameHold)), 1);
  // The second remainder keeps the phase in 0 to n - 1 for negative frames too: with n = 4, frame
  // -1 gives 3. Frame 10 gives 2, so the plan reads two frames back and shows frame 8 again, or
  // the oldest one available if history is shorter.
  const std::int64_t phase = ((a.clock.frame % n) + n) % n;
  plan.frameHoldIndex = static_cast<u32>(
      std::min<std::uint64_t>(a.availableHistory, static_cast<std::uint64_t>(phase)));
}

}  // namespace planning

// Gives the size at which the sort runs. A pixel size of 4 means 1080 / 4 = 270 rows, and 480
// columns at an aspect of 1.778. The picture is not enlarged, each side keeps at least one pixel,
// and a pixel size of 0 or less means full size.
std::pair<u32, u32> sortedSize(const FramePlan& plan, u32 width, u32 height) {
  if (plan.sortPixelSize <= 0.0f) return {width, height};
  const double s = 1080.0 / plan.sortPixelSize;
  const u32 h = std::max(roundU(std::min<double>(s, height)), 1u);
  const u32 w = std::max(roundU(std::min<double>(s * plan.sortAspect, width)), 1u);
  return {w, h};
}

SortPlan planSort(const SortUniforms& sort, u32 width, u32 height) {
  SortPlan out;
  out.uniforms = sort;
  // Relies on the two horizontal directions being numbered below kSortDown.
  const bool rows = sort.direction < static_cast<u32>(opt::kSortDown);  // Right, Left
  double x = 0.0;
  if (rows) {
    out.runLength = width;
    out.runCount = height;
    x = static_cast<double>(width) / std::max(sort.gridWidth, 1u);
  } else {
    out.runLength = height;
    out.runCount = width;
    x = static_cast<double>(height) / std::max(sort.lines, 1u);
  }
  out.uniforms.gridWidth = width;
  out.uniforms.lines = height;
  // Spans and radii were planned for the grid and follow the real run length. A span of 320
  // planned on 1280 samples becomes 160 on a picture 640 wide. Width and height in the uniforms
  // are replaced as well, so this takes the planned record, not one it has already scaled.
  out.uniforms.maxSpan = static_cast<f32>(std::max(sort.maxSpan * x, 2.0));
  out.uniforms.testRadius = roundU(x * sort.testRadius);
  out.uniforms.smoothRadius = roundU(x * sort.smoothRadius);
  if (out.runLength > 2048) {
    // Runs longer than 2048 need a buffer with each run padded to a power of two, at 4 bytes per
    // entry. For 2160 runs of 3840 that is 2160 x 4096 x 4, or 35389440 bytes. The cast comes
    // first so the product is formed in 64 bits.
    out.scratchBytes = static_cast<std::uint64_t>(out.runCount) * std::bit_ceil(out.runLength) * 4;
  }
  return out;
}

std::pair<u32, u32> preGlowLevelSize(u32 base, u32 width, u32 height, u32 level) {
  // Level 0 is already half the base size, and each further level halves it again. A base of 512
  // for a 1920 by 1080 picture gives 228 by 128 at level 1; very deep levels stop at one pixel.
  const double a = std::exp2(static_cast<double>(level) + 1.0);
  const u32 w = std::max(1u, roundU(static_cast<double>(base) * width / std::max(height, 1u) / a));
  const u32 h = std::max(1u, roundU(base / a));
  return {w, h};
}

PreGlowUniforms preGlowDownUniforms(const FramePlan& plan, u32 level) {
  PreGlowUniforms u = plan.preGlow;
  u.first = flag(level == 0);
  return u;
}

PreGlowUniforms preGlowUpUniforms(const FramePlan& plan, u32 level) {
  PreGlowUniforms u = plan.preGlow;
  const u32 levels = plan.preGlowLevels;
  u.weight = level < plan.preGlowWeights.size() ? plan.preGlowWeights[level] : 0.0f;
  // The widest level's own weight is handed over as widerScale at the level just below it. With
  // five levels, level 3 carries weights 3 and 4, and the other levels use a widerScale of 1.
  u.widerScale = (levels >= 1 && level + 2 == levels) ? plan.preGlowWeights[levels - 1] : 1.0f;
  return u;
}

}  // namespace orvelune::gpu
