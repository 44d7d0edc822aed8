// The compact control set: knob arithmetic, look choice, custom groups, the
// shutter translation and the plug-in's own feedback loop.
#include "orvelune/plugin/halden.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "orvelune/look_json.h"
#include "orvelune/modulation.h"
#include "destinations.h"
#include "orvelune/presets.h"
#include "orvelune/surprise.h"

namespace orvelune {
namespace {

// A NaN compares unequal to everything, itself included, so it passes straight through an ordinary
// range check. The tests below feed it in as a knob, as a home and as an amount, and each time
// expect a finite answer.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The look a record renders when every knob sits at its home.
CRTParameters atHome(CRTParameters look, const HaldenControls& c) {
  // The look arrives by value, so callers can pass a record straight from the look table without
  // changing it. dubTracking is set to 1 here because haldenParameters turns it to 1 in its
  // result, whatever the table's look holds.
  setValue(look, ParamId::lookAmount, c.amount);
  setValue(look, ParamId::flatScreen, c.flatScreen);
  setValue(look, ParamId::intensity, c.mix);
  look.dubTracking = 1;
  return look;
}

using testing::targetOf;

// The amount is the knob's distance from home as a share of the room on that side. Below home that
// room is the home itself: 0.25 around 0.5 gives -0.25 / 0.5 = -0.5. Above it is 1 minus the home:
// 0.95 around 0.9 gives 0.05 / 0.1 = 0.5. Knobs beyond the range clamp to an amount of 1, and NaN
// on either side gives 0.
TEST(HaldenKnobs, AmountsAroundTheHomeAndBack) {
  struct Case {
    float knob, home, amount;
  } cases[] = {
      {0.3f, 0.3f, 0.0f},  {0.0f, 0.3f, -1.0f},  {1.0f, 0.3f, 1.0f},   {1.3f, 0.3f, 1.0f},
      {0.02f, 0.02f, -0.6f}, {0.05f, 0.02f, 0.0f},  // a home of 0.02 counts as 0.05
      {0.9f, 0.95f, 0.0f},  {0.95f, 0.95f, 0.5f},  // a home of 0.95 counts as 0.9
      {kNaN, 0.5f, 0.0f},   {0.5f, kNaN, 0.0f},   {0.25f, 0.5f, -0.5f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(haldenAmount(c.knob, c.home), c.amount, 1e-6) << c.knob << " around " << c.home;
  }
  // The round trip is tried at 0.05 and 0.9, the limits a home is clamped to, and at 0.3 between
  // them. Knob 0.1 around 0.3 becomes -0.667, and 0.3 - 0.667 * 0.3 brings back 0.1.
  for (float home : {0.05f, 0.3f, 0.9f}) {
    for (float knob : {0.0f, 0.1f, 0.5f, 0.77f, 1.0f}) {
      EXPECT_NEAR(haldenKnob(haldenAmount(knob, home), home), knob, 1e-6);
    }
  }
  // The first argument here is an amount, not a knob: NaN falls back to the home, and 2 is cut to
  // 1, the top of the knob's travel.
  EXPECT_EQ(haldenKnob(kNaN, 0.4f), 0.4f);
  EXPECT_EQ(haldenKnob(2.0f, 0.4f), 1.0f);
}

// The arguments are knob index, then bend. Knobs 6 to 8 take their macro from the chosen bend and
// have none at bend 0, while an index outside the knobs gives nullopt whatever the bend.
TEST(HaldenKnobs, BendKnobsDriveTheBendsMacrosOnly) {
  EXPECT_EQ(haldenKnobMacro(0, 0), Macro::screen);
  EXPECT_EQ(haldenKnobMacro(5, 3), Macro::motion);
  EXPECT_EQ(haldenKnobMacro(6, 2), Macro::fmBend);
  EXPECT_EQ(haldenKnobMacro(8, 4), Macro::glitchShape);
  EXPECT_EQ(haldenKnobMacro(7, 9), Macro::glitchTune);  // bends clamp to Glitch
  EXPECT_EQ(haldenKnobMacro(7, 0), std::nullopt);
  EXPECT_EQ(haldenKnobMacro(9, 2), std::nullopt);
  EXPECT_EQ(haldenKnobMacro(-1, 2), std::nullopt);

  // Without a bend its knobs change nothing.
  HaldenControls c = haldenStart();
  const CRTParameters before = haldenParameters(c);
  c.knobs[6] = 1.0f;
  c.knobs[8] = 0.0f;
  EXPECT_EQ(haldenParameters(c), before);
  // The two knob values set above are still off their home, so choosing a bend is enough to make
  // them count. This shows that the equality before it came from the missing bend.
  c.bend = 1;
  EXPECT_NE(haldenParameters(c), before);
}

TEST(HaldenLooks, EveryBuiltInPresetOnceUnderItsName) {
  ASSERT_EQ(haldenLooks().size(), 123u);
  std::set<std::string_view> names;
  for (const HaldenLook& look : haldenLooks()) {
    EXPECT_NE(findPreset(look.name), nullptr) << look.name;
    // A set drops repeats, so a look listed twice would leave fewer names than the 123 entries.
    names.insert(look.name);
  }
  EXPECT_EQ(names.size(), displayPresets().size());
  // The position matters as well as the name: a record without a usable name or settings finds its
  // look by index, so reordering the table would change what such a record renders.
  EXPECT_EQ(haldenLooks()[24].name, "Portable 5\" TV");
  EXPECT_EQ(haldenLookParameters(122), parametersFor("Clean Slate"));
  // Addresses are compared, not values: an index off either end must return the very entry at that
  // end, as a reference into the table.
  EXPECT_EQ(&haldenLookParameters(500), &haldenLookParameters(122));
  EXPECT_EQ(&haldenLookParameters(-3), &haldenLookParameters(0));
}

// Settings that parse win over everything, then a name that is known, then the index clamped to 0
// to 122. Text that doesn't parse is passed over without an error, so "{not json" with index 7
// gives look 7, and with the name "Clean Slate" gives look 122.
TEST(HaldenLooks, SettingsThenNameThenIndexChooseTheLook) {
  CRTParameters saved = parametersFor("Web Rip");
  saved.noise = 0.4f;
  struct Case {
    const char* name;
    std::int32_t index;
    std::string settings;
    CRTParameters expected;
  } cases[] = {
      {"Clean Slate", 5, "", haldenLookParameters(122)},
      {"", 500, "", haldenLookParameters(122)},
      {"No Such Look", 500, "", haldenLookParameters(122)},
      {"", -3, "", haldenLookParameters(0)},
      {"", 7, "{not json", haldenLookParameters(7)},
      {"Clean Slate", 0, "{not json", haldenLookParameters(122)},
      {"Clean Slate", 0, toJson(saved), saved},
  };
  for (const Case& c : cases) {
    HaldenControls controls;
    controls.lookName = c.name;
    controls.lookIndex = c.index;
    controls.lookSettings = c.settings;
    EXPECT_EQ(haldenLook(controls), c.expected) << c.name << " / " << c.index;
  }
}

TEST(HaldenParameters, AtTheStartTheFirstLookPlaysBackWithoutDubTracking) {
  const HaldenControls start = haldenStart();
  EXPECT_EQ(start.lookIndex, 0);
  // With the knobs at these homes each amount is 0, so the render below can be compared with the
  // plain look put through atHome.
  EXPECT_EQ(start.knobs, haldenHome(haldenLookParameters(0), 0));
  EXPECT_EQ(start.knobs[6], 0.5f);
  EXPECT_EQ(start.feedback, haldenFeedbackDefaults());
  const CRTParameters rendered = haldenParameters(start);
  EXPECT_EQ(rendered, atHome(haldenLookParameters(0), start));
  EXPECT_EQ(rendered.dubTracking, 1);
}

TEST(HaldenParameters, AVariationKeepsTheKnobHomesOfItsLook) {
  HaldenControls c = haldenStart();
  c.variation = 3;
  c.amount = 0.7;
  c.mix = 0.5;
  c.flatScreen = true;
  // haldenVariation receives no controls, so 0.5f is the strength it applies by itself; that c.mix
  // is also 0.5 has no bearing on it. Variation 0 returns the look unchanged.
  const CRTParameters varied = mutateLook(haldenLookParameters(0), 3, 0.5f);
  EXPECT_EQ(haldenVariation(haldenLookParameters(0), 3), varied);
  EXPECT_EQ(haldenVariation(haldenLookParameters(0), 0), haldenLookParameters(0));
  // The knobs still sit at the homes of the unvaried look, so no macro moves.
  EXPECT_EQ(haldenParameters(c), atHome(varied, c));
}

TEST(HaldenParameters, CustomGroupsOverwriteTheirLeadingSettings) {
  HaldenControls c = haldenStart();
  // Values are matched to the group's settings by position and converted to each field's type.
  // This list ends after three, so tracking keeps the look's value.
  c.groups[static_cast<int>(HaldenGroup::Source)] = std::vector<double>{2.0, 1.0, 3.0};
  CRTParameters p = haldenParameters(c);
  EXPECT_EQ(p.footageCamera, 2);
  EXPECT_EQ(p.tapeFormat, 1);
  EXPECT_EQ(p.tapeGenerations, 3.0f);
  EXPECT_EQ(p.tracking, haldenLookParameters(0).tracking);
  EXPECT_EQ(p.dubTracking, 1);

  c = haldenStart();
  // The Shutter table has four settings, so the fifth value, 99, is dropped. The result also has
  // shutterTiming 1, the mode in which the band values are used as stored instead of being worked
  // out from the shutter angle.
  c.groups[static_cast<int>(HaldenGroup::Shutter)] = std::vector<double>{1.0, 0.5, -3.0, 0.25, 99.0};
  p = haldenParameters(c);
  EXPECT_EQ(p.camera, 1);
  EXPECT_EQ(p.bandStrength, 0.5f);
  EXPECT_EQ(p.bandRoll, -3.0f);
  EXPECT_EQ(p.bandPosition, 0.25f);
  EXPECT_EQ(p.shutterTiming, 1);
}

TEST(HaldenParameters, ThePlugInsLoopReplacesTheLooksFeedback) {
  HaldenControls c = haldenStart();
  c.lookName = "LSD Feedback";
  CRTParameters look = haldenLook(c);
  // Target 0 is what a disconnected modulator ends up with further down. Were the zoom itself at
  // position 0, that check could not tell a cleared target from an untouched one.
  ASSERT_GE(targetOf(ParamId::feedbackZoom), 1);
  // The look aims a modulator at the loop's zoom.
  look.mod2Enabled = true;
  look.mod2Target = targetOf(ParamId::feedbackZoom);
  look.mod2Depth = 0.5f;
  look.mod3Enabled = true;
  // mod3 aims outside the loop and must survive, which shows that targets are cleared one by one
  // and not for the whole look.
  look.mod3Target = targetOf(ParamId::noise);
  c.lookSettings = toJson(look);

  // Amount 0: the look's own loop stays.
  EXPECT_EQ(haldenParameters(c).mod2Target, look.mod2Target);

  c.feedback[0] = 0.5;
  c.feedback[1] = 1;      // Edge Flow
  c.feedback[4] = 1.2;    // zoom
  c.feedback[5] = 45;     // rotate
  c.feedback[6] = 0.1;
  c.feedback[7] = -0.1;
  c.feedback[12] = 5;
  const CRTParameters p = haldenParameters(c);
  // In style 1 the zoom, rotation and offsets don't apply, so they render at their neutral 1, 0, 0
  // and 0 although the controls hold 1.2, 45, 0.1 and -0.1. The diffuse setting does apply and
  // passes through as 5.
  EXPECT_EQ(p.feedback, 0.5f);
  EXPECT_EQ(p.feedbackMode, 1);
  EXPECT_EQ(p.feedbackStyle, 1);
  EXPECT_EQ(p.feedbackDiffuse, 5.0f);
  EXPECT_EQ(p.feedbackZoom, 1.0f);
  EXPECT_EQ(p.feedbackRotate, 0.0f);
  EXPECT_EQ(p.feedbackOffsetX, 0.0f);
  EXPECT_EQ(p.feedbackOffsetY, 0.0f);
  EXPECT_EQ(p.mod2Target, 0);
  EXPECT_EQ(p.mod3Target, look.mod3Target);

  // The controls kept their 1.2 all along, since the neutral values are written to the rendered
  // record and not back into the controls.
  c.feedback[1] = 0;  // Camera keeps the zoom the table asks for
  EXPECT_FLOAT_EQ(haldenParameters(c).feedbackZoom, 1.2f);
}

TEST(HaldenGroups, TablesAndLabels) {
  // Counts follow the numeric order of the enum, so a new or moved group needs its entry here
  // moved with it.
  const std::size_t counts[] = {6, 4, 6, 8, 9, 4};
  for (int g = 0; g < kHaldenGroupCount; ++g) {
    EXPECT_EQ(haldenGroupParams(static_cast<HaldenGroup>(g)).size(), counts[g]);
  }
  // Casts outside the enum's six groups are answered with empty results instead of reading past a
  // table.
  EXPECT_TRUE(haldenGroupParams(static_cast<HaldenGroup>(6)).empty());
  EXPECT_TRUE(haldenGroupLabel(static_cast<HaldenGroup>(-1)).empty());
  EXPECT_EQ(haldenGroupLabel(HaldenGroup::Camera), "Camera");
  EXPECT_EQ(haldenGroupKey(HaldenGroup::Camera), "Filming");
  EXPECT_EQ(haldenSettingLabel(ParamId::sensorNoise), "Grain");
  EXPECT_EQ(haldenSettingLabel(ParamId::grainType), "Grain Type");
  EXPECT_EQ(haldenSettingLabel(ParamId::curvature), "Curve");
  EXPECT_EQ(haldenFeedbackLabel(ParamId::feedbackStyle), "Style");
  EXPECT_EQ(haldenFeedbackLabel(ParamId::feedbackFlow), "Turbulence");
  EXPECT_TRUE(haldenFeedbackApplies(ParamId::feedbackZoom, 0));
  EXPECT_FALSE(haldenFeedbackApplies(ParamId::feedbackZoom, 1));
  EXPECT_TRUE(haldenFeedbackApplies(ParamId::feedbackDiffuse, 1));
  EXPECT_FALSE(haldenFeedbackApplies(ParamId::feedbackDiffuse, 0));
  EXPECT_TRUE(haldenFeedbackApplies(ParamId::feedbackHue, 1));
  // The loop is off by default, as its first value, the amount, is 0. The others are ready to use
  // once it is raised, such as the zoom of 1.04 at index 4.
  const double defaults[] = {0, 0, 12, 1, 1.04, 1.5, 0, 0, 90, 0, 0.5, 0.35, 2};
  for (int i = 0; i < kHaldenFeedbackCount; ++i) EXPECT_DOUBLE_EQ(haldenFeedbackDefaults()[i], defaults[i]);
}

TEST(HaldenGroups, APhysicalShutterReadsAsTheBandItShows) {
  CRTParameters look;
  look.shutterTiming = 0;
  look.shutterAngle = 180.0f;
  look.refreshRate = 59.94f;
  look.shutterPhase = 0.3f;
  look.camera = 2;
  const std::vector<double> at24 = haldenGroupValues(HaldenGroup::Shutter, look, 24.0);
  ASSERT_EQ(at24.size(), 4u);
  // The refresh rate passes through float first, as the field does, so both sides carry the same
  // rounding. n is about 2.4975 refreshes per frame: the roll is 59.94 - 2 * 24 = 11.94, and the
  // position is the fraction of 2.4975 * 0.3, about 0.749.
  const double n = static_cast<double>(59.94f) / 24.0;
  EXPECT_EQ(at24[0], 2.0);
  EXPECT_NEAR(at24[1], 0.1658, 1e-4);
  EXPECT_NEAR(at24[2], 11.94, 1e-4);
  EXPECT_NEAR(at24[3], n * 0.3f - std::floor(n * 0.3f), 1e-6);
  // A frame rate of 0 or below counts as 24.
  EXPECT_EQ(haldenGroupValues(HaldenGroup::Shutter, look, 0.0), at24);
  EXPECT_EQ(haldenGroupValues(HaldenGroup::Shutter, look, -5.0), at24);
  // The record itself keeps its physical settings.
  EXPECT_EQ(look.bandStrength, CRTParameters{}.bandStrength);

  look.shutterTiming = 1;
  EXPECT_EQ(haldenGroupValues(HaldenGroup::Shutter, look, 24.0)[1], look.bandStrength);
  EXPECT_TRUE(haldenGroupValues(static_cast<HaldenGroup>(9), look, 24.0).empty());
}

}  // namespace
}  // namespace orvelune
