/*
 * Checks the tube, glass, cell glow, raster and sensor records of a frame plan against values
 * worked out by hand. Most tests plan a look at frame 0 through planOf. Effects that depend on
 * time go through planAt, which converts seconds to a clock frame, or through a PlanCall whose
 * clock is moved between calls. The cell blur is also called directly, because its radius and tap
 * rules are easier to pin down without a look around them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "orvelune/phosphor.h"
#include "orvelune/plan/frame_plan.h"
#include "plan_fixture.h"
#include "planning.h"

namespace orvelune::gpu {
namespace {

using testing::PlanCall;
using testing::planOf;
using testing::quietLook;

// Runs the clock at 100 frames per second, so times are exact to 0.01 s: 1.06 s becomes frame 106.
// Rounding matters because a product such as 1.06 × 100 may land just below the whole number.
FramePlan planAt(const CRTParameters& look, double seconds) {
  PlanCall call;
  call.clock = {static_cast<std::int64_t>(std::llround(seconds * 100.0)), 100.0};
  return call.plan(look);
}

// A shape close enough to 2 takes the Gaussian path: 1.99995 still counts, 2.0001 does not.
TEST(TubePlan, GaussianSpotThreshold) {
  CRTParameters look = quietLook();
  look.spotShape = 2.0f;
  EXPECT_EQ(planOf(look).tube.gaussianSpot, 1u);
  EXPECT_NEAR(planOf(look).tube.spotNormBase, 2.0 / (2.0 * std::sqrt(M_PI)), 1e-6);
  look.spotShape = 2.0001f;
  EXPECT_EQ(planOf(look).tube.gaussianSpot, 0u);
  look.spotShape = 1.99995f;
  EXPECT_EQ(planOf(look).tube.gaussianSpot, 1u);
}

// Everything follows from output rows per scan line. 1080 rows over 270 lines give 4, so the
// prefilter is 0.25 / 16; 720 rows over 1080 lines give 0.667, under one row per line, and the
// raster counts as dense.
TEST(TubePlan, PixelsPerLine) {
  const struct {
    float lines;
    u32 outH;
    float linePrefilter;
    u32 dense;
  } cases[] = {{270, 1080, 0.25f / 16.0f, 0}, {1080, 720, 0.25f / (0.6667f * 0.6667f), 1}};
  for (const auto& c : cases) {
    CRTParameters look = quietLook();
    look.scanlines = c.lines;
    PlanCall call;
    // Multiplying before dividing keeps the integer 4:3 width exact: 1080 × 4 / 3 = 1440.
    call.output(c.outH * 4 / 3, c.outH);
    const FramePlan plan = call.plan(look);
    EXPECT_NEAR(plan.tube.linePrefilter, c.linePrefilter, 1e-3) << c.lines;
    EXPECT_EQ(plan.tube.denseRaster, c.dense) << c.lines;
    EXPECT_FLOAT_EQ(plan.tube.totalLines, 1.09f * c.lines);
  }
}

TEST(TubePlan, FillZoomsOnlyACurvedScreen) {
  CRTParameters look = quietLook();
  look.screenBorder = 1;  // Fill
  look.screenZoom = 1.3f;
  look.curvature = 0.0f;
  look.cornerRadius = 0.0f;
  // With no curvature and no rounded corners there is nothing to fill, so the user's zoom passes
  // through unchanged.
  EXPECT_FLOAT_EQ(planOf(look).tube.screenZoom, 1.3f);
  look.curvature = 0.2f;
  look.cornerRadius = 0.05f;
  const float zoomed = planOf(look).tube.screenZoom;
  EXPECT_GT(zoomed, 1.3f);
  // The extra zoom multiplies the user's own and stays below a factor of 4.
  EXPECT_LT(zoomed, 1.3f * 4.0f);
  look.screenBorder = 0;
  EXPECT_FLOAT_EQ(planOf(look).tube.screenZoom, 1.3f);
}

TEST(TubePlan, FlatScreenDropsTheGeometry) {
  CRTParameters look = quietLook();
  look.flatScreen = true;
  // Set so that geometryOn would have a reason to be 1; the zero below shows that flatScreen wins
  // over it.
  look.pincushion = 0.05f;
  const FramePlan plan = planOf(look);
  EXPECT_EQ(plan.tube.curvature, 0.0f);
  EXPECT_EQ(plan.tube.overscanScale, 1.0f);
  EXPECT_EQ(plan.raster.geometryOn, 0u);
}

TEST(TubePlan, MatrixIsThePhosphorConversion) {
  CRTParameters look = quietLook();
  look.phosphors = 7;  // P3 Amber
  look.whitePoint = 1;
  const FramePlan plan = planOf(look);
  const auto m = phosphorToRec709(7, 1);
  // The 3 × 3 matrix is stored as rows of four floats, so an element sits at 4 × row + col and the
  // fourth of each row is padding that must be 0.
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      EXPECT_FLOAT_EQ(plan.tube.matrix[4 * row + col], static_cast<float>(m[row][col]));
    }
    EXPECT_EQ(plan.tube.matrix[4 * row + 3], 0.0f);
  }
}

TEST(TubePlan, ExposureFlickerAndFields) {
  CRTParameters look = quietLook();
  look.exposure = 1.0f;
  EXPECT_FLOAT_EQ(planOf(look).tube.exposureGain, 2.0f);
  look.scanMode = 2;  // Interlace 60Hz: each field lights half the lines
  // The two factors multiply: 2 from an exposure of 1, and 2 to make up for the unlit lines.
  EXPECT_FLOAT_EQ(planOf(look).tube.exposureGain, 4.0f);

  look = quietLook();
  look.flicker = 1.0f;
  look.flickerRate = 30.0f;
  PlanCall call;
  call.clock = {0, 60.0};
  const float g0 = call.plan(look).tube.exposureGain;
  // At 60 frames per second a 30 Hz flicker step lasts two frames, so frames 0 and 1 must match
  // exactly.
  call.clock.frame = 1;  // same 30 Hz step
  EXPECT_EQ(call.plan(look).tube.exposureGain, g0);
  for (std::int64_t frame = 0; frame < 40; ++frame) {
    call.clock.frame = frame;
    const float g = call.plan(look).tube.exposureGain;
    // Full flicker may darken to 0 or double the light, but a negative gain must never come out.
    EXPECT_GE(g, 0.0f);
    EXPECT_LE(g, 2.0f);
  }
}

TEST(TubePlan, FieldParity) {
  CRTParameters look = quietLook();
  look.scanMode = 1;
  look.fieldOrder = 1;
  PlanCall call;
  call.clock = {3, 25.0};
  EXPECT_EQ(call.plan(look).tube.fieldParity, 0u);  // odd frame, lower field first
  look.pulldown = 1;
  call.clock = {3, 29.97};
  // Under pulldown at 29.97 the parity no longer alternates from frame to frame; frames 3 and 4
  // both give 0.
  EXPECT_EQ(call.plan(look).tube.fieldParity, 0u);
  call.clock.frame = 4;
  EXPECT_EQ(call.plan(look).tube.fieldParity, 0u);  // held for every frame
  // At 25 frames per second the pulldown setting has no effect, so parity alternates again and
  // frame 4 differs from frame 3.
  call.clock.rate = 25.0;
  EXPECT_EQ(call.plan(look).tube.fieldParity, 1u);
}

TEST(TubePlan, EdgeBlurAndCameraPost) {
  CRTParameters look = quietLook();
  look.edgeBlur = 0.5f;
  FramePlan plan = planOf(look);
  EXPECT_EQ(plan.tube.edgeBlurLevels, 0u);  // black border: nothing to blur
  EXPECT_EQ(plan.tube.edgeBlurRamp, 1.0f);
  EXPECT_EQ(plan.tube.cameraPostOn, 0u);
  look.screenBorder = 3;
  plan = planOf(look);
  EXPECT_FLOAT_EQ(plan.tube.edgeBlur, 36.0f);
  EXPECT_EQ(plan.tube.edgeBlurLevels, 6u);
  EXPECT_EQ(plan.tube.cameraPostOn, 1u);
  look = quietLook();
  look.lensBlur = 12.0f;
  plan = planOf(look);
  // Lens blur is given for a picture 1080 rows high and scaled to the output: 12 × 480 / 1080 =
  // 5.33. Its log2 is about 2.4, which rounds to 2 and gives level 4.
  EXPECT_FLOAT_EQ(plan.tube.lensBlur, 12.0f * 480 / 1080);
  EXPECT_EQ(plan.tube.lensLevel, 4.0f);  // 2^round(log2 5.33)
  EXPECT_EQ(plan.tube.cameraPostOn, 1u);
}

// Starts from a quiet look that does qualify, then breaks the condition in two separate ways: by
// needing raster statistics and by rolling.
TEST(TubePlan, RasterSimpleOnlyForAStillProgressiveRaster) {
  CRTParameters look = quietLook();
  EXPECT_EQ(planOf(look).tube.rasterSimple, 1u);
  look.abl = 0.5f;
  FramePlan plan = planOf(look);
  EXPECT_TRUE(plan.rasterStatsOn);
  EXPECT_EQ(plan.raster.statsOn, 1u);
  EXPECT_EQ(plan.tube.rasterSimple, 0u);
  look = quietLook();
  look.verticalRoll = 0.5f;
  plan = planAt(look, 0.5);
  // Half a picture per second for half a second is a quarter of the 240 lines, or 60.
  EXPECT_FLOAT_EQ(plan.tube.rollLines, 240.0f * 0.25f);
  EXPECT_EQ(plan.tube.rasterSimple, 0u);
}

TEST(GlassPlan, GlassChainAndBloomSizes) {
  CRTParameters look = quietLook();
  look.halation = 0.1f;
  look.bloom = 1.0f;
  look.bloomRadius = 0.12f;
  const FramePlan plan = planOf(look);
  ASSERT_TRUE(plan.glassOn);
  // The glass works on a small grid whose width follows the picture: 256 × 640 / 480 = 341.3,
  // rounded to 341. The bloom grid does the same, 134 × 4 / 3 = 178.7 giving 179.
  EXPECT_EQ(plan.glassHeight, 256u);
  EXPECT_EQ(plan.glassWidth, 341u);
  EXPECT_EQ(plan.glassGlow[2].radius, 16u);
  EXPECT_EQ(plan.glassGlow[4].radius, 64u);
  EXPECT_EQ(plan.glassGlow[5].horizontal, 0u);
  EXPECT_FLOAT_EQ(plan.glassHalo[0].sigmaTexels, 0.04f * 256);
  EXPECT_EQ(plan.glassHalo[1].radius, 41u);
  EXPECT_FLOAT_EQ(plan.tube.diffusionCoreWeight, 0.52f);
  EXPECT_EQ(plan.tube.glowOn, 1u);

  ASSERT_TRUE(plan.bloomOn);
  EXPECT_EQ(plan.bloomHeight, 134u);
  EXPECT_EQ(plan.bloomWidth, 179u);
  // The four weights share out the bloom without adding light. Their first one also goes to the
  // tube record, and the two must agree.
  EXPECT_FLOAT_EQ(plan.bloom.weightA + plan.bloom.weightB + plan.bloom.weightC + plan.bloom.weightD,
                  1.0f);
  EXPECT_FLOAT_EQ(plan.tube.bloomCoreWeight, plan.bloom.weightA);
  EXPECT_EQ(plan.tube.bloomOn, 1u);
  // Blur passes come in pairs, horizontal at even indices and vertical at odd ones.
  for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(plan.bloomGlow[k].horizontal, k % 2 == 0 ? 1u : 0u);

  look.bloomRadius = 0.5f;  // wide bloom: small grid, never under 96 rows
  EXPECT_EQ(planOf(look).bloomHeight, 96u);
  PlanCall small;
  small.output(80, 60);
  // The output height wins over the floor of 96 rows: a picture of 60 rows gets a grid of 60.
  EXPECT_EQ(small.plan(look).bloomHeight, 60u);
}

TEST(CellGlowPlan, CellBlurRadiusAndTaps) {
  const struct {
    double sigma;
    u32 radius, taps;
  } cases[] = {{0.1, 3, 2}, {0.3, 3, 2}, {1.0, 9, 5}, {100.0, 512, 256}};
  for (const auto& c : cases) {
    const CellGlowUniforms u = planning::cellBlur(c.sigma, true);
    EXPECT_EQ(u.radius, c.radius) << c.sigma;
    EXPECT_EQ(u.tapCount, c.taps) << c.sigma;
    EXPECT_EQ(u.horizontal, 1u);
    double total = u.centerWeight;
    for (u32 i = 0; i < u.tapCount; ++i) {
      // Each tap is used on both sides of the centre, so its weight counts twice.
      total += 2.0 * u.taps[i].weight;
      // Tap i stands for texels 2i + 1 and 2i + 2 and must be read somewhere between them, nearer
      // to the heavier one.
      EXPECT_GE(u.taps[i].offset, 2.0f * i + 1.0f);
      EXPECT_LE(u.taps[i].offset, 2.0f * i + 2.0f);
    }
    EXPECT_NEAR(total, 1.0, 1e-5) << c.sigma;
  }
  // Past the radius the pair's second tap counts for nothing.
  const CellGlowUniforms odd = planning::cellBlur(0.3, false);
  // With radius 3 the second tap would pair texels 3 and 4. Texel 4 lies past the radius, so the
  // offset sits exactly on 3.
  EXPECT_EQ(odd.taps[1].offset, 3.0f);
}

TEST(CellGlowPlan, BothAxes) {
  CRTParameters look = quietLook();
  look.cellGlow = 0.5f;
  const FramePlan plan = planOf(look);
  ASSERT_TRUE(plan.cellGlowOn);
  EXPECT_EQ(plan.cellGlowH.horizontal, 1u);
  EXPECT_EQ(plan.cellGlowV.horizontal, 0u);
  // Vertical: 2 pixels per line × 0.22 × 1.03.
  EXPECT_EQ(plan.cellGlowV.radius, static_cast<u32>(std::ceil(9.0 * 2.0 * 0.22f * 1.03f)));
}

// The stain fades in a straight line over 1.2 s while the swing decays exponentially. At 5.5 s the
// stain is 0.6 × (1 - 0.417) = 0.35; at 6.5 s it is gone but the swing still runs; at 8 s both are
// over.
TEST(RasterPlan, Degauss) {
  CRTParameters look = quietLook();
  look.magnetization = 0.6f;
  look.degaussAt = 5.0f;
  const struct {
    double t;
    bool active;
    double stain;
  } cases[] = {
      {2.0, false, 0.6}, {5.5, true, 0.6 * (1.0 - 0.5 / 1.2)}, {6.5, true, 0.0}, {8.0, false, 0.0}};
  for (const auto& c : cases) {
    const RasterUniforms r = planAt(look, c.t).raster;
    EXPECT_NEAR(r.stain, c.stain, 1e-6) << c.t;
    if (c.active) {
      const double dt = c.t - 5.0;
      EXPECT_NEAR(r.degaussAmp, std::exp(-dt / 0.55), 1e-6) << c.t;
      EXPECT_NEAR(r.shakeX, 0.012 * std::exp(-dt / 0.55) * std::sin(69.115 * dt), 1e-6);
    } else {
      // Outside the active time these are exact zeros, not small remainders of the decay.
      EXPECT_EQ(r.degaussAmp, 0.0f) << c.t;
      EXPECT_EQ(r.degaussPhase, 0.0f) << c.t;
      EXPECT_EQ(r.shakeX, 0.0f) << c.t;
    }
    // Either part keeps the magnet code on. At 6.5 s the stain is 0, yet the remaining swing still
    // needs it.
    EXPECT_EQ(r.magnetOn, (r.stain > 0.0f || r.degaussAmp > 0.0f) ? 1u : 0u) << c.t;
  }
}

// The height shrinks first: at 1.06 s it is halved while the width is still full, and the gain
// rises to 1 / sqrt(0.5), about 1.41. By 1.5 s both are at 0.004 and the gain is about 17.2 and
// falling; by 4 s it is 0.
TEST(RasterPlan, PowerOffCollapse) {
  CRTParameters look = quietLook();
  look.powerOffAt = 1.0f;
  const struct {
    double t;
    float h, v, gain;
  } cases[] = {
      {0.5, 1.0f, 1.0f, 1.0f},
      {1.06, 1.0f, 0.5f, static_cast<float>(1.0 / std::sqrt(0.5))},
      {1.5, 0.004f, 0.004f, static_cast<float>(30.0 * std::exp(-0.25 / 0.45))},
      {4.0, 0.004f, 0.004f, 0.0f},
  };
  for (const auto& c : cases) {
    const RasterUniforms r = planAt(look, c.t).raster;
    EXPECT_NEAR(r.collapseH, c.h, 1e-5) << c.t;
    EXPECT_NEAR(r.collapseV, c.v, 1e-5) << c.t;
    EXPECT_NEAR(r.collapseGain, c.gain, 1e-4) << c.t;
  }
}

TEST(RasterPlan, CameraShutter) {
  CRTParameters look = quietLook();
  look.camera = 2;
  look.shutterAngle = 180.0f;
  look.refreshRate = 60.0f;
  look.rollingReadout = 10.0f;
  look.cameraExposure = 1.0f;
  FramePlan plan = planOf(look);  // 30 fps
  // 180 degrees at 30 frames per second is open for 1/60 s, exactly one cycle of a 60 Hz screen.
  // The 10 ms readout is 0.6 of such a cycle.
  EXPECT_FLOAT_EQ(plan.raster.shutterLength, 1.0f);
  EXPECT_FLOAT_EQ(plan.raster.readoutCycles, 0.6f);
  EXPECT_FLOAT_EQ(plan.raster.decayCycles, 0.09f);
  EXPECT_FLOAT_EQ(plan.raster.cameraGain, 2.0f);
  EXPECT_EQ(plan.raster.cameraMode, 2u);
  look.shutterTiming = 1;  // Simple
  look.bandStrength = 0.5f;
  look.bandPosition = 0.25f;
  plan = planOf(look);
  EXPECT_FLOAT_EQ(plan.raster.shutterLength, 0.625f);
  // Simple timing takes the start straight from bandPosition and drops the readout, although
  // rollingReadout is still set.
  EXPECT_FLOAT_EQ(plan.raster.shutterStart, 0.25f);
  EXPECT_EQ(plan.raster.readoutCycles, 0.0f);
  look.camera = 0;
  EXPECT_EQ(planOf(look).raster.cameraGain, 0.0f);
}

TEST(SensorPlan, SitesCoverTheRegion) {
  CRTParameters look = quietLook();
  look.camera = 1;
  look.cameraSharpen = 0.5f;
  look.sensorResolution = 540.0f;
  PlanCall call;
  call.output(1920, 1080);
  // Set after output(), which would otherwise reset it to the whole picture.
  call.region = {100, 50, 200, 100};
  const FramePlan plan = call.plan(look);
  ASSERT_TRUE(plan.sensorOn);
  // 1080 rows over 540 sensor rows make a site 2 pixels wide. The region then covers sites 50 to
  // 149 across, while the plan runs from 49 for 104 sites, up to 152, so there are neighbours on
  // both sides. Down the picture it is 25 to 74, planned as 24 to 77.
  EXPECT_FLOAT_EQ(plan.sensor.cell, 2.0f);
  EXPECT_EQ(plan.sensor.siteX0, 49);
  EXPECT_EQ(plan.sensor.siteY0, 24);
  EXPECT_EQ(plan.sensor.sitesW, 104u);
  EXPECT_EQ(plan.sensor.sitesH, 54u);
  EXPECT_EQ(plan.sensor.viewport, 0u);
  // Sharpening and resolution are still set, so this shows that the camera mode alone can switch
  // the stage off.
  look.camera = 0;
  EXPECT_FALSE(call.plan(look).sensorOn);
}

}  // namespace
}  // namespace orvelune::gpu
