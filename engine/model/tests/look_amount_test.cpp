/*
 * Checks how a look is faded towards the neutral look by its amount, and how a macro's starting
 * position is estimated from a look's own values. applyLookAmount blends numbers as neutral +
 * (look - neutral) * amount and leaves choices alone, so 0 gives a neutral picture, 1 the look
 * itself, and larger amounts exaggerate it. haldenHome turns parameter values into a position
 * between 0.05 and 0.9.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "orvelune/halden_home.h"
#include "orvelune/look_amount.h"
#include "orvelune/presets.h"

namespace orvelune {
namespace {

const ParamDescriptor& row(ParamId id) { return descriptor(id); }

// A look whose every parameter sits at its maximum (far from the neutral look).
CRTParameters everythingAtMaximum(double amount) {
  CRTParameters look;
  for (const ParamDescriptor& d : parameterDescriptors()) setValue(look, d.id, d.maximum);
  // Set after the loop, which may have written lookAmount's own maximum.
  look.lookAmount = static_cast<float>(amount);
  return look;
}

// Sends a value through setValue and getValue, so an expected number computed in double gets the
// same narrowing as the one in the result and can be compared exactly.
double stored(ParamId id, double value) {
  CRTParameters scratch;
  setValue(scratch, id, value);
  return getValue(scratch, id);
}

TEST(NeutralLook, IsTheCleanSlatePresetBuiltOnce) {
  const CRTParameters& neutral = neutralParameters();
  const DisplayPreset* preset = findPreset("Clean Slate");
  ASSERT_NE(preset, nullptr);
  EXPECT_EQ(neutral, parametersFor(*preset));
  EXPECT_FALSE(neutral.carriesGlobalModulation);

  std::vector<const CRTParameters*> seen(8);
  std::vector<std::thread> threads;
  // Eight threads ask for the neutral look together and must all get the same object. Each writes
  // its own element, and the results are read after the joins, so the test itself has no data
  // race.
  for (auto& slot : seen) threads.emplace_back([&slot] { slot = &neutralParameters(); });
  for (auto& t : threads) t.join();
  for (const CRTParameters* p : seen) EXPECT_EQ(p, &neutral);
}

TEST(LookAmount, OneReturnsTheLookUnchanged) {
  CRTParameters look = everythingAtMaximum(1);
  look.carriesGlobalModulation = true;
  look.globalModulation[3][7] = 123.5f;
  const CRTParameters result = applyLookAmount(look);
  EXPECT_EQ(result, look);
  EXPECT_TRUE(result.carriesGlobalModulation);
  // Compares the global modulators byte by byte, in addition to the equality check above.
  EXPECT_EQ(std::memcmp(result.globalModulation, look.globalModulation,
                        sizeof look.globalModulation),
            0);
}

TEST(LookAmount, ZeroTakesTheNeutralValueOutsideTheKeptSettings) {
  const CRTParameters& neutral = neutralParameters();
  // The neutral look has no print style, so the kept style below comes from the look. It is the
  // mix going to zero that hides the print.
  ASSERT_EQ(neutral.printStyle, 0) << "the neutral look prints nothing";
  const CRTParameters look = everythingAtMaximum(0);
  const CRTParameters result = applyLookAmount(look);
  // Kept expects the look's value, Neutral the neutral look's, and Zero a plain 0. Styles and
  // modulator targets are kept so that they do not jump as the amount nears zero; their mix or
  // depth fades them out instead.
  enum Expect { Kept, Neutral, Zero };
  struct Case {
    ParamId id;
    Expect expect;
  } cases[] = {
      {ParamId::enabled, Kept},
      {ParamId::intensity, Kept},
      {ParamId::exposure, Kept},
      {ParamId::dither, Kept},
      {ParamId::syncKickAt, Kept},
      {ParamId::degaussAt, Kept},
      {ParamId::printStyle, Kept},
      {ParamId::printSize, Kept},
      {ParamId::printMix, Zero},
      {ParamId::regionStyle, Kept},
      {ParamId::regionThreshold, Kept},
      {ParamId::regionMix, Zero},
      {ParamId::mod1Target, Kept},
      {ParamId::mod1Rate, Kept},
      {ParamId::mod4Line, Kept},
      {ParamId::mod1Depth, Neutral},
      {ParamId::mod8Depth, Neutral},
      {ParamId::colorizerGradient2Hue, Kept},
      {ParamId::colorizerGradientSaturation, Kept},
      {ParamId::synthGradient4Position, Kept},
      {ParamId::drive, Neutral},
      {ParamId::tapeWear, Neutral},
      {ParamId::maskType, Neutral},
      {ParamId::ring2Present, Neutral},
      {ParamId::colorizer, Neutral},
      {ParamId::synthHue, Neutral},
  };
  for (const Case& c : cases) {
    const double expected = c.expect == Kept      ? getValue(look, c.id)
                            : c.expect == Neutral ? getValue(neutral, c.id)
                                                  : 0.0;
    EXPECT_EQ(getValue(result, c.id), expected) << row(c.id).key;
  }
  // The table above samples single parameters; this loop covers three whole groups, so a parameter
  // added to one of them is checked without a new row.
  for (const ParamDescriptor& d : parameterDescriptors()) {
    if (d.group == "Tape" || d.group == "Bent" || d.group == "Glass") {
      EXPECT_EQ(getValue(result, d.id), getValue(neutral, d.id)) << d.key;
    }
  }
}

TEST(LookAmount, BlendsNumbersAndKeepsChoicesAboveZero) {
  const CRTParameters& neutral = neutralParameters();
  struct Case {
    double amount;
    ParamId id;
    double value;
  } cases[] = {
      {0.5, ParamId::mod1Depth, 0.8}, {0.5, ParamId::tapeWear, 0.4},
      {1.5, ParamId::tapeWear, 0.4},  {1.5, ParamId::drive, 4},
      {0.25, ParamId::hue, -20},
  };
  for (const Case& c : cases) {
    CRTParameters look;
    // The amounts in the table are exact in float, so the cast loses nothing and the expected
    // value below uses the same number.
    look.lookAmount = static_cast<float>(c.amount);
    setValue(look, c.id, c.value);
    // These settings are choices, switches or a modulator's rate. They must come through unblended
    // at each amount, because a target halfway between two destinations would mean a different
    // one.
    look.mod1Target = 7;
    look.mod1Shape = 3;
    look.mod1Rate = 9;
    look.maskType = 0;
    look.ring2Present = true;
    const CRTParameters result = applyLookAmount(look);
    const double g = getValue(neutral, c.id);
    const double e = getValue(look, c.id);
    EXPECT_EQ(getValue(result, c.id), stored(c.id, g + (e - g) * c.amount))
        << row(c.id).key << " at " << c.amount;
    EXPECT_EQ(result.mod1Target, 7);
    EXPECT_EQ(result.mod1Shape, 3);
    EXPECT_EQ(result.mod1Rate, 9.0f);
    EXPECT_EQ(result.maskType, 0);
    EXPECT_TRUE(result.ring2Present);
  }
  CRTParameters atMaximum;
  atMaximum.lookAmount = 1.5f;
  atMaximum.drive = 4;
  // Blending past 1 would push drive beyond 4 if the neutral value is lower, so the result is held
  // at the maximum.
  EXPECT_EQ(applyLookAmount(atMaximum).drive, 4.0f);
}

TEST(HaldenHome, EstimatesFromTheLooksOwnValues) {
  struct Case {
    const char* name;
    Macro macro;
    void (*prepare)(CRTParameters&);
    float expected;
  } cases[] = {
      {"age has no estimate", Macro::age, [](CRTParameters& l) { l.saturation = 2; }, 0.5f},
      {"footage has no estimate", Macro::footage, [](CRTParameters&) {}, 0.5f},
      {"ring tune below its range", Macro::ringTune, [](CRTParameters& l) { l.ringFrequency = 0.05f; },
       0.05f},
      {"ring tune at 0.15·√20", Macro::ringTune,
       [](CRTParameters& l) { l.ringFrequency = static_cast<float>(0.15 * std::sqrt(20.0)); },
       0.5f},
      {"carrier full", Macro::carrierBend, [](CRTParameters& l) { l.carrier = 1; }, 0.9f},
      {"carrier half", Macro::carrierBend, [](CRTParameters& l) { l.carrier = 0.5f; }, 0.5f},
      {"NaN saturation", Macro::color, [](CRTParameters& l) { l.saturation = std::nanf(""); }, 0.5f},
      {"neutral colour", Macro::color,
       [](CRTParameters& l) {
         l.saturation = 1;
         l.chromaDrive = 1;
         l.subcarrierDetune = 0;
       },
       0.5f},
      {"ring shape centred", Macro::ringShape, [](CRTParameters& l) { l.ringLumaFM = 0; }, 0.5f},
      {"ring bend with band 1 off", Macro::ringBend,
       [](CRTParameters& l) {
         // A disabled band adds nothing, so even a strength of 3 gives the lowest position, while
         // 1.5 with the band on gives 0.5.
         l.ring1Enabled = false;
         l.enhance = 3;
       },
       0.05f},
      {"ring bend", Macro::ringBend,
       [](CRTParameters& l) {
         l.ring1Enabled = true;
         l.enhance = 1.5f;
         l.enhanceProtect = 0;
       },
       0.5f},
      {"bloom", Macro::bloom,
       [](CRTParameters& l) {
         l.bloom = 2;
         l.bloomRadius = 0.35f;
       },
       0.5f},
      {"screen without a mask", Macro::screen,
       [](CRTParameters& l) {
         l.maskType = 0;
         l.scanlines = 720;
       },
       0.5f},
      {"screen with a mask", Macro::screen,
       [](CRTParameters& l) {
         l.maskType = 2;
         l.scanlines = 240;
         l.screenSize = 3;
       },
       0.9f},
      {"grain", Macro::grain, [](CRTParameters& l) { l.sensorNoise = 0.6f; }, 0.5f},
      {"glitch shape", Macro::glitchShape, [](CRTParameters& l) { l.crossColor = 1.5f; }, 0.5f},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh default look, so values that prepare does not set are the
    // defaults and still take part in the estimate.
    CRTParameters look;
    c.prepare(look);
    EXPECT_NEAR(haldenHome(look, c.macro), c.expected, 1e-5) << c.name;
  }
}

TEST(HaldenHome, StaysInsideItsRangeForEveryMacro) {
  // The defaults and the look with everything at its maximum stand for a mild and an extreme
  // input; both limits themselves are allowed.
  for (const CRTParameters& look : {CRTParameters{}, everythingAtMaximum(1)}) {
    for (std::size_t m = 0; m < kMacroCount; ++m) {
      const float h = haldenHome(look, static_cast<Macro>(m));
      EXPECT_GE(h, 0.05f) << m;
      EXPECT_LE(h, 0.9f) << m;
    }
  }
}

}  // namespace
}  // namespace orvelune
