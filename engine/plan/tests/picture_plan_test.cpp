/*
 * Plans whole frames and checks the numbers for the picture stages: past frames and their weights,
 * loop, pre-glow, pixel sort, frame store, frame hold, pixelate and distort. A test changes fields
 * of quietLook and plans it through planOf, or through a PlanCall when the clock or the number of
 * held frames matters. The pre-glow and sort tests go one step further and pass plan values to the
 * functions that derive pass records and sizes from them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "orvelune/plan/frame_plan.h"
#include "orvelune/plan/pass_records.h"
#include "plan_fixture.h"

namespace orvelune::gpu {
namespace {

using testing::PlanCall;
using testing::planOf;
using testing::quietLook;

// The count is the smaller of what the look asks for and what is held. Persistence 0.5 asks for 6
// frames: with 7 held it gets 6, with 3 held it gets 3.
TEST(HistoryPlan, PastFramesTheChainReads) {
  const struct {
    const char* name;
    void (*set)(CRTParameters&);
    std::uint64_t held;
    std::uint64_t count;
  } cases[] = {
      {"nothing", [](CRTParameters&) {}, 7, 0},
      {"persistence 0.9 (38, capped)", [](CRTParameters& l) { l.persistence = 0.9f; }, 7, 7},
      {"persistence 0.5", [](CRTParameters& l) { l.persistence = 0.5f; }, 7, 6},
      {"persistence 0.5, three held", [](CRTParameters& l) { l.persistence = 0.5f; }, 3, 3},
      {"interlaced", [](CRTParameters& l) { l.scanMode = 1; }, 7, 1},
      {"history feedback",
       [](CRTParameters& l) {
         // A depth of 5 reaches 4 past frames, the same off-by-one as loop trips and frame hold.
         l.feedback = 0.5f;
         l.feedbackDepth = 5.0f;
       },
       7, 4},
      {"continuous feedback",
       [](CRTParameters& l) {
         // Same amount and depth, but continuous mode takes nothing from the input history, so the
         // count is 0.
         l.feedback = 0.5f;
         l.feedbackDepth = 5.0f;
         l.feedbackMode = 1;
       },
       7, 0},
      {"loop", [](CRTParameters& l) { l.loopAmount = 0.5f; }, 7, 3},
      {"frame hold 4", [](CRTParameters& l) { l.frameHold = 4.0f; }, 7, 3},
      {"camera lag", [](CRTParameters& l) { l.footageLag = 0.2f; }, 7, 7},
      {"camera lag, nothing held", [](CRTParameters& l) { l.footageLag = 0.2f; }, 0, 0},
  };
  for (const auto& c : cases) {
    CRTParameters look = quietLook();
    c.set(look);
    PlanCall call;
    call.history = c.held;
    EXPECT_EQ(call.plan(look).historyCount, c.count) << c.name;
  }
}

// The sum is compared exactly, not within a tolerance, so a still picture keeps its level however
// few frames are held. The fourth channel carries no weight and sums to 0.
TEST(HistoryPlan, PersistenceWeightsSumToExactlyOne) {
  for (float p : {0.05f, 0.2f, 0.5f, 0.75f, 0.9f, 0.95f}) {
    for (std::uint64_t held = 0; held <= 7; ++held) {
      CRTParameters look = quietLook();
      look.persistence = p;
      PlanCall call;
      call.history = held;
      const FramePlan plan = call.plan(look);
      // The stage stays on even with no past frame held; the current frame then carries the full
      // weight of 1.
      ASSERT_TRUE(plan.persistOn);
      const u32 frames = plan.persist.frames;
      EXPECT_EQ(frames, plan.historyCount + 1);
      for (int channel = 0; channel < 4; ++channel) {
        float sum = 0.0f;
        // Float sums depend on the order of addition, so adding from the newest frame on is part
        // of what makes the exact comparison hold.
        for (u32 k = 0; k < frames; ++k) sum += plan.persist.weights[4 * k + channel];
        EXPECT_EQ(sum, channel == 3 ? 0.0f : 1.0f) << p << " " << held << " " << channel;
      }
      // With two frames, index 1 is already the last one and holds the remainder, so the formulas
      // need at least three. Red decays with p squared and green with p: at p = 0.5 the first
      // weights are 0.75 and 0.5, and the second green weight is 0.25.
      if (frames > 2) {  // the last frame takes the remainder
        EXPECT_FLOAT_EQ(plan.persist.weights[0], 1.0f - p * p);
        EXPECT_FLOAT_EQ(plan.persist.weights[1], 1.0f - p);
        EXPECT_FLOAT_EQ(plan.persist.weights[5], (1.0f - p) * p);
      }
    }
  }
}

TEST(LoopPlan, TripsAndShift) {
  CRTParameters look = quietLook();
  look.loopAmount = 0.8f;
  look.loopTrips = 4.6f;
  look.loopShift = 1.0f;
  const FramePlan plan = planOf(look);
  ASSERT_TRUE(plan.loopOn);
  // 4.6 trips round to 5, and the current frame serves one of them, which leaves 4 past frames.
  EXPECT_EQ(plan.loopTrips, 5u);
  EXPECT_EQ(plan.historyCount, 4u);
  EXPECT_FLOAT_EQ(plan.loop.shiftSamples, static_cast<float>(plan.gridWidth / 52.66));
  EXPECT_FLOAT_EQ(plan.loop.invGamma, 1.0f / 2.5f);
}

// The rows fit 2 + 5 × size levels, rounded up, with the last level scaled by the fraction. Size
// 0.5 gives 4.5, so five levels with the fifth at half strength; size 0.2 gives exactly 3, all at
// full strength.
TEST(PreGlowPlan, LevelsAndWeights) {
  const struct {
    float size;
    u32 levels;
    double lastScale;  // of the last level, before normalising
  } cases[] = {{0.0f, 2, 1.0}, {0.2f, 3, 1.0}, {0.5f, 5, 0.5}, {1.0f, 7, 1.0}};
  for (const auto& c : cases) {
    CRTParameters look = quietLook();
    look.preGlow = 1.0f;
    look.preGlowSize = c.size;
    look.preGlowFalloff = 0.5f;
    const FramePlan plan = planOf(look);
    ASSERT_TRUE(plan.preGlowOn);
    ASSERT_EQ(plan.preGlowLevels, c.levels) << c.size;
    // Each level weighs s times the one before it, here s = 0.65. For two levels the raw weights 1
    // and 0.65 are divided by 1.65, giving about 0.606 and 0.394.
    const double s = 0.35 + 0.6 * 0.5;
    double total = 0.0;
    for (u32 i = 0; i < c.levels; ++i)
      total += std::pow(s, i) * (i + 1 == c.levels ? c.lastScale : 1.0);
    for (u32 i = 0; i < c.levels; ++i) {
      const double w = std::pow(s, i) * (i + 1 == c.levels ? c.lastScale : 1.0) / total;
      EXPECT_NEAR(plan.preGlowWeights[i], w, 1e-6) << c.size << " level " << i;
    }
    // Unused slots must be zero, so stale weights cannot reach a pass.
    for (u32 i = c.levels; i < 8; ++i) EXPECT_EQ(plan.preGlowWeights[i], 0.0f);
  }
}

TEST(PreGlowPlan, PassRecords) {
  CRTParameters look = quietLook();
  look.preGlow = 0.5f;
  look.preGlowSize = 0.5f;  // five levels
  const FramePlan plan = planOf(look);
  EXPECT_EQ(preGlowDownUniforms(plan, 0).first, 1u);
  EXPECT_EQ(preGlowDownUniforms(plan, 3).first, 0u);
  EXPECT_EQ(preGlowUpUniforms(plan, 2).weight, plan.preGlowWeights[2]);
  // With five levels, pass 2 takes in a sum that is already weighted, so its wider input keeps
  // scale 1. Pass 3 takes in level 4, the widest, whose own weight has to be applied there.
  EXPECT_EQ(preGlowUpUniforms(plan, 2).widerScale, 1.0f);
  EXPECT_EQ(preGlowUpUniforms(plan, 3).widerScale, plan.preGlowWeights[4]);
  EXPECT_FLOAT_EQ(plan.preGlow.knee, 0.05f + 0.25f * 0.6f);

  // Level 0 is already half the picture size, not a full-size copy.
  const auto size = preGlowLevelSize(1080, 1920, 1080, 0);
  EXPECT_EQ(size.first, 960u);
  EXPECT_EQ(size.second, 540u);
  // Halving 4 pixels this often would reach zero, so each side is held at 1 or more.
  const auto tiny = preGlowLevelSize(4, 4, 4, 5);
  EXPECT_EQ(tiny.first, 1u);
  EXPECT_EQ(tiny.second, 1u);
}

TEST(SortPlan, RecordFollowsPositionAndDirection) {
  CRTParameters look = quietLook();
  look.pixelSort = 0.5f;
  look.sortLevel = 0.5f;
  look.sortSpan = 0.5f;
  look.sortDirection = 2;  // Down
  look.sortBlur = 0.5f;
  FramePlan plan = planOf(look);
  ASSERT_TRUE(plan.sortOn);
  // At strength 0.5 the band of sorted levels is centred on sortLevel. At full strength below it
  // runs from -1 to 2, so every level from 0 to 1 falls inside.
  EXPECT_NEAR(plan.sort.lo, 0.2f, 1e-6);
  EXPECT_NEAR(plan.sort.hi, 0.8f, 1e-6);
  EXPECT_EQ(plan.sort.gridWidth, plan.gridWidth);
  EXPECT_FLOAT_EQ(plan.sort.maxSpan, 120.0f);  // half of 240 lines
  EXPECT_EQ(plan.sort.testRadius, 2u);         // round(0.5 × 240 × 0.02)
  EXPECT_FLOAT_EQ(plan.sortAspect, 4.0f / 3.0f);

  look.pixelSort = 1.0f;
  look.sortPosition = 1;  // Input: the source's own size
  look.sortDirection = 0;
  plan = planOf(look);
  EXPECT_EQ(plan.sort.lo, -1.0f);
  EXPECT_EQ(plan.sort.hi, 2.0f);
  EXPECT_EQ(plan.sort.gridWidth, 640u);
  EXPECT_EQ(plan.sort.lines, 480u);
  // Direction 0 runs along rows, so half the span is measured on the 640 columns rather than the
  // lines.
  EXPECT_FLOAT_EQ(plan.sort.maxSpan, 320.0f);
}

// planSort rescales a record made for one grid to the real picture size. Along the run the grid
// grows from 1024 to 4096, a factor of 4, so the span goes from 100 to 400 and the test radius
// from 3 to 12.
TEST(SortPlan, WideRunsNeedScratch) {
  SortUniforms sort{};
  sort.gridWidth = 1024;
  sort.lines = 512;
  sort.direction = 0;  // Right: runs along rows
  sort.maxSpan = 100.0f;
  sort.testRadius = 3;
  const SortPlan wide = planSort(sort, 4096, 10);
  EXPECT_EQ(wide.runLength, 4096u);
  EXPECT_EQ(wide.runCount, 10u);
  EXPECT_EQ(wide.scratchBytes, 10u * 4096u * 4u);
  EXPECT_FLOAT_EQ(wide.uniforms.maxSpan, 400.0f);
  EXPECT_EQ(wide.uniforms.testRadius, 12u);
  EXPECT_EQ(wide.uniforms.gridWidth, 4096u);
  // A run of 2048 still needs no scratch memory; the runs of 3000 and 4096 do.
  EXPECT_EQ(planSort(sort, 2048, 10).scratchBytes, 0u);

  sort.direction = 3;  // Up: runs along columns, padded to a power of two
  const SortPlan tall = planSort(sort, 8, 3000);
  EXPECT_EQ(tall.runLength, 3000u);
  EXPECT_EQ(tall.runCount, 8u);
  // Only the scratch space is padded: 3000 rises to 4096 entries of 4 bytes for each of the 8
  // columns, while runLength stays 3000.
  EXPECT_EQ(tall.scratchBytes, 8u * 4096u * 4u);
}

TEST(SortPlan, SortedSize) {
  FramePlan plan;
  auto size = sortedSize(plan, 1920, 1080);
  EXPECT_EQ(size.first, 1920u);
  EXPECT_EQ(size.second, 1080u);
  // A pixel size of 4 gives 270 rows for 1080, and the width follows from the aspect: 270 × 16 / 9
  // = 480.
  plan.sortPixelSize = 4.0f;
  plan.sortAspect = 16.0f / 9.0f;
  size = sortedSize(plan, 1920, 1080);
  EXPECT_EQ(size.first, 480u);
  EXPECT_EQ(size.second, 270u);
  // The 50 rows are not divided by 4, so the pixel size does not count pixels of the picture
  // passed in.
  size = sortedSize(plan, 100, 50);  // never larger than the picture
  EXPECT_EQ(size.first, 100u);
  EXPECT_EQ(size.second, 50u);
}

TEST(FrameStorePlan, BitDepthAndBitRot) {
  CRTParameters look = quietLook();
  EXPECT_FALSE(planOf(look).frameStoreOn);  // 8 bits, no rot
  look.adcBits = 4.0f;
  FramePlan plan = planOf(look);
  ASSERT_TRUE(plan.frameStoreOn);
  // Four bits give 2^4 = 16 levels. Without bit rot the three masks stay empty.
  EXPECT_EQ(plan.frameStore.levels, 16.0f);
  EXPECT_EQ(plan.frameStore.stuckHigh | plan.frameStore.stuckLow | plan.frameStore.flip, 0u);

  look.adcBits = 8.0f;
  look.bitRot = 1.0f;  // four draws over bits 2 … 7
  PlanCall call;
  std::set<u32> patterns;
  // At 30 frames per second, 0, 30 and 89 fall within the first 3 seconds and must share one
  // pattern; 90, 180 and 270 each begin a later stretch of 3 seconds.
  for (std::int64_t frame : {0, 30, 89, 90, 180, 270}) {
    call.clock = {frame, 30.0};
    plan = call.plan(look);
    const FrameStoreUniforms& fs = plan.frameStore;
    const u32 all = fs.stuckHigh | fs.stuckLow | fs.flip;
    EXPECT_NE(all, 0u);
    // 0xFC covers bits 2 to 7, so the two lowest bits and anything above the eighth must stay
    // clear.
    EXPECT_EQ(all & ~0xFCu, 0u) << frame;
    if (frame < 90) {
      EXPECT_EQ(all, patterns.empty() ? all : *patterns.begin()) << "changes within 3 s";
    }
    patterns.insert(all);
  }
  // Separate draws may repeat, so the test asks only that the pattern changes at least once.
  EXPECT_GT(patterns.size(), 1u);
}

// The index is the frame modulo the rounded hold, limited to the frames held. Frame 6 with hold 4
// gives 2; frame -1 gives 3, where the % operator would give -1; frame 7 would give 3 but only one
// frame is held, so it gives 1.
TEST(FrameStorePlan, FrameHoldIndex) {
  const struct {
    std::int64_t frame;
    std::uint64_t held;
    float hold;
    u32 index;
  } cases[] = {
      {6, 7, 4.0f, 2}, {-1, 7, 4.0f, 3}, {7, 1, 4.0f, 1}, {5, 7, 1.0f, 0}, {9, 7, 1.4f, 0}};
  for (const auto& c : cases) {
    CRTParameters look = quietLook();
    look.frameHold = c.hold;
    PlanCall call;
    call.clock = {c.frame, 30.0};
    call.history = c.held;
    EXPECT_EQ(call.plan(look).frameHoldIndex, c.index) << c.frame << " " << c.hold;
  }
}

TEST(PictureStages, SwitchesAndRecords) {
  CRTParameters look = quietLook();
  look.pixelate = 0.5f;
  look.pixelateMask = 3;
  look.distort = 0.5f;
  look.distortShape = 2;
  const FramePlan plan = planOf(look);
  EXPECT_TRUE(plan.pixelateOn);
  EXPECT_EQ(plan.pixelate.mask, 3u);
  // At strength 0.5 the cell height is 2^3.5 × 0.001, about 0.0113.
  EXPECT_FLOAT_EQ(plan.pixelate.cellHeight, static_cast<float>(std::exp2(3.5) * 0.001));
  EXPECT_TRUE(plan.distortOn);
  EXPECT_FLOAT_EQ(plan.distort.amount, 0.003f);
  EXPECT_EQ(plan.distort.shape, 2u);
}

}  // namespace
}  // namespace orvelune::gpu
