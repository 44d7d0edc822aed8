/*
 * Checks the numbers behind a knob's face, without painting: where the value, the modulation range
 * and the live value fall on the scale, and which ticks, arc pieces, sheen wedges and rings follow
 * from them. Some tests build a KnobFace with knob_face() and hand it to a helper, others call the
 * helper with bare numbers. Positions run from 0 to 1 over a sweep of 270 degrees.
 */
#include "ov_ui/deck/knob_face_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace ov_ui::deck {
namespace {

KnobFace continuous() { return knob_face(KnobSpec{}, 0.5, std::nullopt, false, false); }
// The range stays 0 to 4 and the value 2 whatever the step count, so differences in the ticks come
// from the count alone.
KnobFace stepped(std::uint32_t steps) { return knob_face(KnobSpec{steps, 0, 4, 0, false}, 2, std::nullopt, false, false); }

TEST(KnobFaceGeometry, PositionsRunFromLowerLeftOverTheTopToLowerRight) {
  // The angle is 135 + 270 * position, and it runs on past 360 instead of wrapping, so it keeps
  // growing with the position.
  EXPECT_EQ(knob_angle(0), 135);
  EXPECT_EQ(knob_angle(0.5), 270);  // y grows downwards: straight up
  EXPECT_EQ(knob_angle(1), 405);
}

TEST(KnobFaceGeometry, AContinuousScaleHasElevenTicksThreeOfThemLong) {
  const auto ticks = scale_ticks(continuous());
  ASSERT_EQ(ticks.size(), 11u);
  std::vector<double> long_ones;
  for (const auto& tick : ticks)
    if (tick.inset == -4.5) long_ones.push_back(tick.position);
  // Compared exactly, so positions must not be built by adding up 0.1: ten such additions end just
  // below 1.
  EXPECT_EQ(long_ones, (std::vector<double>{0, 0.5, 1}));
  EXPECT_EQ(ticks[0], (ScaleTick{0, -4.5, 1.3, 0.85}));
  EXPECT_EQ(ticks[1], (ScaleTick{0.1, -3, 0.9, 0.5}));
}

TEST(KnobFaceGeometry, ASteppedScaleHasATickPerStepAllShort) {
  struct Case {
    std::uint32_t steps;
    std::size_t ticks;
  };
  // With 0 or 1 steps there are still two ticks, so the scale keeps both its ends.
  for (const auto c : {Case{0, 2}, Case{1, 2}, Case{2, 2}, Case{5, 5}, Case{12, 12}}) {
    const auto ticks = scale_ticks(stepped(c.steps));
    EXPECT_EQ(ticks.size(), c.ticks) << c.steps << " steps";
    EXPECT_TRUE(std::all_of(ticks.begin(), ticks.end(), [](const ScaleTick& tick) { return tick.inset == -3; }));
    EXPECT_EQ(ticks.back().position, 1);
  }
}

TEST(KnobFaceGeometry, TheDefaultDotStaysOffTheEndsAndOffSteppedKnobs) {
  struct Case {
    double default_value;
    bool dot;
  };
  // The margin itself still hides the dot: 0.001 shows none, 0.0011 does. A default outside the
  // range, like -3, shows none either.
  for (const auto c : {Case{0, false}, Case{0.001, false}, Case{0.0011, true}, Case{0.5, true}, Case{0.999, false},
                       Case{1, false}, Case{-3, false}}) {
    const auto face = knob_face(KnobSpec{std::nullopt, 0, 1, c.default_value, false}, 0.5, std::nullopt, false, false);
    EXPECT_EQ(shows_default_dot(face), c.dot) << c.default_value;
  }
  // The default lies in the middle here, so it is the steps that hide the dot.
  EXPECT_FALSE(shows_default_dot(knob_face(KnobSpec{5, 0, 4, 2, false}, 0, std::nullopt, false, false)));
}

TEST(KnobFaceGeometry, AnEmptyRangeRestsEverythingAtTheStart) {
  // The range from 2 to 2 has no width to divide by; the results must be 0, not infinity or NaN.
  const auto face = knob_face(KnobSpec{std::nullopt, 2, 2, 2, false}, 7, KnobModulation{1, 3, 5}, false, false);
  EXPECT_EQ(face.position, 0);
  EXPECT_EQ(face.lo, 0);
  EXPECT_EQ(face.hi, 0);
  EXPECT_EQ(face.live, 0);
}

TEST(KnobFaceGeometry, OnlyThePointerMayLeaveTheScale) {
  // 12 in a range of 0 to 10 keeps its position of 1.2, while the modulation's -5, 15 and 11 are
  // held to 0, 1 and 1.
  const auto face = knob_face(KnobSpec{std::nullopt, 0, 10, 0, false}, 12, KnobModulation{-5, 15, 11}, true, true);
  EXPECT_FLOAT_EQ(face.position, 1.2f);
  EXPECT_EQ(face.lo, 0);
  EXPECT_EQ(face.hi, 1);
  EXPECT_EQ(face.live, 1);
  EXPECT_TRUE(face.modulated);
  EXPECT_FALSE(knob_face(KnobSpec{}, 0, std::nullopt, false, false).modulated);
}

TEST(KnobFaceGeometry, TheModulationArcHasAPieceEveryFourDegrees) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float lo;
    float hi;
    ModulationArc arc;
  };
  // A piece covers at most 4 degrees: half the scale is 135 degrees, or 33.75 pieces, so 34, and
  // the whole 270 degrees take 68. A single NaN takes the value of the other end, which leaves an
  // arc without length; two give the default arc.
  const Case cases[] = {
      {0.25f, 0.5f, {0.25f, 0.5f, 17}},  // 67.5 degrees, rounded up
      {0.75f, 0.25f, {0.25f, 0.75f, 34}},  // either order
      {0, 1, {0, 1, 68}},
      {0.3f, 0.3f, {0.3f, 0.3f, 0}},   // no arc, still the live dot
      {nan, 0.4f, {0.4f, 0.4f, 0}},
      {nan, nan, {}},
  };
  for (const auto& c : cases) {
    const auto arc = modulation_arc(c.lo, c.hi);
    EXPECT_EQ(arc.segments, c.arc.segments) << c.lo << " " << c.hi;
    // With NaN at both ends only the piece count is checked.
    if (c.arc.segments > 0 || !std::isnan(c.lo) || !std::isnan(c.hi)) {
      EXPECT_FLOAT_EQ(float(arc.from), float(c.arc.from));
      EXPECT_FLOAT_EQ(float(arc.to), float(c.arc.to));
    }
  }
}

