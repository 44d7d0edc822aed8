/*
 * Pins the random generator and the looks drawn from it, so that a seed keeps giving the same
 * look. Several tests replay mutateLook: they seed their own Random with the seed XOR kMutateKey,
 * take the same numbers in the same order and compute the expected result. That order is the
 * mutation draws, one draw for the spice decision, a pick among 12 recipes, then the recipe's own
 * draws. Adding, dropping or reordering a draw in mutateLook therefore breaks these tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "../src/random_look_tables.h"
#include "orvelune/look_amount.h"
#include "orvelune/modulation.h"
#include "orvelune/surprise.h"

namespace orvelune {
namespace {

// Must equal the value mutateLook mixes into its seed, or the replays below follow a different
// sequence.
constexpr std::uint64_t kMutateKey = 0xA5A5123456789ABCull;

TEST(Random, IsSplitMix64) {
  Random r(0);
  EXPECT_EQ(r.next(), 0xE220A8397B1DCDAFull);
  EXPECT_EQ(r.next(), 0x6E789E6AA1B965F4ull);
  EXPECT_EQ(r.next(), 0x06C45D188009454Full);

  // Both generators start alike, and each check takes one draw from each, so they stay in step
  // from line to line.
  Random a(77), b(77);
  // The top 53 bits scaled by 2^-53 give a value from 0 up to but not including 1.
  EXPECT_EQ(a.uniform(), static_cast<double>(b.next() >> 11) * 0x1.0p-53);
  // The literal is 1.2 - 0.3 as a double. The comparison is exact, so range() has to round once,
  // as fma does, and not after the product as well.
  EXPECT_EQ(a.range(0.3, 1.2), std::fma(b.uniform(), 0.8999999999999999, 0.3));
  EXPECT_EQ(a.pick(12), b.next() % 12);
}

TEST(RandomLooks, DrawFromTheExpectedParametersAndPresets) {
  EXPECT_EQ(detail::mutableParameters().size(), 192u);
  const auto& candidates = detail::surpriseCandidates();
  EXPECT_EQ(candidates.size(), 68u);
  const std::set<std::string_view> excluded = {"Blob",          "Wobbulator",    "LSD Feedback",
                                               "Vertical Roll", "Scan Processor", "Feedback Tunnel"};
  const std::set<std::string_view> categories = {"Tape",        "Glitch",      "Music Video",
                                                 "Video Synth", "Art History", "Circuit Bent"};
  for (const DisplayPreset* p : candidates) {
    EXPECT_EQ(excluded.count(p->name), 0u) << p->name;
    EXPECT_EQ(categories.count(p->category), 1u) << p->name;
  }
}

TEST(RandomLooks, SameSeedSameLook) {
  EXPECT_EQ(surpriseLook(42), surpriseLook(42));
  EXPECT_NE(surpriseLook(1), surpriseLook(2));
  CRTParameters base = surpriseLook(7);
  EXPECT_EQ(mutateLook(base, 9, 0.6f), mutateLook(base, 9, 0.6f));
  EXPECT_NE(mutateLook(base, 9, 0.6f), mutateLook(base, 10, 0.6f));
}

// With only `hue` away from neutral, the first two draws move it and nothing
// else is drawn before the spice decision.
TEST(MutateLook, StepGrowsWithTheAmountAndNeutralValuesDrawNothing) {
  const CRTParameters& neutral = neutralParameters();
  struct Case {
    float amount;
    // The step runs linearly from 0.08 to 0.30 and the amount is limited to 0..1: 0.5 gives 0.08 +
    // 0.5 * 0.22 = 0.19, while -3 acts like 0 and 4 like 1.
    double step;
  } cases[] = {{0, 0.08}, {-3, 0.08}, {0.5f, 0.19}, {1, 0.30}, {4, 0.30}};
  for (const Case& c : cases) {
    for (std::uint64_t seed : {3ull, 1234ull}) {
      CRTParameters base = neutral;
      base.hue = neutral.hue + 6;
      Random r(seed ^ kMutateKey);
      // Box-Muller turns two uniform draws into one normal value. The floor of 1e-12 keeps the
      // logarithm finite when the draw is 0.
      const double u1 = std::max(r.uniform(), 1e-12);
      const double u2 = r.uniform();
      const double g = std::cos(6.283185307179586 * u2) * std::sqrt(-2 * std::log(u1));
      // 0.06 * 60 is 3.6, so 6 wins; with step 0.19 and g = 1 the hue moves by 1.14.
      const double spread = std::max(6.0, 0.06 * 60);
      const double expected =
          std::clamp(std::fma(c.step * g, spread, static_cast<double>(base.hue)), -30.0, 30.0);
      EXPECT_NEAR(mutateLook(base, seed, c.amount).hue, expected, 1e-4)
          << c.amount << " seed " << seed;
    }
  }
}

TEST(MutateLook, SpiceProbabilityFollowsTheAmount) {
  // A neutral base draws nothing for mutation: the first draw decides the
  // spice, and every recipe changes something in a neutral look.
  const CRTParameters& neutral = neutralParameters();
  struct Case {
    float amount;
    // The threshold is 0.25 + 0.5 * amount, and here the amount is not limited: 1.5 gives 1.0,
    // which a draw is always below, -0.5 gives 0, which none is below, and -0.4 still leaves 0.05.
    int expectedAll;  // 1: always, 0: never, −1: depends on the draw
  } cases[] = {{0, -1}, {1, -1}, {0.5f, -1}, {1.5f, 1}, {7, 1}, {-0.5f, 0}, {-0.4f, -1}};
  for (const Case& c : cases) {
    int spiced = 0;
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
      const bool changed = !(mutateLook(neutral, seed, c.amount) == neutral);
      const bool expected = Random(seed ^ kMutateKey).uniform() < std::fma(c.amount, 0.5, 0.25);
      EXPECT_EQ(changed, expected) << c.amount << " seed " << seed;
      spiced += changed;
    }
    if (c.expectedAll == 1) {
      EXPECT_EQ(spiced, 200) << c.amount;
    }
    if (c.expectedAll == 0) {
      EXPECT_EQ(spiced, 0) << c.amount;
    }
  }
}

TEST(MutateLook, ValuesStayInRange) {
  CRTParameters base = neutralParameters();
  for (ParamId p : detail::mutableParameters()) {
    const ParamDescriptor& d = descriptor(p);
    // Starts each mutable parameter at a bound away from its neutral value: the maximum, or the
    // minimum where neutral already sits at the maximum.
    setValue(base, p, getValue(neutralParameters(), p) < d.maximum ? d.maximum : d.minimum);
  }
  bool reachedBound = false;
  for (std::uint64_t seed = 0; seed < 20; ++seed) {
    const CRTParameters look = mutateLook(base, seed, 1);
    for (const ParamDescriptor& d : parameterDescriptors()) {
      const double v = getValue(look, d.id);
      // Bounds as the look stores them, in single precision.
      ASSERT_GE(v, static_cast<float>(d.minimum)) << d.key;
      ASSERT_LE(v, static_cast<float>(d.maximum)) << d.key;
    }
    // The range checks would also pass if no draw ever overshot, so at least one seed must end
    // with drive exactly at 4.
    reachedBound |= look.drive == 4.0f;
  }
  EXPECT_TRUE(reachedBound) << "draws past the maximum store the maximum";
}

// Finds a seed whose spice (after `skip` mutation draws) is one of `recipes`.
std::uint64_t seedForRecipe(int skip, float amount, std::initializer_list<int> recipes) {
  // The search has no upper limit: `recipes` must hold a number from 0 to 11 and the amount must
  // exceed -0.5, or it never returns.
  for (std::uint64_t seed = 0;; ++seed) {
    Random r(seed ^ kMutateKey);
    // uniform() uses up one next(), so `skip` counts uniform draws, two for each parameter that
    // mutates.
    for (int i = 0; i < skip; ++i) r.next();
    if (!(r.uniform() < std::fma(amount, 0.5, 0.25))) continue;
    const int recipe = static_cast<int>(r.pick(12));
    if (std::find(recipes.begin(), recipes.end(), recipe) != recipes.end()) return seed;
  }
}

TEST(MutateLook, SpicedModulatorTakesTheFirstEmptySlot) {
  // Recipes 5 and 6 patch a modulator onto burstPhase (10) or hHold (13).
  CRTParameters base = neutralParameters();
  base.echo = 0;
  base.mod1Target = 0;
  base.mod1Depth = 0.3f;  // a depth without destination still takes the slot
  // Two draws are skipped for mod1Depth, which at 0.3 is away from its neutral 0.
  const std::uint64_t seed = seedForRecipe(2, 1, {5, 6});
  const CRTParameters look = mutateLook(base, seed, 1);
  EXPECT_EQ(look.mod1Target, 0);
  EXPECT_TRUE(look.mod2Target == 10 || look.mod2Target == 13) << look.mod2Target;
  EXPECT_NE(look.mod2Depth, 0.0f);
}

TEST(MutateLook, FullSlotsTakeNoModulator) {
  CRTParameters base = neutralParameters();
  base.echo = 0;
  for (int slot = 0; slot < kModulatorCount; ++slot) {
    // Targets 1 to 8 occupy all the slots, while the zero depths stay neutral and so draw nothing.
    setValue(base, modulatorParam(slot, ModulatorSetting::Target), 1 + slot);
    setValue(base, modulatorParam(slot, ModulatorSetting::Depth), 0);
  }
  // The skip of 0 below relies on this: with another neutral depth, mutation draws would come
  // before the spice decision.
  ASSERT_EQ(neutralParameters().mod1Depth, 0.0f);
  // Recipe 6 with a quiet echo draws its rate, depth and scroll, then finds
  // no slot: the look is unchanged.
  const std::uint64_t seed = seedForRecipe(0, 1, {6});
  EXPECT_EQ(mutateLook(base, seed, 1), clamped(base));

  CRTParameters free = base;
  // Frees only the last slot, so the same seed now has one place for its modulator.
  free.mod8Target = 0;
  const CRTParameters patched = mutateLook(free, seed, 1);
  Random r(seed ^ kMutateKey);
  // Discards the spice decision and the recipe pick; the recipe's draws then follow in the order
  // rate, depth, scroll, sign.
  r.uniform();
  r.pick(12);
  const double rate = r.range(1, 5);
  const double depth = r.range(0.05, 0.18);
  const double scroll = r.range(-0.6, 0.6);
  const double sign = r.uniform() < 0.5 ? 1 : -1;
  EXPECT_EQ(patched.mod8Target, 13);
  EXPECT_EQ(patched.mod8Shape, 0);
  EXPECT_EQ(patched.mod8Rate, static_cast<float>(rate));
  EXPECT_EQ(patched.mod8Depth, static_cast<float>(sign * depth));
  EXPECT_TRUE(patched.mod8Line);
  EXPECT_EQ(patched.mod8Scroll, static_cast<float>(scroll));
}

}  // namespace
}  // namespace orvelune
