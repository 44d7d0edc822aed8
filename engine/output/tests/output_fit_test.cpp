/*
 * Checks on plain numbers, without a GPU, how a picture is placed in an output. Tables of cases go
 * through the uniforms for drawing, the uniforms for packing and the picture height for a sink.
 * Fit shrinks one axis of the drawn area, fill crops one axis of the picture, and stretch leaves
 * both at 1.
 */
#include "orvelune/output/output_fit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvelune::output {
namespace {

TEST(OutputFit, PresentUniformsPerMode) {
  struct Case {
    const char* name;
    PixelSize picture, target;
    OVLOutputFit fit;
    float scaleX, scaleY, uvOriginX, uvOriginY, uvScaleX, uvScaleY;
    // nearest is 1 where a picture pixel lands on exactly one target pixel: 1000 × 1000 fitted
    // into 2000 × 1000 stays 1000 wide, while 500 × 500 is doubled and expects 0. windowA is 1 in
    // the two fill rows, which both crop.
    std::uint32_t nearest, windowA;
  } cases[] = {
      {"fit wide into taller", {1920, 1080}, {1920, 1200}, OVLOutputFit::fit, 1, 0.9f, 0, 0, 1, 1, 1, 0},
      {"fill wide into taller", {1920, 1080}, {1920, 1200}, OVLOutputFit::fill, 1, 1, 0.05f, 0, 0.9f, 1, 0, 1},
      {"fit square into wide, pixel for pixel", {1000, 1000}, {2000, 1000}, OVLOutputFit::fit, 0.5f, 1, 0, 0, 1, 1, 1, 0},
      {"fit square into wider, scaled", {500, 500}, {2000, 1000}, OVLOutputFit::fit, 0.5f, 1, 0, 0, 1, 1, 0, 0},
      {"fill tall into wide", {1000, 1000}, {2000, 1000}, OVLOutputFit::fill, 1, 1, 0, 0.25f, 1, 0.5f, 0, 1},
      {"stretch", {1920, 1080}, {1920, 1200}, OVLOutputFit::stretch, 1, 1, 0, 0, 1, 1, 0, 0},
      {"unknown mode stretches", {1920, 1080}, {1920, 1200}, OVLOutputFit(7), 1, 1, 0, 0, 1, 1, 0, 0},
      {"same aspect, same size", {640, 360}, {640, 360}, OVLOutputFit::fit, 1, 1, 0, 0, 1, 1, 1, 0},
      {"same aspect, larger target", {640, 360}, {1280, 720}, OVLOutputFit::fit, 1, 1, 0, 0, 1, 1, 0, 0},
      {"stretch at exact size", {64, 48}, {64, 48}, OVLOutputFit::stretch, 1, 1, 0, 0, 1, 1, 1, 0},
      // A height of 0 counts as 1: the aspect becomes the width.
      {"zero picture height", {4, 0}, {8, 4}, OVLOutputFit::fit, 1, 0.5f, 0, 0, 1, 1, 0, 0},
      {"zero target height", {8, 4}, {4, 0}, OVLOutputFit::fit, 0.5f, 1, 0, 0, 1, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PresentUniforms u = presentUniformsFor(c.picture, c.target, c.fit);
    EXPECT_FLOAT_EQ(u.scaleX, c.scaleX);
    EXPECT_FLOAT_EQ(u.scaleY, c.scaleY);
    EXPECT_NEAR(u.uvOriginX, c.uvOriginX, 1e-6);
    EXPECT_NEAR(u.uvOriginY, c.uvOriginY, 1e-6);
    EXPECT_FLOAT_EQ(u.uvScaleX, c.uvScaleX);
    EXPECT_FLOAT_EQ(u.uvScaleY, c.uvScaleY);
    EXPECT_EQ(u.nearest, c.nearest);
    EXPECT_EQ(u.windowA, c.windowA);
    EXPECT_EQ(u.wipe, -1.0f);
    EXPECT_EQ(u.nearestB, 0u);
    EXPECT_EQ(u.windowB, 0u);
    EXPECT_EQ(u.lineWidth, 0.0f);
  }
}

TEST(OutputFit, FitLeavesSixtyPixelBandsAndFillCentresTheCrop) {
  const PresentUniforms fit = presentUniformsFor({1920, 1080}, {1920, 1200}, OVLOutputFit::fit);
  // A scale of 0.9 leaves 120 of the 1200 rows, 60 above and 60 below; lround absorbs the float
  // error in 0.9.
  EXPECT_EQ(std::lround((1.0 - fit.scaleY) * 1200 / 2), 60);
  const PresentUniforms fill = presentUniformsFor({1920, 1080}, {1920, 1200}, OVLOutputFit::fill);
  EXPECT_FLOAT_EQ(fill.uvOriginX * 2 + fill.uvScaleX, 1.0f);
}

// No mode is passed, and the expected scales are those of fit: a square in 1920 × 1080 gets 1080 /
// 1920 = 0.5625 across.
TEST(OutputFit, PackUniformsAlwaysFit) {
  struct Case {
    PixelSize picture;
    std::uint64_t width, height;
    float scaleX, scaleY;
  } cases[] = {
      {{1920, 1080}, 1920, 1200, 1, 0.9f},
      {{1080, 1080}, 1920, 1080, 0.5625f, 1},
      {{64, 48}, 64, 48, 1, 1},
      {{64, 0}, 64, 48, 1, float(64.0 / 48 / 64)},
  };
  for (const auto& c : cases) {
    const OutputPackUniforms u = packUniformsFor(c.picture, c.width, c.height);
    EXPECT_FLOAT_EQ(u.scaleX, c.scaleX);
    EXPECT_FLOAT_EQ(u.scaleY, c.scaleY);
    EXPECT_EQ(u.width, c.width);
    EXPECT_EQ(u.height, c.height);
  }
}

// Two pairings change the height. A narrower picture under fill grows to 1080 × (16/9) / (4/3) =
// 1440, so its width covers the sink; a wider one under fit shrinks to 1080 × 16 / 21 = 822.86,
// expected as 823. A zero, negative or NaN aspect returns the height unchanged.
TEST(OutputFit, PictureHeightToFit) {
  struct Case {
    std::uint64_t height;
    double sinkAspect, pictureAspect;
    OVLOutputFit fit;
    std::uint64_t expected;
  } cases[] = {
      {1080, 16.0 / 9, 4.0 / 3, OVLOutputFit::fill, 1440},
      {1080, 16.0 / 9, 4.0 / 3, OVLOutputFit::fit, 1080},
      {1080, 16.0 / 9, 21.0 / 9, OVLOutputFit::fit, 823},
      {1080, 16.0 / 9, 21.0 / 9, OVLOutputFit::fill, 1080},
      {1080, 16.0 / 9, 4.0 / 3, OVLOutputFit::stretch, 1080},
      {1080, 16.0 / 9, 21.0 / 9, OVLOutputFit::stretch, 1080},
      {1080, 16.0 / 9, 21.0 / 9, OVLOutputFit(5), 1080},
      {0, 16.0 / 9, 4.0 / 3, OVLOutputFit::fill, 0},
      {1080, 0, 4.0 / 3, OVLOutputFit::fill, 1080},
      {1080, 16.0 / 9, -1, OVLOutputFit::fill, 1080},
      {1080, 16.0 / 9, std::nan(""), OVLOutputFit::fill, 1080},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OVLPictureHeightToFit(c.height, c.sinkAspect, c.pictureAspect, c.fit), c.expected)
        << c.height << " " << c.sinkAspect << " " << c.pictureAspect << " " << int(c.fit);
  }
}

}  // namespace
}  // namespace orvelune::output
