/*
 * Pins the table that decides which parameters have an effect in a given look, and the hint shown
 * for those that do not. The shape tests walk the whole table and the descriptors, while the
 * behaviour tests build small looks and ask isParameterActive about one parameter at a time.
 * Modulation gets its own tests, because a value resting at zero still counts as set when a
 * modulator moves it. Looks start from the defaults, so a changed default can turn a case around.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "../src/activation_rules.h"
#include "orvelune/activation.h"
#include "orvelune/modulation.h"

namespace orvelune {
namespace {

// Gives the number that a modulator's Target setting stores for a parameter, found by position in
// the destination list. The search starts at 1 because 0 is the answer for a parameter that is not
// a destination, so a misspelt choice patches nothing instead of failing here.
int destinationOf(ParamId p) {
  const auto list = modulationDestinations();
  for (std::size_t i = 1; i < list.size(); ++i) {
    if (list[i] == p) return static_cast<int>(i);
  }
  return 0;
}

// A look with modulator `slot` moving `p`.
CRTParameters modulating(ParamId p, int slot = 0, double depth = 0.5) {
  // Slots count from 0 while the field names count from 1, so slot 2 writes the mod3 fields.
  // Shape, rate and the enabled flag keep their defaults.
  CRTParameters look;
  setValue(look, modulatorParam(slot, ModulatorSetting::Target), destinationOf(p));
  setValue(look, modulatorParam(slot, ModulatorSetting::Depth), depth);
  return look;
}

// Adding, splitting or removing a rule changes these totals on purpose: 237 rules govern 497
// distinct parameters, and the same number of descriptors must return a hint.
TEST(ActivationRules, TableShape) {
  const auto& rules = detail::activationRules();
  ASSERT_EQ(rules.size(), 237u);
  std::set<ParamId> governed;
  for (const Rule& rule : rules) {
    EXPECT_FALSE(rule.hint.empty());
    EXPECT_FALSE(rule.alternatives.empty());
    std::set<ParamId> own(rule.params.begin(), rule.params.end());
    // The set spans all rules, so a failed insert means the parameter was already governed, either
    // by an earlier rule or twice by this one. Its key is printed to find the duplicate.
    for (ParamId p : rule.params) EXPECT_TRUE(governed.insert(p).second) << descriptor(p).key;
    for (const auto& alternative : rule.alternatives) {
      EXPECT_FALSE(alternative.empty()) << rule.hint;
      for (const Check& c : alternative) {
        // A parameter that decided its own state could switch itself off and leave the user no way
        // to bring it back.
        EXPECT_EQ(own.count(c.param), 0u) << "a rule never tests what it governs: " << rule.hint;
      }
    }
  }
  EXPECT_EQ(governed.size(), 497u);
  int withHint = 0;
  // Counts through the public lookup instead of the table, so a governed parameter whose hint
  // cannot be found shows up as a lower total.
  for (const ParamDescriptor& d : parameterDescriptors()) withHint += !activationHint(d.id).empty();
  EXPECT_EQ(withHint, 497);
}

TEST(ActivationRules, HintsVerbatim) {
  struct Case {
    ParamId id;
    const char* hint;
  } cases[] = {
      {ParamId::colorBands, "Set Colorizer to Bands or Duotone"},
      {ParamId::ring2Strength, "Add and enable Band 2"},
      {ParamId::ring2Frequency, "Turn up this band\u2019s Strength"},
      {ParamId::ring3Q, "Turn up this band\u2019s Strength"},
      {ParamId::ring2WindowLow, "Turn up this band\u2019s Strength and Window"},
      {ParamId::ring3WindowInvert, "Turn up this band\u2019s Strength and Window"},
      {ParamId::feedbackFocus,
       "Turn up Feedback and set Loop Style to Camera; Edge Flow uses Diffusion"},
      {ParamId::feedbackBlend,
       "Frame Blend belongs to Original Edge Flow; use Input Blur with the named Loop Blend modes"},
      {ParamId::printInk, "Pick a Print Style and turn off Source Color"},
      {ParamId::footagePixelate, "Pick a Shot On camera or lower Max Lines"},
      {ParamId::mod5Rate,
       "Pick a destination (with Source set to Audio, Rate only sets the per-line span)"},
      {ParamId::mod8BPM, "Set Beat Sync Clock to Manual"},
      {ParamId::mod2Smooth, "Set Analysis to Classic; Live uses Attack, Hold and Release"},
      {ParamId::enabled, ""},
      {ParamId::mod1Target, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(activationHint(c.id), c.hint) << descriptor(c.id).key;
  // The comparison with "" above looks at the content alone. A null data pointer also proves that
  // the result is an empty view and not a view of some empty text.
  EXPECT_EQ(activationHint(ParamId::enabled).data(), nullptr);
}

// One parameter, a look made by `prepare`, and whether it is active.
struct ActiveCase {
  const char* name;
  ParamId id;
  // A plain function pointer keeps the tables compact, which means the lambdas that fill it cannot
  // capture anything.
  CRTParameters (*prepare)();
  bool active;
};

void expectCases(std::initializer_list<ActiveCase> cases) {
  for (const ActiveCase& c : cases) {
    EXPECT_EQ(isParameterActive(c.id, c.prepare()), c.active) << c.name;
  }
}

// These parameters stay active even in a look that is switched off with zero intensity; otherwise
// the controls that bring the picture back would themselves be greyed out.
TEST(ActivationRules, UngovernedParametersAreAlwaysActive) {
  CRTParameters odd;
  odd.enabled = false;
  odd.intensity = 0;
  for (ParamId id : {ParamId::enabled, ParamId::intensity, ParamId::lookAmount}) {
    EXPECT_TRUE(isParameterActive(id, CRTParameters{}));
    EXPECT_TRUE(isParameterActive(id, odd));
  }
}

TEST(ActivationRules, ChoicesAndToggles) {
  expectCases({
      {"colour bands, colorizer off", ParamId::colorBands, [] { return CRTParameters{}; }, false},
      {"colour bands, solarize", ParamId::colorBands,
       [] {
         CRTParameters l;
         // Solarize (2) lies between Bands (1) and Duotone (4), so this case fails if the rule is
         // ever written as a range instead of two separate choices.
         l.colorizer = 2;
         return l;
       },
       false},
      {"colour bands, bands", ParamId::colorBands,
       [] {
         CRTParameters l;
         l.colorizer = 1;
         return l;
       },
       true},
      {"colour bands, duotone", ParamId::colorBands,
       [] {
         CRTParameters l;
         l.colorizer = 4;
         return l;
       },
       true},
      {"chroma saturation, colour match", ParamId::keyChromaSaturation,
       [] {
         CRTParameters l;
         l.keyMode = 2;
         // keyMode is the same in this case and the next, so the difference between active and
         // inactive comes from keyChromaMatch alone.
         l.keyChromaMatch = 1;
         return l;
       },
       true},
      {"chroma saturation, no colour match", ParamId::keyChromaSaturation,
       [] {
         CRTParameters l;
         l.keyMode = 2;
         l.keyChromaMatch = 0;
         return l;
       },
       false},
      {"gradient colour 3 with 3 colours", ParamId::colorizerGradient3Hue,
       [] {
         CRTParameters l;
         l.colorizer = 5;
         // The count holds a choice index, not the number of colours: 0 means two, 1 means three
         // and 2 means four. Colour 3 therefore needs at least 1, and colour 4 needs 2.
         l.colorizerGradientCount = 1;
         return l;
       },
       true},
      {"gradient colour 3 with 2 colours", ParamId::colorizerGradient3Hue,
       [] {
         CRTParameters l;
         l.colorizer = 5;
         l.colorizerGradientCount = 0;
         return l;
       },
       false},
      {"gradient colour 4 with 3 colours", ParamId::colorizerGradient4Hue,
       [] {
         CRTParameters l;
         l.colorizer = 5;
         l.colorizerGradientCount = 1;
         return l;
       },
       false},
      {"gradient colour 4 with 4 colours", ParamId::colorizerGradient4Hue,
       [] {
         CRTParameters l;
         l.colorizer = 5;
         l.colorizerGradientCount = 2;
         return l;
       },
       true},
      {"gradient colour 1", ParamId::colorizerGradient1Value,
       [] {
         CRTParameters l;
         l.colorizer = 5;
         return l;
       },
       true},
      {"synth hue, key fills with synth", ParamId::synthHue,
       [] {
         CRTParameters l;
         // Synth hue becomes active here through the key settings alone, with no synth mix set.
         // The next case does set a mix, but its custom palette makes the hue irrelevant.
         l.keyMode = 1;
         l.keyFill = 1;
         return l;
       },
       true},
      {"synth hue, custom palette", ParamId::synthHue,
       [] {
         CRTParameters l;
         l.synthMix = 0.5f;
         l.synthPalette = 1;
         return l;
       },
       false},
      {"print ink, halftone with source colour", ParamId::printInk,
       [] {
         CRTParameters l;
         l.printStyle = 1;
         l.printMix = 1;
         // Source colour replaces the ink for halftone (style 1) but not for risograph (style 3),
         // so the same flag gives opposite answers in this case and the risograph one.
         l.printSourceColor = true;
         return l;
       },
       false},
      {"print ink, halftone", ParamId::printInk,
       [] {
         CRTParameters l;
         l.printStyle = 1;
         l.printMix = 1;
         l.printSourceColor = false;
         return l;
       },
       true},
      {"print ink, risograph ignores source colour", ParamId::printInk,
       [] {
         CRTParameters l;
         l.printStyle = 3;
         l.printMix = 1;
         l.printSourceColor = true;
         return l;
       },
       true},
      {"print ink, no mix", ParamId::printInk,
       [] {
         CRTParameters l;
         l.printStyle = 4;
         // With no mix the print is invisible, so the ink is inactive whatever the style.
         l.printMix = 0;
         return l;
       },
       false},
      {"sharpen radius, camera 2", ParamId::footageSharpenRadius,
       [] {
         CRTParameters l;
         // Sharpening stays at 0 in all four cases, which leaves the camera to decide: 2 and 10
         // make the radius active, 0 and 1 do not.
         l.footageSharpen = 0;
         l.footageCamera = 2;
         return l;
       },
       true},
      {"sharpen radius, camera 10", ParamId::footageSharpenRadius,
       [] {
         CRTParameters l;
         l.footageSharpen = 0;
         l.footageCamera = 10;
         return l;
       },
       true},
      {"sharpen radius, camera 1", ParamId::footageSharpenRadius,
       [] {
         CRTParameters l;
         l.footageSharpen = 0;
         l.footageCamera = 1;
         return l;
       },
       false},
      {"sharpen radius, original", ParamId::footageSharpenRadius,
       [] {
         CRTParameters l;
         l.footageSharpen = 0;
         l.footageCamera = 0;
         return l;
       },
       false},
  });
}

// Coupling acts between bands, so any two will do and one is not enough. Band 1 takes its strength
// from enhance; bands 2 and 3 have their own strength and must be both present and enabled.
TEST(ActivationRules, RingCouplingNeedsTwoBands) {
  expectCases({
      {"band 1 only", ParamId::ringCoupling,
       [] {
         CRTParameters l;
         l.ring1Enabled = true;
         l.enhance = 1;
         return l;
       },
       false},
      {"bands 1 and 2", ParamId::ringCoupling,
       [] {
         CRTParameters l;
         l.ring1Enabled = true;
         l.enhance = 1;
         l.ring2Present = l.ring2Enabled = true;
         l.ring2Strength = 1;
         return l;
       },
       true},
      {"band 2 without strength", ParamId::ringCoupling,
       [] {
         CRTParameters l;
         l.ring1Enabled = true;
         l.enhance = 1;
         l.ring2Present = l.ring2Enabled = true;
         // Present and enabled is not enough: at zero strength band 2 does not count, which leaves
         // band 1 alone.
         l.ring2Strength = 0;
         return l;
       },
       false},
      {"bands 2 and 3", ParamId::ringCoupling,
       [] {
         CRTParameters l;
         // Band 1 is switched off to show that it is not a required member of the pair.
         l.ring1Enabled = false;
         l.ring2Present = l.ring2Enabled = l.ring3Present = l.ring3Enabled = true;
         l.ring2Strength = l.ring3Strength = 1;
         return l;
       },
       true},
  });
}

// Sparkle at 0 makes clumping pointless unless a modulator can lift it. That modulator must be
// enabled and have a depth other than 0, as the two counter-cases show.
TEST(ActivationRules, ModulationCountsAsSet) {
  expectCases({
      {"sparkle at 0", ParamId::snowClumping, [] { return CRTParameters{}; }, false},
      {"sparkle modulated", ParamId::snowClumping, [] { return modulating(ParamId::snow); }, true},
      {"sparkle, depth 0", ParamId::snowClumping,
       [] { return modulating(ParamId::snow, 3, 0); }, false},
      {"sparkle, modulator off", ParamId::snowClumping,
       [] {
         CRTParameters l = modulating(ParamId::snow, 2);
         l.mod3Enabled = false;
         return l;
       },
       false},
      {"pixelate at 2160", ParamId::footagePixelate, [] { return CRTParameters{}; }, false},
      {"pixelate at 2159.5", ParamId::footagePixelate,
       [] {
         CRTParameters l;
         // The limit is strict: 2159.5 still counts as full resolution and 2159.4 is the first
         // case below it. The default of 2160 becomes relevant again once a modulator moves it.
         l.footageResolution = 2159.5f;
         return l;
       },
       false},
      {"pixelate at 2159.4", ParamId::footagePixelate,
       [] {
         CRTParameters l;
         l.footageResolution = 2159.4f;
         return l;
       },
       true},
      {"pixelate at 2160, modulated", ParamId::footagePixelate,
       [] { return modulating(ParamId::footageResolution, 7); }, true},
  });
}

TEST(ActivationRules, GlobalModulationCountsOnlyWhenCarried) {
  CRTParameters look;
  setGlobalModulation(look, modulating(ParamId::snow, 4));
  ASSERT_TRUE(look.carriesGlobalModulation);
  EXPECT_TRUE(isParameterActive(ParamId::snowClumping, look));
  // Clearing the flag leaves the stored global modulators in place, so the change to inactive
  // shows that the flag is consulted before the data.
  look.carriesGlobalModulation = false;
  EXPECT_FALSE(isParameterActive(ParamId::snowClumping, look));
}

TEST(ActivationRules, ModulatorControls) {
  using S = ModulatorSetting;
  // Returns the keys of slot 2's active settings as a set, so the expectation does not depend on
  // the order of the enum.
  auto activeSettings = [](const CRTParameters& look) {
    std::set<std::string> names;
    for (int s = 0; s < kModulatorSettingCount; ++s) {
      const ParamId id = modulatorParam(2, ModulatorSetting{s});
      if (isParameterActive(id, look)) names.insert(std::string(descriptor(id).key));
    }
    return names;
  };
  CRTParameters audioNoTarget;
  // Shape 6 selects audio. With no target the modulator moves nothing, yet the settings needed to
  // choose a source and a destination have to stay reachable.
  audioNoTarget.mod3Shape = 6;
  EXPECT_EQ(activeSettings(audioNoTarget),
            (std::set<std::string>{"mod3Target", "mod3Shape", "mod3Audio", "mod3AudioMode",
                                   "mod3Enabled"}));

  CRTParameters audio = audioNoTarget;
  audio.mod3Target = 5;
  // Audio follows the sound and not a rate, so Rate matters only once Line is on, where it sets
  // the span of sound drawn down the picture. Scroll stays inactive either way.
  EXPECT_FALSE(isParameterActive(modulatorParam(2, S::Rate), audio));
  EXPECT_FALSE(isParameterActive(modulatorParam(2, S::Scroll), audio));
  audio.mod3Line = true;
  EXPECT_TRUE(isParameterActive(modulatorParam(2, S::Rate), audio));
  EXPECT_FALSE(isParameterActive(modulatorParam(2, S::Scroll), audio));

  CRTParameters beatSync = audio;
  // Audio choice 7 is beat sync. BPM then depends on the clock: it is ignored until the tempo
  // source is set to manual (1).
  beatSync.mod3Audio = 7;
  EXPECT_FALSE(isParameterActive(modulatorParam(2, S::BPM), beatSync));
  beatSync.mod3TempoSource = 1;
  EXPECT_TRUE(isParameterActive(modulatorParam(2, S::BPM), beatSync));
  EXPECT_FALSE(isParameterActive(modulatorParam(2, S::Gate), beatSync));
}

}  // namespace
}  // namespace orvelune
