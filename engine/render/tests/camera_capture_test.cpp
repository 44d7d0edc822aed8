// The camcorder's capture: auto exposure with its memory, CCD smear and
// pickup lag, each checked on pictures where the effect has one right size.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel_harness.h"
#include "test_pictures.h"

namespace orvelune::gpu::testing {
namespace {

class CameraCapture : public KernelTest {
 protected:
  // The capture record planning makes for `look` on an 80 × 60 source, read
  // in linear light so that a picture's values are its light.
  static CameraCaptureUniforms captureOf(const CRTParameters& look) {
    CameraCaptureUniforms u = plannedRecord(look, &FramePlan::captureOn, &FramePlan::capture, 80, 60);
    u.transfer = 3;
    u.lowWidth = 40;
    u.lowHeight = 30;
    u.grain = 0.0f;
    return u;
  }

  // The sensor's picture of `low` with the meter, the columns' smear and
  // one past picture repeated. The capture reduces its input to the low
  // picture as it reads it; `low` is read at its own size.
  Picture capture(CameraCaptureUniforms u, const Picture& low, TextureHandle columns,
                  TextureHandle past) {
    u.sourceWidth = low.width;
    u.sourceHeight = low.height;
    const TextureHandle out = blank(u.lowWidth, u.lowHeight);
    EXPECT_TRUE(run("cameraCapture",
                    Bindings{}.texture(0, upload(low)).texture(3, meterTexture_).texture(4, columns)
                        .texture(8, past).texture(1, out).record(0, u),
                    u.lowWidth, u.lowHeight));
    return download(out);
  }

  // The meter for `current` with `past` pictures, newest first.
  std::array<float, 4> meter(const CameraCaptureUniforms& u, const Picture& current,
                             const std::vector<Picture>& past = {}) {
    meterTexture_ = blank(1, 1);
    Bindings b;
    b.texture(0, upload(current)).texture(1, meterTexture_).record(0, u);
    for (std::size_t k = 0; k < past.size(); ++k) b.texture(8 + static_cast<std::uint32_t>(k), upload(past[k]));
    if (past.empty()) b.texture(8, b.textures.front().second);
    EXPECT_TRUE(runGroups("cameraMeterExposure", b, 1));
    const Picture m = download(meterTexture_);
    return {m.pixels[0], m.pixels[1], m.pixels[2], m.pixels[3]};
  }

