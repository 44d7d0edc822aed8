// A live picture's and an exported frame's within their budgets of working
// textures: built-in looks render as they are, a look within the settings'
// ranges that would take gigabytes is planned smaller, within, and what a
// frame really takes is all counted.
#include "working_budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "heavy_look.h"
#include "orvelune/gpu/feedback_state.h"
#include "orvelune/gpu/render_request.h"
#include "orvelune/gpu/texture_pool.h"
#include "orvelune/plan/frame_plan.h"
#include "orvelune/presets.h"
#include "shared_engine.h"

namespace orvelune::gpu {
namespace {

struct Sizes {
  std::uint32_t sourceWidth, sourceHeight, outputWidth, outputHeight;
};

// A 720p movie in the default window and full screen, and a 4K one.
constexpr Sizes kSizes[] = {{1280, 720, 660, 371}, {1280, 720, 1920, 1080}, {3840, 2160, 1920, 1080}};

Planner plannerFor(const Sizes& s) {
  return [s](const CRTParameters& look, std::uint32_t gridWidthCap) {
    return planEffects(look, s.sourceWidth, s.sourceHeight, s.outputWidth, s.outputHeight,
                       {0, 0, s.outputWidth, s.outputHeight}, false, 0, {30, 30.0}, 7, nullptr, nullptr, 1.0f,
                       false, gridWidthCap);
  };
}

TEST(WorkingBudget, BuiltInLooksWithinItArePlannedAsTheyAreAndTheOthersWithinIt) {
  std::set<std::string> over;
  for (const Sizes& s : kSizes) {
    const Planner planWith = plannerFor(s);
    for (const DisplayPreset& preset : displayPresets()) {
      const CRTParameters look = parametersFor(preset);
      const FramePlan whole = planWith(look, 0).plan;
      bool limited = false;
      const FramePlan planned =
          planWithinBudget(planWith, look, s.outputWidth, s.outputHeight, kLiveWorkingBudget, &limited).plan;
      if (!limited) {
        EXPECT_EQ(planned.gridWidth, whole.gridWidth) << preset.name;
        EXPECT_EQ(planned.lines, whole.lines) << preset.name;
        continue;
      }
      over.emplace(preset.name);
      EXPECT_LE(workingBytes(planned, look), kLiveWorkingBudget) << preset.name;
    }
  }
  // Any other look past the budget changes what the window shows of it.
  EXPECT_EQ(over, std::set<std::string>{"Soft Afterimage"});
}

TEST(WorkingBudget, AHeavyLookIsPlannedSmallerWithinTheBudget) {
  const CRTParameters look = heavyLook();
  for (const Sizes& s : kSizes) {
    const Planner planWith = plannerFor(s);
    const FramePlan whole = planWith(look, 0).plan;
    ASSERT_GT(workingBytes(whole, look), kLiveWorkingBudget) << "the fixture no longer weighs much";
    bool limited = false;
    const FramePlan within =
        planWithinBudget(planWith, look, s.outputWidth, s.outputHeight, kLiveWorkingBudget, &limited).plan;
    EXPECT_TRUE(limited);
    EXPECT_LE(workingBytes(within, look), kLiveWorkingBudget) << s.outputWidth;
    EXPECT_LE(within.lines, std::max(s.outputHeight, whole.lines));
    EXPECT_LE(within.gridWidth, whole.gridWidth);
    // No budget: the look as it is.
    EXPECT_EQ(planWithinBudget(planWith, look, s.outputWidth, s.outputHeight, 0).plan.gridWidth, whole.gridWidth);
  }
}

// An export renders at the source's size: a small movie, 1080p and 4K.
constexpr Sizes kExportSizes[] = {{640, 360, 640, 360}, {1920, 1080, 1920, 1080}, {3840, 2160, 3840, 2160}};

// The walk's last look whole: its loop runs the chain six times over too.
CRTParameters heavierLook() {
  CRTParameters look = heavyLook();
  look.loopAmount = 1.34f;
  look.loopTrips = 5.99f;
  return look;
}

TEST(ExportWorkingBudget, ABudgetOfEveryTextureIsKeptByTheGridAndCountsTheDisplayPictures) {
  constexpr std::uint64_t kBudget = std::uint64_t{600} << 20;
  const CRTParameters look = heavierLook();
  for (const Sizes& s : kExportSizes) {
    SCOPED_TRACE(s.outputWidth);
    const Planner planWith = plannerFor(s);
    const Weigher weigh = [&](const FramePlan& plan) {
      return frameTextureBytes(plan, look, s.outputWidth, s.outputHeight);
    };
    const FramePlan whole = planWith(look, 0).plan;
    // The pictures of the movie's size weigh more than the grid's own at 4K.
    EXPECT_GT(weigh(whole), workingBytes(whole, look));
    bool limited = false;
    const FramePlan within =
        planWithinBudget(planWith, look, s.outputWidth, s.outputHeight, kBudget, &limited, weigh).plan;
    EXPECT_TRUE(limited);
    EXPECT_LE(weigh(within), kBudget);
    EXPECT_LT(within.lines, whole.lines);
  }
}

// What a frame really takes, from its own pool, against what the budget
// counts: looks whose stages draw pictures of the output's size (a filming
// camera's lens, a phone's sensor, the phosphor cells' glow, a beam's
// deflection, the tape's and the footage's passes) and looks that run the
// chain for past frames, at a size where the display outweighs the grid.
class FrameTextures : public testing::EngineTest {};

TEST_F(FrameTextures, EveryTextureAFrameTakesIsCounted) {
  constexpr std::uint32_t kWidth = 320, kHeight = 180;
  const TextureHandle source = texture(kWidth, kHeight, {}, PixelFormat::RGBA16Float);
  const TextureHandle destination = texture(kWidth, kHeight, {}, PixelFormat::RGBA16Float);
  std::vector<TextureHandle> past;
  for (std::size_t i = 0; i < RenderRequest::kMaxHistoryImages; ++i) {
    past.push_back(texture(kWidth, kHeight, {}, PixelFormat::RGBA16Float));
  }
  struct Case {
    const char* name;
    CRTParameters look;
  };
  const Case cases[] = {
      {"Filmed Monochrome", parametersFor("Filmed Monochrome")},
      {"TV on Camera (Phone)", parametersFor("TV on Camera (Phone)")},
      {"Filmed CRT (Close-Up)", parametersFor("Filmed CRT (Close-Up)")},
      {"Scan Processor", parametersFor("Scan Processor")},
      {"Arcade Cabinet", parametersFor("Arcade Cabinet")},
      {"VHS Tape", parametersFor("VHS Tape")},
      {"Scanimate Glow", parametersFor("Scanimate Glow")},
  };
  const Sizes size{kWidth, kHeight, kWidth, kHeight};
  const Planner planWith = plannerFor(size);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pool = std::make_shared<TexturePool>(device);
    RenderRequest request = testing::stillRequest(source, destination, c.look);
    request.frameIndex = 30;
    request.feedbackState = std::make_shared<FeedbackState>();
    for (TextureHandle frame : past) request.history.push_back({.handle = frame});
    request.texturePool = pool;
    // The kernels' own pipelines: the same textures, nothing to build.
    request.specialise = false;
    ASSERT_FALSE(render(request).failed);
    const std::uint64_t taken = pool->peakFrameTextureBytes() + pool->idleBufferBytes();
    EXPECT_LE(taken, frameTextureBytes(planWith(c.look, 0).plan, c.look, kWidth, kHeight));
  }
}

}  // namespace
}  // namespace orvelune::gpu
