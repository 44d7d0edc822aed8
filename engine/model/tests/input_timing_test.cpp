/*
 * Checks which source time is shown for an output time when a look holds frames, either by 3:2
 * pulldown or by posterizing to a lower input rate. inputFrameTime gives the time, holdsInput
 * tells whether the look changes it, and previousInputFrameTime steps back for effects that need
 * earlier frames. The null last argument means that no audio track is supplied. Expected values
 * are mostly written as output frame numbers, since results land on the output grid.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "allocation_counter.h"
#include "orvelune/input_timing.h"
#include "orvelune/modulation.h"

namespace orvelune {
namespace {

CRTParameters pulldown(int scanMode) {
  CRTParameters look;
  look.pulldown = 1;
  look.scanMode = scanMode;
  return look;
}

CRTParameters posterized(float inputFps) {
  CRTParameters look;
  look.posterizeTime = true;
  look.inputFrameRate = inputFps;
  return look;
}

// Source times of output frames 0 … count−1, in units of 1/fps.
std::vector<double> shownFrames(const CRTParameters& look, double fps, int count) {
  std::vector<double> frames;
  for (int n = 0; n < count; ++n) {
    // Dividing by fps and multiplying again leaves tiny errors; rounding to six decimals lets
    // whole vectors be compared exactly.
    frames.push_back(std::round(inputFrameTime(n / fps, fps, look, nullptr) * fps * 1e6) / 1e6);
  }
  return frames;
}

TEST(InputFrameTime, UnusableTimesAndRatesPassThrough) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const CRTParameters look = pulldown(1);
  struct Case {
    double t, fps;
  } cases[] = {{0.5, 0},
               {0.5, -30},
               {0.5, std::numeric_limits<double>::denorm_min()},
               {0.5, inf},
               {0.5, nan},
               {inf, 60},
               {-inf, 60}};
  for (const Case& c : cases) EXPECT_EQ(inputFrameTime(c.t, c.fps, look, nullptr), c.t) << c.fps;
  // NaN never equals itself, so it cannot join the table above.
  EXPECT_TRUE(std::isnan(inputFrameTime(nan, 60, look, nullptr)));
}

TEST(InputFrameTime, ThreeTwoCadence) {
  // Film frames last 60/24 = 2.5 fields, so they start at 0, 2.5, 5, 7.5 and 10. The half fields
  // appear as 3 and 8, and the frames are held for two and three fields in turn.
  const std::vector<double> fields = {0, 0, 3, 3, 3, 5, 5, 8, 8, 8, 10};
  EXPECT_EQ(shownFrames(pulldown(1), 60, 11), fields);
  EXPECT_EQ(shownFrames(pulldown(2), 60, 11), fields);
  // Five output frames carry four film frames: 1 is skipped, 4 is shown twice, and the pattern
  // starts again at 5.
  EXPECT_EQ(shownFrames(pulldown(1), 30, 6), (std::vector<double>{0, 2, 3, 4, 4, 5}));

  // At 59.94 the cadence counts in that rate's own fields.
  EXPECT_DOUBLE_EQ(inputFrameTime(2 / 59.94, 59.94, pulldown(1), nullptr), 3 / 59.94);
}

TEST(InputFrameTime, CadenceNeedsTheRightScanAndAnActiveLook) {
  struct Case {
    const char* name;
    CRTParameters look;
    double fps;
  } cases[] = {
      {"progressive at 60", pulldown(0), 60},
      {"interlace 60Hz at 30", pulldown(2), 30},
      {"pulldown off", [] {
         CRTParameters l = pulldown(1);
         l.pulldown = 0;
         return l;
       }(), 60},
      {"look off", [] {
         CRTParameters l = pulldown(1);
         l.enabled = false;
         return l;
       }(), 60},
      {"no mix", [] {
         CRTParameters l = pulldown(1);
         l.intensity = 0;
         return l;
       }(), 60},
      {"25 fps", pulldown(1), 25},
  };
  for (const Case& c : cases) {
    // Output frame 2 would read source frame 3 if the cadence were running at 60 or 30, so an
    // unchanged time proves that it is off.
    const double t = 2 / c.fps;
    EXPECT_EQ(inputFrameTime(t, c.fps, c.look, nullptr), t) << c.name;
    EXPECT_FALSE(holdsInput(c.look, t, c.fps, nullptr)) << c.name;
  }
  EXPECT_TRUE(holdsInput(pulldown(1), std::nan(""), 60, nullptr));
}

TEST(InputFrameTime, PosterizeTimeSnapsToInputFramesOnTheOutputGrid) {
  // One input frame lasts 30/12 = 2.5 output frames. Outputs 0 to 2 show input 0; outputs 3 and 4
  // show input 1, whose start at 2.5 snaps down to 2.
  EXPECT_EQ(shownFrames(posterized(12), 30, 5), (std::vector<double>{0, 0, 0, 2, 2}));
  EXPECT_TRUE(holdsInput(posterized(12), 0.1, 30, nullptr));

  EXPECT_EQ(shownFrames(posterized(60), 30, 5), (std::vector<double>{0, 1, 2, 3, 4}));
  EXPECT_FALSE(holdsInput(posterized(60), 0.1, 30, nullptr));

  // The unary plus turns each lambda into a function pointer, giving the list one element type.
  for (auto off : {+[](CRTParameters& l) { l.enabled = false; },
                   +[](CRTParameters& l) { l.intensity = 0; }}) {
    CRTParameters look = posterized(12);
    off(look);
    EXPECT_EQ(inputFrameTime(0.1, 30, look, nullptr), 0.1);
    EXPECT_FALSE(holdsInput(look, 0.1, 30, nullptr));
  }
}

TEST(InputFrameTime, PosterizeFollowsAModulatedInputRate) {
  CRTParameters look = posterized(12);
  const auto list = modulationDestinations();
  int target = 0;
  for (std::size_t i = 1; i < list.size(); ++i) {
    if (list[i] == ParamId::inputFrameRate) target = static_cast<int>(i);
  }
  look.mod1Target = target;
  look.mod1Shape = 3;  // square: +1 for the first half of each cycle
  look.mod1Rate = 0.5f;
  // The cycle lasts 2 s, so 0.13 s lies in the positive half and the rate becomes 12 + 12 = 24.
  look.mod1Depth = static_cast<float>(12 / 29.5);  // +12 Input FPS
  // At 24 Input FPS, 0.13 s falls on the third input frame, 7.5 output frames in.
  EXPECT_DOUBLE_EQ(inputFrameTime(0.13, 60, look, nullptr), 7 / 60.0);
  look.mod1Depth = 0;
  // Back at 12 Input FPS, 0.13 s falls in input frame 1, which starts 60/12 = 5 output frames in.
  EXPECT_DOUBLE_EQ(inputFrameTime(0.13, 60, look, nullptr), 5 / 60.0);
}

TEST(InputFrameTime, PosterizedModulatedLooksAllocateNothing) {
  CRTParameters look = posterized(12);
  look.lookAmount = 0.7f;
  look.mod1Target = 1;  // drive
  look.mod1Depth = 0.3f;
  CRTParameters global;
  global.mod2Target = 25;  // saturation
  global.mod2Depth = -0.2f;
  setGlobalModulation(look, global);
  inputFrameTime(0.1, 30, look, nullptr);  // builds the neutral look once
  const long before = allocationCount();
  inputFrameTime(0.2, 30, look, nullptr);
  holdsInput(look, 0.2, 30, nullptr);
  previousInputFrameTime(0.2, 2, 30, look, nullptr);
  EXPECT_EQ(allocationCount() - before, 0);
}

TEST(PreviousInputFrameTime, StepsBackOnTheOutputGrid) {
  const CRTParameters plain;
  EXPECT_DOUBLE_EQ(previousInputFrameTime(0.5, 3, 30, plain, nullptr), 0.4);

  // 30 fps interlaced: one frame back is the first field of the current frame.
  const CRTParameters film = pulldown(1);
  // Steps count fields here. Frame 3 covers fields 6 and 7, so one, two and three steps back from
  // field 7 reach 6, 5 and 4. The cadence maps those to 5, 5 and 3, or frames 2.5, 2.5 and 1.5,
  // shown as 3, 3 and 2.
  EXPECT_DOUBLE_EQ(previousInputFrameTime(1 / 30.0, 1, 30, film, nullptr), 2 / 30.0);
  EXPECT_DOUBLE_EQ(previousInputFrameTime(3 / 30.0, 1, 30, film, nullptr), 3 / 30.0);
  EXPECT_DOUBLE_EQ(previousInputFrameTime(3 / 30.0, 2, 30, film, nullptr), 3 / 30.0);
  EXPECT_DOUBLE_EQ(previousInputFrameTime(3 / 30.0, 3, 30, film, nullptr), 2 / 30.0);

  // 60 fields: plain steps back through the cadence.
  EXPECT_DOUBLE_EQ(previousInputFrameTime(4 / 60.0, 2, 60, film, nullptr), 3 / 60.0);
  EXPECT_DOUBLE_EQ(previousInputFrameTime(4 / 60.0, 3, 60, film, nullptr), 0.0);

  // The step comes first and the snap second: frame 4 steps back to 3, which posterizing shows as
  // 2.
  EXPECT_DOUBLE_EQ(previousInputFrameTime(4 / 30.0, 1, 30, posterized(12), nullptr), 2 / 30.0);
}

}  // namespace
}  // namespace orvelune
