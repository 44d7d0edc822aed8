#include "orvelune/audio_analyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "signals.h"

namespace orvelune {
namespace {

using test::analyse;
namespace ix = audio_index;
namespace blk = audio_block;

TEST(AudioAnalyzer, FramesFollowTheHop) {
  struct Case {
    double rate;
    std::size_t hop;
  };
  for (const Case c : {Case{44100.0, 441}, Case{48000.0, 480}, Case{0.0, 480}, Case{-5.0, 480}}) {
    SCOPED_TRACE(c.rate);
    AudioAnalyzer analyzer(c.rate);
    std::vector<float> silence(c.hop * 3, 0.0f);
    analyzer.push(silence.data(), c.hop - 1);
    EXPECT_TRUE(analyzer.take().empty());
    analyzer.push(silence.data(), 1);
    EXPECT_EQ(analyzer.take().size(), 1u);  // after exactly one hop
    analyzer.push(silence.data(), 2 * c.hop - 1);
    EXPECT_EQ(analyzer.take().size(), 1u);  // take returns only the new frames
    analyzer.push(silence.data(), 1);
    EXPECT_EQ(analyzer.take().size(), 1u);
  }
}

TEST(AudioAnalyzer, SilenceAndNaNGiveZeros) {
  std::vector<float> silence(48000 * 6, 0.0f);
  std::vector<float> nans(48000 * 6, std::numeric_limits<float>::quiet_NaN());
  for (const auto* input : {&silence, &nans}) {
    const auto frames = analyse(*input, 48000.0);
    ASSERT_EQ(frames.size(), 600u);
    for (const AudioFrame& frame : frames) {
      for (std::size_t i = 0; i < AudioFrame::kSize; ++i) {
        if (i == blk::kThreshold + ix::kBlockA || i == blk::kThreshold + ix::kBlockB) {
          ASSERT_FLOAT_EQ(frame[i], 0.015f);  // the threshold's floor
        } else {
          ASSERT_EQ(frame[i], 0.0f) << "index " << i;
        }
      }
    }
  }
}

TEST(AudioAnalyzer, FullScaleSineReachesTheTopOfItsRange) {
  // 1 kHz sits in the mid range; its peak bin is scaled to power 1.
  const auto frames = analyse(test::sine(48000.0, 1.0, 1000.0, 1.0f), 48000.0);
  const AudioFrame& f = frames.back();
  EXPECT_NEAR(f[ix::kLevel], (10.0 * std::log10(0.5) + 60.0) / 60.0, 1e-3);
  EXPECT_GT(f[ix::kBlockA + blk::kMid], 1.0f);
  EXPECT_LT(f[ix::kBlockA + blk::kMid], 2.0f);
  EXPECT_EQ(f[ix::kMid], 1.0f);
  EXPECT_LT(f[ix::kBass], 0.2f);
  EXPECT_NEAR(f[ix::kBlockA + blk::kSamplePeak], 1.0f, 1e-3);
  const float* bands = &f[ix::kBands];
  EXPECT_EQ(std::max_element(bands, bands + 24) - bands, 13);  // 30·r^13 ≈ 900 Hz … 1.17 kHz
}

TEST(AudioAnalyzer, BeatsAreAtLeastTheMinimumGapApart) {
  struct Case {
    double gap;
    int beats;
  };
  for (const Case c : {Case{0.15, 1}, Case{0.25, 2}}) {
    SCOPED_TRACE(c.gap);
    std::vector<float> samples(48000 * 2, 0.0f);
    test::addKick(samples, 48000.0, 0.5);
    test::addKick(samples, 48000.0, 0.5 + c.gap);
    const auto frames = analyse(samples, 48000.0);
    int beats = 0;
    for (const AudioFrame& f : frames) beats += f[ix::kBeat] == 1.0f;
    EXPECT_EQ(beats, c.beats);
  }
}

TEST(AudioAnalyzer, SettlesOnTheTempoOfAPulseTrain) {
  constexpr double rate = 48000.0;
  std::vector<float> samples(static_cast<std::size_t>(rate * 10.0), 0.0f);
  test::addPulses(samples, rate, 128.0, 0.1, 10.0);
  const auto frames = analyse(samples, rate);
  EXPECT_EQ(frames[398][ix::kTempo], 0.0f);  // no estimate before 4 s of history
  EXPECT_NEAR(frames[399][ix::kTempo], 128.0f, 1.5f);
  for (std::size_t k = 800; k < frames.size(); k += 50) {  // from 8 s on
    SCOPED_TRACE(k);
    EXPECT_NEAR(frames[k][ix::kTempo], 128.0f, 1.5f);
    EXPECT_GE(frames[k][ix::kConfidence], 0.3f);
  }
  // The beat position counts beats: a second at 128 BPM adds about 2.13.
  const double advance =
      frames.back()[ix::kBeatPosition] - frames[frames.size() - 101][ix::kBeatPosition];
  EXPECT_NEAR(advance, 128.0 / 60.0, 0.1);
}

// A held tone has no beat: neither its bands' shimmer against the hop nor
// the dB swings of a bass range that holds only a faint noise floor may give
// the tempo tracker a tempo it is sure of.
TEST(AudioAnalyzer, AHeldToneHasNoTempo) {
  for (const float noise : {0.0f, 1e-5f}) {
    SCOPED_TRACE(noise);
    std::vector<float> samples = test::sine(48000.0, 20.0, 440.0, 0.75f);
    std::uint32_t state = 1u;
    for (float& s : samples) {
      state = state * 1664525u + 1013904223u;
      s += noise * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
    }
    const auto frames = analyse(samples, 48000.0);
    float surest = 0.0f;
    for (const AudioFrame& f : frames) surest = std::max(surest, f[ix::kConfidence]);
    EXPECT_LT(surest, 0.3f);
  }
}

TEST(AudioAnalyzer, MonoGivesEqualChannelBlocks) {
  std::vector<float> samples(48000, 0.0f);
  test::addPulses(samples, 48000.0, 120.0, 0.0, 1.0);
  for (const AudioFrame& f : analyse(samples, 48000.0)) {
    ASSERT_TRUE(std::equal(&f[ix::kBlockA], &f[ix::kBlockA] + blk::kSize, &f[ix::kBlockB]));
  }
}

TEST(AudioAnalyzer, StereoBlocksFollowTheirChannels) {
  const auto tone = test::sine(48000.0, 0.5, 440.0, 0.5f);
  const std::vector<float> silent(tone.size(), 0.0f);
  AudioAnalyzer stereo(48000.0);
  AudioAnalyzer mono(48000.0);
  // Two pushes, split off the hop grid, must line up like one.
  stereo.pushStereo(tone.data(), silent.data(), 1000);
  stereo.pushStereo(tone.data() + 1000, silent.data() + 1000, tone.size() - 1000);
  mono.push(tone.data(), tone.size());
  const auto frames = stereo.take();
  const auto left = mono.take();
  ASSERT_EQ(frames.size(), 50u);
  ASSERT_EQ(left.size(), 50u);
  for (std::size_t k = 0; k < frames.size(); ++k) {
    ASSERT_TRUE(std::equal(&frames[k][ix::kBlockA], &frames[k][ix::kBlockA] + blk::kSize,
                           &left[k][ix::kBlockA]));
    ASSERT_EQ(frames[k][ix::kBlockB + blk::kPower], 0.0f);
  }
  // The mix (half the tone) drives the levels.
  EXPECT_NEAR(frames.back()[ix::kBlockA + blk::kPower], 0.125f, 0.01f);
  EXPECT_NEAR(frames.back()[ix::kLevel], (10.0 * std::log10(0.125 / 4.0) + 60.0) / 60.0, 2e-3);
}

}  // namespace
}  // namespace orvelune