  TextureHandle meterTexture_;
};

TEST_F(CameraCapture, AutoExposureBringsTheMeteredLightToMidGrey) {
  const struct {
    const char* name;
    float light, gainStops, autoExposure;
    float exposure, total;
  } cases[] = {
      {"dark scene opened up", 0.045f, 0.0f, 1.0f, 4.0f, 4.0f},
      {"bright scene stopped down", 0.72f, 0.0f, 1.0f, 0.25f, 0.25f},
      {"half strength", 0.045f, 0.0f, 0.5f, 2.0f, 2.0f},
      {"gain alone", 0.045f, 1.0f, 0.0f, 1.0f, 2.0f},
      {"gain counted by the meter", 0.045f, 1.0f, 1.0f, 2.0f, 4.0f},
      {"black reaches the iris limit", 0.0f, 0.0f, 1.0f, 16.0f, 16.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRTParameters look;
    look.footageAutoExposure = c.autoExposure;
    look.footageGain = c.gainStops;
    if (c.autoExposure == 0.0f) look.footageSmear = 0.1f;  // keeps the capture stage on
    CameraCaptureUniforms u = captureOf(look);
    u.historyCount = 0;
    const auto m = meter(u, Picture(80, 60, c.light));
    EXPECT_NEAR(m[0], c.exposure, 1e-3f * c.exposure);
    EXPECT_NEAR(m[2], c.total, 1e-3f * c.total);
  }
}

TEST_F(CameraCapture, ExposureFollowsAChangeOfSceneLate) {
  CRTParameters look;
  look.footageAutoExposure = 1.0f;
  look.footageExposureMemory = 4.0f;
  CameraCaptureUniforms u = captureOf(look);
  const Picture dark(80, 60, 0.02f);
  const std::vector<Picture> bright(3, Picture(80, 60, 0.18f));
  u.historyCount = 3;
  // Weights 4, 3, 2, 1 from the newest frame back.
  const float reading = (4 * 0.02f + (3 + 2 + 1) * 0.18f) / 10;
  EXPECT_NEAR(meter(u, dark, bright)[0], 0.18f / reading, 1e-3f);
  u.historyCount = 0;  // no past frames held yet: the reading is the frame's own
  EXPECT_NEAR(meter(u, dark, bright)[0], 9.0f, 1e-2f);
  u.historyCount = 3;
  u.exposureMemory = 1.0f;  // no memory
  EXPECT_NEAR(meter(u, dark, bright)[0], 9.0f, 1e-2f);
}

TEST_F(CameraCapture, SmearDrawsAStreakThroughAnOverexposedHighlight) {
  CRTParameters look;
  look.footageSmear = 0.3f;
  look.footageGain = 1.5f;
  CameraCaptureUniforms u = captureOf(look);
  u.historyCount = 0;
  const Picture source = rectanglePicture(80, 60, 40, 28, 44, 32, 1.0f, 0.0f);
  const Picture low = rectanglePicture(40, 30, 20, 14, 22, 16, 1.0f, 0.0f);

  for (const float smear : {0.0f, 0.3f}) {
    SCOPED_TRACE(smear);
    u.smear = smear;
    meter(u, source);
    const TextureHandle sourceTexture = upload(source);
    const TextureHandle columns = blank(40, 1);
    ASSERT_TRUE(run("cameraColumnSmear",
                    Bindings{}.texture(0, sourceTexture).texture(3, meterTexture_).texture(1, columns).record(0, u),
                    40, 1));
    const Picture captured = capture(u, low, columns, sourceTexture);
    for (const std::uint32_t row : {2u, 27u}) {
      const float streak = captured.at(20, row)[1], beside = captured.at(10, row)[1];
      EXPECT_EQ(beside, 0.0f);
      if (smear > 0) {
        EXPECT_GT(streak, 0.02f);
      } else {
        EXPECT_EQ(streak, 0.0f);
      }
    }
    if (smear > 0) {
      EXPECT_GT(captured.at(20, 27)[1], captured.at(20, 2)[1]);  // towards the readout
    }
  }
}

TEST_F(CameraCapture, LagRetainsThePastPictureWorstInTheDark) {
  CRTParameters look;
  look.footageLag = 0.8f;
  CameraCaptureUniforms u = captureOf(look);
  u.historyCount = 3;
  // The current picture is dark on the left, grey on the right; the past
  // frames were white.
  const Picture low = rectanglePicture(40, 30, 20, 0, 40, 30, 0.3f, 0.0f);
  meter(u, Picture(80, 60, 0.1f));
  const TextureHandle columns = upload(Picture(40, 1, 0.0f));
  const TextureHandle white = upload(Picture(80, 60, 1.0f));
  const auto withLag = [&](float lag) {
    u.lag = lag;
    return capture(u, low, columns, white);
  };
  const Picture without = withLag(0.0f), with = withLag(0.8f);
  EXPECT_EQ(without.at(5, 15)[1], 0.0f);
  EXPECT_NEAR(without.at(30, 15)[1], 0.3f, 1e-5f);
  const float darkRise = with.at(5, 15)[1] - without.at(5, 15)[1];
  const float greyRise = with.at(30, 15)[1] - without.at(30, 15)[1];
  EXPECT_GT(darkRise, 0.2f);
  EXPECT_GT(greyRise, 0.05f);
  EXPECT_GT(darkRise, greyRise);
}

}  // namespace
}  // namespace orvelune::gpu::testing
