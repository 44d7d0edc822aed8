// The small quantities every deliverable must compute alike: oscillator and
// tape drift, the source transfer, band centres, colour matrices, modulator
// seeds and what a look asks of a host.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "orvelune/activation.h"
#include "orvelune/audio_analyzer.h"
#include "orvelune/audio_listener.h"
#include "orvelune/gpu/texture_pool.h"
#include "orvelune/host_requirements.h"
#include "orvelune/modulation.h"
#include "destinations.h"
#include "orvelune/phosphor.h"
#include "orvelune/plan/waves.h"
#include "orvelune/stages.h"

namespace orvelune {
namespace {

using testing::targetOf;

// At time 0 the value reduces to 0.35 * 0.9636 / 1.35 = 0.2498. It is checked both as a formula
// and as a plain number, so a slip in the formula would not go unnoticed.
TEST(SharedHelpers, WavesAndTapeDrift) {
  EXPECT_NEAR(gpu::lfoValue(1.0f, 0.0), 0.35 * std::sin(1.3) / 1.35, 1e-7);
  EXPECT_NEAR(gpu::lfoValue(1.0f, 0.0), 0.2498, 1e-4);
  EXPECT_EQ(gpu::trackingPosition(0.0), 0.0f);
  for (double t : {0.0, 0.37, 12.5, 1000.25}) {
    // With 0 as the second argument the dub position is exactly the plain tracking position; with
    // 3 it still has to stay at or above 0 and below 1.
    EXPECT_EQ(gpu::dubTrackingPosition(t, 0), gpu::trackingPosition(t)) << t;
    EXPECT_GE(gpu::dubTrackingPosition(t, 3), 0.0f);
    EXPECT_LT(gpu::dubTrackingPosition(t, 3), 1.0f);
  }
}

// A sourceGamma of 0 leaves the choice to the host's encoding, of which the low byte counts:
// 0x0301 reads as 1 and gives 3, and an encoding of 0 gives 1. Other values override the encoding
// and give one less than themselves, so 3 gives 2 and 4 gives 3, while the out-of-range 9 ends at
// 0.
TEST(SharedHelpers, SourceTransfer) {
  struct Case {
    std::int32_t sourceGamma;
    std::uint16_t encoding;
    std::uint8_t transfer;
  } cases[] = {
      {0, 1, 3}, {0, 2, 0}, {0, 3, 1}, {0, 0, 1}, {0, 0x0301, 3}, {3, 1, 2}, {4, 2, 3}, {1, 1, 0}, {9, 2, 0},
  };
  for (const Case& c : cases) {
    CRTParameters look;
    look.sourceGamma = c.sourceGamma;
    EXPECT_EQ(gpu::resolveTransfer(look, c.encoding), c.transfer) << c.sourceGamma << "/" << c.encoding;
  }
}

TEST(SharedHelpers, AudioBandsAndAnalysis) {
  // Centres are spaced evenly in pitch: 30 * (16000 / 30) ^ ((band + 0.5) / 24), so band 0 lies at
  // about 34.2 Hz. Indexes outside 0 to 23 are not clamped but continue the same curve, below 30
  // Hz at -1 and above 16 kHz at 24.
  EXPECT_NEAR(audioBandHz(0), 34.2, 0.05);
  EXPECT_NEAR(audioBandHz(23), 14040.0, 10.0);
  EXPECT_NEAR(audioBandHz(-1), 30.0 * std::pow(16000.0 / 30.0, -0.5 / 24.0), 1e-9);
  EXPECT_GT(audioBandHz(24), 16000.0);

  // No samples at all is valid input and gives a track without frames whose start is still -0.02.
  const AudioTrack empty = analyzeAudio(nullptr, 0, 48000.0);
  EXPECT_EQ(empty.start, -0.02);
  EXPECT_TRUE(empty.frames.empty());
  std::vector<float> tone(48000);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(2.0 * 3.14159265 * 440.0 * i / 48000.0);
  // A rate of 0 is 48 kHz; silence written as NaN reads like zeros.
  const AudioTrack a = analyzeAudio(tone.data(), tone.size(), 0.0);
  const AudioTrack b = analyzeAudio(tone.data(), tone.size(), 48000.0);
  EXPECT_GT(a.frames.size(), 90u);
  EXPECT_EQ(a.frames.size(), b.frames.size());
  std::vector<float> gap = tone, zeros = tone;
  // 8000 samples inside the tone become NaN. Because NaN never equals itself, a single one leaking
  // into a frame would fail the exact comparison below.
  std::fill(gap.begin() + 1000, gap.begin() + 9000, std::numeric_limits<float>::quiet_NaN());
  std::fill(zeros.begin() + 1000, zeros.begin() + 9000, 0.0f);
  const AudioTrack withGap = analyzeAudio(gap.data(), gap.size(), 48000.0);
  const AudioTrack withZeros = analyzeAudio(zeros.data(), zeros.size(), 48000.0);
  ASSERT_EQ(withGap.frames.size(), withZeros.frames.size());
  for (std::size_t i = 0; i < withGap.frames.size(); ++i) {
    for (std::size_t k = 0; k < AudioFrame::kSize; ++k) ASSERT_EQ(withGap.frames[i][k], withZeros.frames[i][k]);
  }
  EXPECT_GT(audioValue(b, AudioFeature::Level, 440.0, 0.0, 0.0, 0.5), 0.0);
}

TEST(SharedHelpers, ColourMatrices) {
  // The middle row of the matrix gives luminance, so for index 0 it must hold the Rec.709 weights,
  // here to within half of their fourth decimal.
  const Matrix3 m = rgbToXyz(phosphorPrimaries(0), whitePoint(0));
  EXPECT_NEAR(m[1][0], 0.2126, 0.5e-4);
  EXPECT_NEAR(m[1][1], 0.7152, 0.5e-4);
  EXPECT_NEAR(m[1][2], 0.0722, 0.5e-4);
  const Matrix3 identity = multiply(m, inverse(m));
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(identity[r][c], r == c ? 1.0 : 0.0, 1e-12);
  }
  const auto xyz = xyToXyz({0.3127, 0.329});
  // The result is scaled to Y = 1, which makes X equal to x / y, about 0.9505 for this white.
  EXPECT_DOUBLE_EQ(xyz[0], 0.3127 / 0.329);
  EXPECT_EQ(xyz[1], 1.0);
  EXPECT_EQ(phosphorPrimaries(5).green.x, 0.30);  // monochrome tubes keep Rec.709
  EXPECT_EQ(phosphorPrimaries(1).blue.y, 0.07);
  EXPECT_EQ(whitePoint(1).x, 0.2831);
  EXPECT_EQ(whitePoint(7).x, 0.3127);
  // The second row is twice the first, so the determinant is 0. inverse reports no error for such
  // a matrix; its entries come out infinite or NaN.
  const Matrix3 singular{{{1, 2, 3}, {2, 4, 6}, {0, 1, 0}}};
  EXPECT_FALSE(std::isfinite(inverse(singular)[0][0]));
}

TEST(SharedHelpers, SeedsAndTimelineFeedback) {
  EXPECT_EQ(modulatorSeed(0), 81u);
  EXPECT_EQ(modulatorSeed(7), 683u);
  CRTParameters look;
  look.feedbackMode = 1;
  look.feedbackFreeze = true;
  // The noise value stands for the rest of the look: mode and freeze are reset, and the other
  // settings must come through unchanged.
  look.noise = 0.3f;
  CRTParameters expected = look;
  expected.feedbackMode = 0;
  expected.feedbackFreeze = false;
  EXPECT_EQ(timelineFeedbackParameters(look), expected);
}

TEST(SharedHelpers, AudioTheLookListensTo) {
  CRTParameters look;
  // Two seconds is the least that is asked for, even by a look that has no use for audio.
  EXPECT_EQ(audioAnalysisRequirements(look).seconds, 2.0);
  EXPECT_FALSE(audioAnalysisRequirements(look).listens);

  look.mod2Enabled = true;
  look.mod2Shape = 6;
  look.mod2Target = targetOf(ParamId::noise);
  look.mod2Depth = 0.5f;
  look.mod2Audio = 6;  // Hits
  look.mod2Attack = 0.005f;
  look.mod2Hold = 0.0f;
  look.mod2Release = 0.15f;
  AudioRequirements needs = audioAnalysisRequirements(look);
  // Hits needs 8 seconds of history although the attack and release set here are far shorter.
  EXPECT_EQ(needs.seconds, 8.0);
  EXPECT_TRUE(needs.listens);

  look.mod2Audio = 0;  // Level, classic
  look.mod2AudioMode = 0;
  needs = audioAnalysisRequirements(look);
  EXPECT_EQ(needs.seconds, 2.0);
  EXPECT_FALSE(needs.listens);

  look.mod2AudioMode = 1;  // live, long release
  look.mod2Release = 2.0f;
  look.mod2Hold = 0.5f;
  look.mod2Line = true;
  look.mod2Rate = 3.0f;
  // The release counts six times: with 2 s of release and 0.5 s of hold the whole sum is 3 + 12 +
  // 0.5 + 1 = 16.5 seconds.
  EXPECT_NEAR(audioAnalysisRequirements(look).seconds, 3.0 + 6.0 * 2.0 + 0.5 + 1.0, 1e-6);

  // The same modulator carried as global modulation, and Beat Sync on Auto.
  CRTParameters carrier;
  // Live mode and the line are switched off again, so the 8 seconds expected below come from the
  // audio feature and not from the long release still set.
  look.mod2AudioMode = 0;
  look.mod2Line = false;
  look.mod2Audio = 7;
  look.mod2TempoSource = 0;
  setGlobalModulation(carrier, look);
  needs = audioAnalysisRequirements(carrier);
  EXPECT_EQ(needs.seconds, 8.0);
  EXPECT_TRUE(needs.listens);
}

TEST(SharedHelpers, ActivationControllersAndLayoutConsistency) {
  EXPECT_TRUE(misplacedLayoutKeys().empty());
  for (const ParamDescriptor& d : parameterDescriptors()) {
    const auto controllers = activationControllers(d.id);
    // The rule runs one way: a parameter with a hint must name its controllers, but one may have
    // controllers without a hint.
    if (!activationHint(d.id).empty()) {
      EXPECT_FALSE(controllers.empty()) << d.key;
    }
    for (std::size_t i = 0; i < controllers.size(); ++i) {
      for (std::size_t j = i + 1; j < controllers.size(); ++j) EXPECT_NE(controllers[i], controllers[j]);
    }
  }
}

TEST(SharedHelpers, IdleTexturesAreCounted) {
  // The null device lets the pool's bookkeeping be tested on a machine without a GPU.
  auto device = gpu::Device::createNull();
  auto pool = std::make_shared<gpu::TexturePool>(device);
  EXPECT_EQ(pool->idleCount(), 0u);
  const auto texture = pool->acquire(gpu::PixelFormat::RGBA32Float, 4, 4, gpu::kTextureUsageShaderRead);
  const auto buffer = pool->acquireBuffer(64);
  pool->recycle({texture}, {buffer});
  // One texture and one buffer went back, yet the count is 1, because idleCount leaves buffers
  // out.
  EXPECT_EQ(pool->idleCount(), 1u);
}

}  // namespace
}  // namespace orvelune
