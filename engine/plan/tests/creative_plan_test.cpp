/*
 * Checks how a look's creative settings turn into the switches and uniform records of a frame
 * plan, without drawing anything. A typical test starts from the quiet look, changes the few
 * parameters it is about, plans a frame and compares single fields. Because the quiet look leaves
 * the footage and capture stages off, a switch found on there comes from the parameters the test
 * set. Tests that depend on source size, output size or history fill in a plan call first; the
 * others plan with its defaults.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "orvelune/plan/frame_plan.h"
#include "plan_fixture.h"
#include "planning.h"

namespace orvelune::gpu {
namespace {

using testing::PlanCall;
using testing::planOf;
using testing::quietLook;

// Varies only the source size; the output and everything else keep the plan call's defaults, so a
// changed footage size comes from the source or the look.
FramePlan planFootage(const CRTParameters& look, u32 width, u32 height) {
  PlanCall call;
  call.sourceWidth = width;
  call.sourceHeight = height;
  return call.plan(look);
}

TEST(FootagePlan, OriginalFootageIsUntouched) {
  const FramePlan plan = planFootage(quietLook(), 3840, 2160);
  EXPECT_FALSE(plan.footageOn);
  EXPECT_FALSE(plan.captureOn);
}

TEST(FootagePlan, ResolutionCeiling) {
  CRTParameters look = quietLook();
  look.footageResolution = 2160.0f;  // the top of the range limits nothing
  // The source has 2880 lines, more than 2160, and the stage still stays off: the top value means
  // no limit instead of being compared with the source.
  EXPECT_FALSE(planFootage(look, 5120, 2880).footageOn);
  look.footageResolution = 720.0f;
  const FramePlan plan = planFootage(look, 1920, 1080);
  ASSERT_TRUE(plan.footageOn);
  EXPECT_EQ(plan.footage.lowHeight, 720u);
  // The width follows the source shape: 1920 × 720 / 1080 = 1280.
  EXPECT_EQ(plan.footage.lowWidth, 1280u);
  EXPECT_FALSE(plan.footagePixelateOn);
  look.footagePixelate = true;
  EXPECT_TRUE(planFootage(look, 1920, 1080).footagePixelateOn);
}

// Each row gives the size a camera reduces the footage to. Some follow the 16:9 source, such as
// 144 × 16/9 = 256 for the toy camera, while DV keeps 720 × 480 whatever the shape. Choosing a
// tape replaces the VHS camcorder's own size, and an unknown camera number falls back to a real
// row instead of turning the stage off.
TEST(FootagePlan, CameraRows) {
  const struct {
    const char* name;
    int camera;
    int tape;
    u32 lowWidth, lowHeight, chromaRows;
    float levels;
  } cases[] = {
      {"Pro HD on UHD", 1, 0, 1920, 1080, 2, 0.0f},
      {"DV camcorder", 4, 0, 720, 480, 1, 256.0f},
      {"VHS camcorder", 5, 0, 293, 300, 2, 0.0f},  // 0.55 × 300 × 16/9
      {"VHS camcorder onto tape", 5, 1, 640, 480, 2, 0.0f},
      {"toy camera", 8, 0, 256, 144, 2, 0.0f},
      {"out of range", 42, 0, 725, 480, 2, 0.0f},  // pickup tube
  };
  for (const auto& c : cases) {
    CRTParameters look = quietLook();
    look.footageCamera = c.camera;
    look.tapeFormat = c.tape;
    // Camera 1 keeps 1080 lines, so it gets a 2160-line source to have something to reduce.
    // Multiplying before dividing keeps the integer width exact: 2160 × 16 / 9 = 3840.
    const u32 height = c.camera == 1 ? 2160 : 1080;
    const FramePlan plan = planFootage(look, height * 16 / 9, height);
    ASSERT_TRUE(plan.footageOn) << c.name;
    EXPECT_EQ(plan.footage.lowWidth, c.lowWidth) << c.name;
    EXPECT_EQ(plan.footage.lowHeight, c.lowHeight) << c.name;
    EXPECT_EQ(plan.footage.chromaRows, c.chromaRows) << c.name;
    EXPECT_EQ(plan.footage.levels, c.levels) << c.name;
  }
}

// Width and height are raised to 16 separately, so a 12 × 10 source becomes 16 × 16 and loses its
// shape.
TEST(FootagePlan, LowSizeNeverBelowSixteen) {
  CRTParameters look = quietLook();
  look.footageCamera = 8;  // toy camera, 144 lines
  FramePlan plan = planFootage(look, 12, 10);
  EXPECT_EQ(plan.footage.lowWidth, 16u);
  EXPECT_EQ(plan.footage.lowHeight, 16u);
  look.footageCamera = 4;  // DV's own width rule keeps the floor too
  plan = planFootage(look, 8, 8);
  EXPECT_EQ(plan.footage.lowWidth, 16u);
  EXPECT_EQ(plan.footage.lowHeight, 16u);
}

// Lag and gain are enough to start the capture stage, and capture brings the footage stage with it
// even though no camera is chosen here. Both stages must agree on the low height.
TEST(FootagePlan, CaptureStages) {
  CRTParameters look = quietLook();
  look.footageLag = 0.4f;
  look.footageGain = 1.0f;
  PlanCall call;
  call.history = 12;
  const FramePlan plan = call.plan(look);
  EXPECT_TRUE(plan.captureOn);
  EXPECT_TRUE(plan.footageOn);
  EXPECT_EQ(plan.footage.captureEnabled, 1u);
  // Twelve past frames are on offer, but the plan takes just the seven it needs for this lag.
  EXPECT_EQ(plan.capture.historyCount, 7u);
  EXPECT_FLOAT_EQ(plan.capture.gain, 2.0f);
  EXPECT_FLOAT_EQ(plan.capture.grain, 0.1f);
  EXPECT_EQ(plan.capture.lowHeight, plan.footage.lowHeight);
}

TEST(FeedbackPlan, SwitchesAndKeyRange) {
  CRTParameters look = quietLook();
  look.feedback = 0.5f;
  look.feedbackMode = 1;
  look.feedbackPath = 1;
  look.feedbackKeyMode = 1;
  // The key limits are given the wrong way round on purpose; the plan must swap them to 0.3 and
  // 0.8 so that low never exceeds high.
  look.feedbackKeyLow = 0.8f;
  look.feedbackKeyHigh = 0.3f;
  look.feedbackDepth = 3.6f;
  look.feedbackResetAt = 12.0f;
  FramePlan plan = planOf(look);
  EXPECT_TRUE(plan.feedbackOn);
  EXPECT_TRUE(plan.feedbackContinuous);
  EXPECT_TRUE(plan.feedbackPathSignal);
  EXPECT_FALSE(plan.feedbackKeyed);  // Camera style, Original blend
  // A depth of 3.6 becomes 4 and is not cut down to 3.
  EXPECT_EQ(plan.feedbackDepth, 4u);
  EXPECT_EQ(plan.feedbackResetAt, 12.0f);
  EXPECT_FLOAT_EQ(plan.feedback.keyLow, 0.3f);
  EXPECT_FLOAT_EQ(plan.feedback.keyHigh, 0.8f);
  EXPECT_EQ(plan.feedback.signalInput, 1u);
  EXPECT_FLOAT_EQ(plan.feedback.step, 1.0f);

  look.feedbackBlendMode = 5;  // Over
  EXPECT_TRUE(planOf(look).feedbackKeyed);
  // feedbackPath is still 1 here, so the signal path needs the continuous mode as well as its own
  // setting.
  look.feedbackMode = 0;
  plan = planOf(look);
  EXPECT_FALSE(plan.feedbackContinuous);
  EXPECT_FALSE(plan.feedbackPathSignal);
}

TEST(GradientPlan, StopsSortedByPosition) {
  CRTParameters look = quietLook();
  look.colorizer = 5;               // Custom Gradient
  look.colorizerGradientCount = 1;  // three colours
  // The stops sit at 0.8, 0.2 and 0.5, so sorting must give the order second, third, first. The
  // hue of 90 degrees has to travel with its position to the last place, where it reads 90 / 360 =
  // 0.25.
  look.colorizerGradient1Position = 0.8f;
  look.colorizerGradient1Hue = 90.0f;
  look.colorizerGradient2Position = 0.2f;
  look.colorizerGradient3Position = 0.5f;
  const FramePlan plan = planOf(look);
  ASSERT_TRUE(plan.colorizeOn);
  const GradientUniforms& g = plan.colorize.gradient;
  EXPECT_EQ(g.count, 3u);
  EXPECT_FLOAT_EQ(g.stops[0].position, 0.2f);
  EXPECT_FLOAT_EQ(g.stops[1].position, 0.5f);
  EXPECT_FLOAT_EQ(g.stops[2].position, 0.8f);
  EXPECT_FLOAT_EQ(g.stops[2].hue, 0.25f);
  // The fourth slot lies past the count of three and stays zero, so a leftover position from the
  // look cannot reach the record.
  EXPECT_EQ(g.stops[3].position, 0.0f);

  // Equal positions keep their order.
  GradientUniforms stable{};
  CRTParameters same = quietLook();
  same.synthGradientCount = 2;
  for (ParamId id : {ParamId::synthGradient1Position, ParamId::synthGradient2Position,
                     ParamId::synthGradient3Position, ParamId::synthGradient4Position}) {
    setValue(same, id, 0.5);
  }
  // With all four positions at 0.5, only the hues tell the stops apart. Hue 10 on the first and
  // hue 40 on the last show whether sorting has moved the ends.
  same.synthGradient1Hue = 10.0f;
  same.synthGradient4Hue = 40.0f;
  const planning::GradientStopIds stops[4] = {
      {ParamId::synthGradient1Hue, ParamId::synthGradient1Saturation, ParamId::synthGradient1Value,
       ParamId::synthGradient1Position},
      {ParamId::synthGradient2Hue, ParamId::synthGradient2Saturation, ParamId::synthGradient2Value,
       ParamId::synthGradient2Position},
      {ParamId::synthGradient3Hue, ParamId::synthGradient3Saturation, ParamId::synthGradient3Value,
       ParamId::synthGradient3Position},
      {ParamId::synthGradient4Hue, ParamId::synthGradient4Saturation, ParamId::synthGradient4Value,
       ParamId::synthGradient4Position}};
  // Called directly, so no stage has to be switched on to fill the gradient. The order of the rows
  // in the table is the order that ties must keep.
  planning::configureGradient(stable, same, ParamId::synthGradientCount,
                              ParamId::synthGradientSpace, stops);
  EXPECT_EQ(stable.count, 4u);
  EXPECT_FLOAT_EQ(stable.stops[0].hue, 10.0f / 360.0f);
  EXPECT_FLOAT_EQ(stable.stops[3].hue, 40.0f / 360.0f);
}

TEST(ColorizePlan, ModesPickTheirColours) {
  const struct {
    int mode;
    bool invert;
    float saturation, mix;
  } cases[] = {{0, true, 1.0f, 0.0f},
               {1, false, 1.0f, 0.7f},
               {3, false, 0.9f, 0.7f},
               {4, false, 0.85f, 0.7f}};
  for (const auto& c : cases) {
    CRTParameters look = quietLook();
    // Mode 0 has no colouring of its own, yet invert alone keeps the stage running. Its mix must
    // then be 0 despite the 0.7 set below, or the inverted picture would be tinted.
    look.colorizer = c.mode;
    look.invert = c.invert;
    look.colorizerMix = 0.7f;
    const FramePlan plan = planOf(look);
    ASSERT_TRUE(plan.colorizeOn) << c.mode;
    EXPECT_FLOAT_EQ(plan.colorize.saturation, c.saturation) << c.mode;
    EXPECT_FLOAT_EQ(plan.colorize.mix, c.mix) << c.mode;
  }
}

TEST(FmPlan, DeviationAndPoles) {
  CRTParameters look = quietLook();
  look.fmMod = 0.5f;
  look.fmOmega = 0.0f;
  look.fmLowpass2 = true;
  FramePlan plan = planOf(look);
  ASSERT_TRUE(plan.fmOn);
  EXPECT_EQ(plan.fm.deviation, 0.0f);
  // A deviation of zero has no finite inverse, so the plan holds it at 100000 and the shader never
  // receives infinity.
  EXPECT_FLOAT_EQ(plan.fm.inverseDeviation, 100000.0f);
  EXPECT_EQ(plan.fm.lowpassFixed, 2u);
  // The pole is defined for 720 samples and rescaled to the real grid, which keeps the filter's
  // reach across the picture the same. At 720 samples it is 1 − 0.85 = 0.15.
  const double x = 720.0 / plan.gridWidth;
  EXPECT_NEAR(plan.fm.demodPole, 1.0 - std::pow(0.85, x), 1e-6);
  // The half width grows with the grid but stops shrinking at 0.75 samples, which is reached at
  // 800: a grid of 700 would give 0.656.
  EXPECT_NEAR(plan.fm.lineHalfWidth, std::max(0.6 * plan.gridWidth / 640.0, 0.75), 1e-6);

  look.fmOrientation = 1;  // vertical: spans the lines
  look.fmOmega = 1.0f;
  plan = planOf(look);
  // Running down the picture, the length is 240 lines times the 4/3 aspect, or 320. Full omega
  // puts 120 cycles on it, about 2.356 radians per step.
  EXPECT_NEAR(plan.fm.carrier, 120.0 * 2.0 * M_PI / (4.0 / 3.0 * 240.0), 1e-4);
  EXPECT_NEAR(plan.fm.fixedPole, 1.0 - std::exp2(-3.0), 1e-6);
}

TEST(CreativePlan, SynthRegionMarksPrintAndSplat) {
  CRTParameters look = quietLook();
  look.keyMode = 2;
  look.synthPalette = 1;
  look.regionStyle = 1;
  look.regionInk = 3;
  look.printStyle = 1;
  look.deflection = 1;
  look.wobble = 0.1f;
  PlanCall call;
  // The larger output makes sizes in pixels differ from sizes in grid lines: seven lines of 240
  // become 7 × 1080 / 240 = 31.5 pixels.
  call.output(1920, 1080);
  const FramePlan plan = call.plan(look);
  EXPECT_TRUE(plan.synthOn);
  EXPECT_EQ(plan.synth.gradient.count, 2u);
  EXPECT_TRUE(plan.regionMarksOn);
  EXPECT_FLOAT_EQ(plan.regionMarks.red, 1.0f);
  EXPECT_FLOAT_EQ(plan.regionMarks.green, 0.2f);
  // Labels never shrink below seven grid lines.
  EXPECT_FLOAT_EQ(plan.regionMarks.labelSize, 7.0f * 1080.0f / 240.0f);
  EXPECT_TRUE(plan.printOn);
  EXPECT_FLOAT_EQ(plan.print.size, 12.0f);
  EXPECT_EQ(plan.print.regionWidth, 1920u);
  EXPECT_TRUE(plan.deflectionOn);
  // Splat and raster must share one wobble phase, or the two ways of drawing the lines would sway
  // differently.
  EXPECT_EQ(plan.splat.wobblePhaseY, plan.raster.wobblePhaseY);
  EXPECT_FLOAT_EQ(plan.splat.linePitch, 1.0f / 240.0f);

  // The palette and both styles stay set; the key mode and the zero mixes alone must switch these
  // stages off.
  look.keyMode = 0;
  look.regionMix = 0.0f;
  look.printMix = 0.0f;
  const FramePlan off = call.plan(look);
  EXPECT_FALSE(off.synthOn);
  EXPECT_FALSE(off.regionMarksOn);
  EXPECT_FALSE(off.printOn);
}

}  // namespace
}  // namespace orvelune::gpu
