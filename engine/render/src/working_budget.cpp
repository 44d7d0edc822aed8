#include "working_budget.h"

#include <algorithm>
#include <cmath>

#include "orvelune/plan/look_predicates.h"

namespace orvelune::gpu {

namespace {

constexpr std::uint64_t kBudgetTexelBytes = 16;  // RGBA32Float
// The two grid pictures, the line-info texture's neighbours and the side
// pictures (clean picture, control picture and its blurs, ring driver and
// response) that a frame takes at most once.
constexpr std::uint64_t kFrameGridPictures = 4;
// A chain run's output and, about as often again, a picture one of its
// stages takes for itself.
constexpr std::uint64_t kRunGridPictures = 2;
constexpr std::uint32_t kBudgetInterlaced = 1;
constexpr float kBudgetFewestLines = 120.0f;
constexpr std::uint32_t kBudgetFewestSamples = 256;
constexpr std::uint64_t kScanMostSamples = 8192;

std::uint64_t chainRuns(const FramePlan& plan, const CRTParameters& look) {
  // As many past frames as the look will read once the history has filled:
  // a limit that came only with the frames would change the picture a few
  // frames in.
  std::uint64_t past = historyFramesNeeded(look, false);
  if (!plan.persistOn) {
    const std::uint64_t field = plan.tube.interlaceMode == kBudgetInterlaced ? 1 : 0;
    const std::uint64_t loop =
        plan.feedbackOn && !plan.feedbackContinuous && plan.feedbackDepth > 0 ? plan.feedbackDepth - 1 : 0;
    past = std::min(past, std::max(field, loop));
  }
  const std::uint64_t trips = plan.loopOn ? std::max<std::uint64_t>(plan.loopTrips, 1) : 1;
  return trips + past;
}

std::uint64_t pictureBytes(std::uint64_t width, std::uint64_t height) { return width * height * kBudgetTexelBytes; }

}  // namespace

std::uint64_t workingBytes(const FramePlan& plan, const CRTParameters& look) {
  const std::uint64_t grid = std::uint64_t{plan.gridWidth} * plan.lines * kBudgetTexelBytes;
  return grid * (kFrameGridPictures + kRunGridPictures * chainRuns(plan, look));
}

std::uint64_t frameTextureBytes(const FramePlan& plan, const CRTParameters& look, std::uint32_t outputWidth,
                                std::uint32_t outputHeight) {
  const std::uint64_t grid = pictureBytes(plan.gridWidth, plan.lines);
  std::uint64_t bytes = workingBytes(plan, look);
  // The scan of the grid onto the tube, at twice the picture's columns as
  // far as a texture reaches.
  bytes += pictureBytes(std::min<std::uint64_t>(2 * std::uint64_t{outputWidth} + 1, kScanMostSamples), plan.lines);
  // Pictures of the output's size: the tube's, and those of each stage that
  // draws there.
  std::uint64_t outputs = 1;
  if (plan.cellGlowOn) outputs += 2;
  if (plan.sensorOn) outputs += 2;
  if (plan.deflectionOn) outputs += 1;
  if (plan.footageOn || plan.captureOn) outputs += 1;
  if (plan.printOn) outputs += 1;
  if (plan.sortOn) outputs += 2;
  if (look.camera != 0) outputs += 4;
  bytes += outputs * pictureBytes(outputWidth, outputHeight);
  // Pictures of a stage's own size.
  if (plan.glassOn) bytes += 4 * pictureBytes(plan.glassWidth, plan.glassHeight);
  if (plan.bloomOn) bytes += 5 * pictureBytes(plan.bloomWidth, plan.bloomHeight);
  if (plan.sensorOn) bytes += 2 * pictureBytes(plan.sensor.sitesW, plan.sensor.sitesH);
  if (plan.footageOn) bytes += 5 * pictureBytes(plan.footage.lowWidth, plan.footage.lowHeight);
  if (plan.captureOn) bytes += 5 * pictureBytes(plan.capture.lowWidth, plan.capture.lowHeight);
  if (plan.preGlowOn) bytes += 2 * grid;
  if (plan.deflectionOn) bytes += 2 * grid;
  return bytes;
}

PlannedFrame planWithinBudget(const Planner& planWith, const CRTParameters& look, std::uint32_t outputWidth,
                              std::uint32_t outputHeight, std::uint64_t budget, bool* limited, const Weigher& weighed) {
  const Weigher weigh = weighed ? weighed : [&look](const FramePlan& plan) { return workingBytes(plan, look); };
  PlannedFrame planned = planWith(look, 0);
  std::uint64_t bytes = weigh(planned.plan);
  if (budget == 0 || bytes <= budget) return planned;
  if (limited != nullptr) *limited = true;
  // A line finer than a row of pixels cannot be seen as a line, nor a
  // sample finer than half a column.
  CRTParameters within = look;
  within.scanlines = std::min(look.scanlines, std::max(kBudgetFewestLines, static_cast<float>(outputHeight)));
  std::uint32_t gridWidthCap = std::max(kBudgetFewestSamples, 2 * outputWidth);
  planned = planWith(within, gridWidthCap);
  bytes = weigh(planned.plan);
  if (bytes <= budget) return planned;
  // Both sides by the same factor keep the grid's proportions; the grid's
  // width is rounded up to whole blocks, so a step may fall a little short.
  for (int step = 0; step < 4 && bytes > budget; ++step) {
    const double scale = std::sqrt(static_cast<double>(budget) / static_cast<double>(bytes)) * 0.97;
    gridWidthCap =
        std::max(kBudgetFewestSamples, static_cast<std::uint32_t>(std::floor(planned.plan.gridWidth * scale)));
    within.scanlines = std::max(kBudgetFewestLines,
                                std::min(within.scanlines, static_cast<float>(std::floor(planned.plan.lines * scale))));
    planned = planWith(within, gridWidthCap);
    bytes = weigh(planned.plan);
  }
  return planned;
}

}  // namespace orvelune::gpu