TEST(KnobFaceGeometry, TheSheenHasTwoBrightAndTwoDarkLobes) {
  std::vector<double> lightness;
  for (int k = 0; k < kSheenWedges; ++k) lightness.push_back(sheen_lightness(k));
  // Brightest wedges next to the lobes' peaks at 0 and 180 degrees past the start.
  EXPECT_NEAR(lightness[0], 0.93 - 0.23 / 24, 1e-12);
  // Wedge 48 mirrors wedge 0 in the opposite lobe. Both lie 1/24 of the way from 0.93 down to
  // 0.70.
  EXPECT_NEAR(lightness[48], 0.93 - 0.23 / 24, 1e-12);
  // The wedge before the start is on the climb from 0.64 to 0.93, one twenty-fourth short of the
  // peak.
  EXPECT_NEAR(lightness[kSheenWedges - 1], 0.64 + 0.29 * 23 / 24, 1e-12);
  EXPECT_GE(*std::min_element(lightness.begin(), lightness.end()), 0.64);
  EXPECT_LE(*std::max_element(lightness.begin(), lightness.end()), 0.93);
}

TEST(KnobFaceGeometry, TurnedRingsFromAFifthOfTheCapOutwards) {
  const auto radii = turned_ring_radii(10);
  // The next ring would have radius 10, the rim of the cap itself, and is left out.
  ASSERT_EQ(radii.size(), 5u);  // 2, 3.6, 5.2, 6.8, 8.4
  EXPECT_DOUBLE_EQ(radii.front(), 2);
  EXPECT_NEAR(radii.back(), 8.4, 1e-12);
}

}  // namespace
}  // namespace ov_ui::deck
