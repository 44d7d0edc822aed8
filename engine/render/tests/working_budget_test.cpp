// A live picture's and an exported frame's within their budgets of working
// textures: built-in looks render as they are, and a look within the
// settings' ranges that would take gigabytes is planned smaller, within.
#include "working_budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include "heavy_look.h"
#include "orvelune/gpu/render_request.h"
#include "orvelune/plan/frame_plan.h"
#include "orvelune/presets.h"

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

TEST(ExportWorkingBudget, EveryBuiltInLookExportsAsItIsAndAHeavierLookWithinIt) {
  for (const Sizes& s : kExportSizes) {
    SCOPED_TRACE(s.outputWidth);
    const Planner planWith = plannerFor(s);
    for (const DisplayPreset& preset : displayPresets()) {
      const CRTParameters look = parametersFor(preset);
      const FramePlan whole = planWith(look, 0).plan;
      bool limited = false;
      const FramePlan planned =
          planWithinBudget(planWith, look, s.outputWidth, s.outputHeight, kExportWorkingBudget, &limited).plan;
      EXPECT_FALSE(limited) << preset.name;
      EXPECT_EQ(planned.gridWidth, whole.gridWidth) << preset.name;
      EXPECT_EQ(planned.lines, whole.lines) << preset.name;
    }
    const CRTParameters look = heavierLook();
    ASSERT_GT(workingBytes(planWith(look, 0).plan, look), kExportWorkingBudget) << "the fixture no longer weighs much";
    bool limited = false;
    const FramePlan within =
        planWithinBudget(planWith, look, s.outputWidth, s.outputHeight, kExportWorkingBudget, &limited).plan;
    EXPECT_TRUE(limited);
    EXPECT_LE(workingBytes(within, look), kExportWorkingBudget);
  }
}

}  // namespace
}  // namespace orvelune::gpu
