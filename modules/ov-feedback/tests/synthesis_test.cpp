/*
 * Checks the rendered clips against formulas written out a second time, sample by sample and with
 * exact equality. That works only if the reference takes its noise draws in the same order as the
 * renderer, since one draw more or less shifts all later noise. The other checks cover lengths,
 * range, repeatability and the clamping of large indices.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ov_feedback/feedback.h"

namespace ov_feedback {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The noise generator written out once more: SplitMix64 seeded with 24301,
// each draw scaled to [-1, 1).
class ReferenceNoise {
 public:
  double draw() {
    state_ += 0x9E3779B97F4A7C15;
    return 2.0 * (static_cast<double>(mix(state_)) * 0x1p-64) - 1.0;
  }
  // Static, so the crackle test can hash a slot number without advancing a generator.
  static std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
  }

 private:
  std::uint64_t state_ = 24301;
};

// Clamps and narrows to float just as render does, which is what allows exact comparison.
float stored(double v) { return static_cast<float>(std::clamp(v, -1.0, 1.0)); }

TEST(FeedbackSounds, LengthsRangeAndRepeatability) {
  const std::size_t lengths[kSoundCount] = {672, 4320, 3360, 43200, 28800, 26400, 52800};
  std::size_t total = 0;
  for (std::size_t i = 0; i < kSoundCount; ++i) {
    const auto sound = render(i);
    EXPECT_EQ(sound.size(), lengths[i]) << i;
    float peak = 0;
    for (float s : sound) {
      ASSERT_TRUE(s >= -1.0f && s <= 1.0f) << "sound " << i << " sample " << s;
      peak = std::max(peak, std::abs(s));
    }
    EXPECT_GT(peak, 0.05f) << "sound " << i << " is silent";
    // Holds because each render starts a new generator from the same seed.
    EXPECT_EQ(render(i), sound) << "sound " << i << " differs between renders";
    total += sound.size();
  }
  EXPECT_EQ(total, 159552u);
  EXPECT_EQ(render(7), render(6));
  EXPECT_EQ(render(1000), render(6));
}

TEST(FeedbackSounds, TheTickStartsWithTheFirstNoiseDraw) {
  ReferenceNoise noise;
  // At time 0 the sine is 0 and the decay is 1, so 0.22 times the first draw is all that remains.
  EXPECT_EQ(render(0)[0], static_cast<float>(0.22 * noise.draw()));
}

TEST(FeedbackSounds, TheDoubleClicksSecondClickStartsAt21ms) {
  const auto sound = render(2);
  ReferenceNoise noise;
  const auto first_click = [&](double t) {
    return 0.35 * std::sin(kTwoPi * 1100 * t) * std::exp(-t / 0.004) + 0.3 * noise.draw() * std::exp(-t / 0.0012);
  };
  // Before 21 ms: the first click alone, one draw per sample.
  for (std::size_t i = 0; i < 1008; ++i) ASSERT_EQ(sound[i], stored(first_click(i / 48000.0))) << i;
  // At 21 ms the second click starts with its noise (its sine is at zero).
  const double first = first_click(1008 / 48000.0);
  // Drawn after first_click has taken this sample's first draw; the other order would swap the two
  // values.
  const double r2 = noise.draw();
  EXPECT_EQ(sound[1008], stored(first + 0.6 * (0.3 * r2)));
}

// Sound 6 without its crackle: two draws per sample and smoothed noise.
std::vector<float> sound6_without_crackle(std::size_t count) {
  ReferenceNoise noise;
  double smooth = 0;
  std::vector<float> out;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = i / 48000.0;
    // The first draw feeds the smoothed hiss and the second the click, in the renderer's order.
    const double r1 = noise.draw();
    const double r2 = noise.draw();
    smooth += 0.15 * (r1 - smooth);
    const auto s = [&](double hz) { return std::sin(kTwoPi * hz * t); };
    const auto e = [&](double tau) { return std::exp(-t / tau); };
    out.push_back(stored(0.1 * s(1000) * e(0.003) + 0.08 * r2 * e(0.0015) +
                         0.11 * std::min(t / 0.004, 1.0) * e(0.13) * std::sin(kTwoPi * (70 * t + 54 * (1 - e(0.06)))) +
                         0.01 * s(15734) * e(0.05) + 0.2 * std::min(t / 0.01, 1.0) * s(48) * e(0.09) +
                         0.05 * smooth * std::exp(-4 * t)));
  }
  return out;
}

TEST(FeedbackSounds, TheCollapseCracklesOnlyAfter80ms) {
  // Some slot in the first 80 ms would crackle, so the time limit matters.
  bool early_slot_would_crackle = false;
  // Covers slots 0 to 7, since 7 * 0.011 is 0.077 and slot 8 starts at 0.088. The threshold is
  // taken at each slot's start, where it is lowest.
  for (std::uint64_t m = 0; m * 0.011 < 0.08; ++m) {
    const double h = 2.0 * (static_cast<double>(ReferenceNoise::mix(m * 625341585 + 0x9E3779B97F4A7C15)) * 0x1p-64) - 1;
    early_slot_would_crackle |= h > 0.55 + 0.4 * (m * 0.011 / 0.9);
  }
  EXPECT_TRUE(early_slot_would_crackle);

  const auto sound = render(6);
  const auto plain = sound6_without_crackle(sound.size());
  // 3840 / 48000 is exactly the 0.08 limit, and the renderer asks for a time above it, so this
  // sample still has to match.
  const std::size_t at_80ms = 3840;
  for (std::size_t i = 0; i <= at_80ms; ++i) ASSERT_EQ(sound[i], plain[i]) << i;
  // One differing sample is enough; a crackle also takes a third draw, which shifts the noise of
  // the samples after it.
  EXPECT_NE(std::vector<float>(sound.begin() + at_80ms + 1, sound.end()),
            std::vector<float>(plain.begin() + at_80ms + 1, plain.end()));
}

}  // namespace
}  // namespace ov_feedback
