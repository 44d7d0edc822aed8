// The plug-ins' layout of the full look: families, modulator and ringing band
// sections, choice labels, hints, locations, start values and the audio test.
#include "orvelune/plugin/control_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "orvelune/activation.h"
#include "orvelune/labels.h"
#include "orvelune/modulation.h"
#include "destinations.h"

namespace orvelune {
namespace {

// `key` must name an existing parameter, since the lookup result is dereferenced without a test.
const ParamDescriptor& d(std::string_view key) { return descriptor(*findParam(key)); }

std::vector<std::string_view> keysOf(const std::vector<const ParamDescriptor*>& list) {
  std::vector<std::string_view> keys;
  for (const ParamDescriptor* p : list) keys.push_back(p->key);
  return keys;
}

using testing::targetOf;

TEST(PluginLayout, FamiliesHoldEveryStageOnce) {
  const auto families = pluginStageFamilies();
  ASSERT_EQ(families.size(), 6u);
  const char* identifiers[] = {"screen", "tape", "creative", "finish", "input", "modulation"};
  // A multiset keeps duplicates, so a stage listed in two families shows up as a count of 2. A set
  // would hide it.
  std::multiset<std::string_view> stages;
  for (std::size_t i = 0; i < families.size(); ++i) {
    EXPECT_EQ(families[i].identifier, identifiers[i]);
    EXPECT_TRUE(families[i].collapsedByDefault);
    stages.insert(families[i].stages.begin(), families[i].stages.end());
  }
  EXPECT_EQ(families[2].title, "Circuit Bending");
  EXPECT_EQ(families[0].stages.front(), "Glass");
  for (std::string_view stage : stagesByImportance()) EXPECT_EQ(stages.count(stage), 1u) << stage;
  // The loop proves that each known stage occurs once; equal sizes then rule out any stage that is
  // not in the known list.
  EXPECT_EQ(stages.size(), stagesByImportance().size());
}

TEST(PluginLayout, ModulatorsAndRingingBandsHaveTheirOwnSections) {
  const StageControls mod = modulatorControls(4);
  // The order matters as well as the content, because the vectors are compared element by element.
  EXPECT_EQ(keysOf(mod.essentials),
            (std::vector<std::string_view>{"mod4Enabled", "mod4Shape", "mod4Audio", "mod4Target", "mod4Depth",
                                           "mod4Rate"}));
  ASSERT_EQ(mod.sections.size(), 4u);
  EXPECT_EQ(mod.sections[0].title, "Response");
  EXPECT_EQ(keysOf(mod.sections[3].controls), (std::vector<std::string_view>{"mod4Line", "mod4Scroll"}));
  // Unknown modulators keep the four sections, empty.
  const StageControls none = modulatorControls(9);
  // Empty sections still have to be there, so code that indexes the four sections works for an
  // unknown modulator number too.
  EXPECT_TRUE(none.essentials.empty());
  ASSERT_EQ(none.sections.size(), 4u);
  EXPECT_TRUE(none.sections[1].controls.empty());

  const StageControls band = ringingBandControls(2);
  EXPECT_EQ(band.stage, "Bent");
  ASSERT_EQ(band.sections.size(), 3u);
  EXPECT_EQ(band.sections[1].title, "Voltage Window");
  // Checks that each essential control belongs to band 2 and has one of five roles. It does not
  // demand that all five are present.
  for (const ParamDescriptor* p : band.essentials) {
    EXPECT_EQ(ringingControl(p->key).band, 2);
    EXPECT_TRUE((std::set<std::string_view>{"Present", "Enabled", "Strength", "Frequency", "Decay"}).count(
        ringingControl(p->key).role));
  }
  const auto window = keysOf(band.sections[1].controls);
  EXPECT_NE(std::find(window.begin(), window.end(), "ring2WindowLow"), window.end());
  EXPECT_NE(std::find(window.begin(), window.end(), "ring2WindowInvert"), window.end());
  // An unknown ringing band has no sections at all, unlike an unknown modulator, so its sections
  // must not be indexed.
  const StageControls missing = ringingBandControls(4);
  EXPECT_TRUE(missing.essentials.empty());
  EXPECT_TRUE(missing.sections.empty());
}

TEST(PluginLayout, ChoiceLabels) {
  const auto targets = controlChoiceLabels(d("mod1Target"));
  // Off takes place 0, so the place of a label is the number of its destination. Label 1 is
  // compared with destination 1 for that reason.
  ASSERT_EQ(targets.size(), 529u);
  EXPECT_EQ(targets[0], "Off");
  EXPECT_EQ(targets[1], modulationTargetLabel(descriptor(*modulationDestinations()[1])));
  // The place in this list is the stored shape value: 1 is the triangle and 6 is Audio. Later
  // tests set those numbers directly.
  EXPECT_EQ(controlChoiceLabels(d("mod4Shape")),
            (std::vector<std::string>{"Sine LFO", "Triangle LFO", "Saw LFO", "Square LFO", "Sample & hold", "Drift",
                                      "Audio"}));
  EXPECT_EQ(controlChoiceLabels(d("mod4AudioMode")), (std::vector<std::string>{"Classic", "Live"}));
  EXPECT_EQ(controlChoiceLabels(d("mod2TempoSource")).back(), "MIDI (standalone only)");
  // Audio choice 1 is Bass, which the modulator summary test below uses again.
  EXPECT_EQ(controlChoiceLabels(d("mod8Audio"))[1], "Bass");
  EXPECT_EQ(controlChoiceLabels(d("feedbackStyle")), (std::vector<std::string>{"Camera", "Edge Flow"}));
}

TEST(PluginLayout, HintsGainTheirAdditionsInOrder) {
  const ParamDescriptor& style = d("feedbackStyle");
  // The text is built in the expected order: the parameter's own hint, the advice for this
  // control, then how to enable it.
  std::string expected = std::string(style.hint) +
                         " Use Feedback > Drift for directional travel, Edge Flow for turbulence and trail shaping, "
                         "or Frame blending to soften input motion.";
  // The last sentence is expected only if the parameter has an activation hint, so the test holds
  // either way.
  if (!activationHint(style.id).empty()) expected += " To enable: " + std::string(activationHint(style.id)) + ".";
  EXPECT_EQ(pluginControlHint(style), expected);

  for (const ParamDescriptor& p : parameterDescriptors()) {
    // These three feedback controls are left out of the general rule. The others must show their
    // hint with nothing but the optional enabling sentence after it.
    if (p.id == ParamId::feedbackStyle || p.id == ParamId::feedbackKeyMode || p.id == ParamId::feedbackKey) continue;
    const std::string_view enable = activationHint(p.id);
    EXPECT_EQ(pluginControlHint(p),
              std::string(p.hint) + (enable.empty() ? std::string() : " To enable: " + std::string(enable) + "."))
        << p.key;
  }
}

TEST(PluginLayout, Locations) {
  struct Case {
    const char* key;
    const char* location;
  } cases[] = {
      {"syncKickAt", "Moments"},
      {"flatScreen", "Orvelune > Picture Details"},
      {"intensity", "Orvelune > Shape"},
      {"exposure", "Orvelune"},
      {"mod1Gate", "Modulation > Mod 1 > Response"},
      {"mod3Rate", "Modulation > Additional Modulators > Mod 3"},
      {"ring2WindowLow", "Circuit Bending > Bent > Ringing Band 2 > Voltage Window"},
      {"curvature", "Screen > Glass"},
      {"screenBorder", "Screen > Glass > Framing"},
  };
  // The cases range from a bare place such as "Moments" to four levels for a ringing band, and the
  // key is printed to tell which one failed.
  for (const Case& c : cases) EXPECT_EQ(pluginControlLocation(d(c.key)), c.location) << c.key;

  // Every Phosphor control is found under "Phosphors", in its section when it has one.
  for (const ParamDescriptor& p : parameterDescriptors()) {
    // Just the start of the location is compared, because a section may follow it.
    if (p.group == "Phosphor") {
      EXPECT_TRUE(pluginControlLocation(p).starts_with("Screen > Phosphors")) << p.key;
    }
  }
  // The name is matched exactly: the same words with a trailing space come back unchanged.
  EXPECT_EQ(pluginSectionId("Lens Warp"), "Bulge");
  EXPECT_EQ(pluginSectionId("Lens Warp "), "Lens Warp ");
}

TEST(PluginLayout, StartValues) {
  EXPECT_EQ(pluginStartValue(d("scanlines")), 480.0);
  EXPECT_EQ(pluginStartValue(d("videoInput")), 3.0);
  // The value is a float widened to double, which is not equal to the double 0.03; the expectation
  // has to take the same route.
  EXPECT_EQ(pluginStartValue(d("noise")), static_cast<double>(0.03f));
  // This is 59.94 after rounding to float, written out as a double.
  EXPECT_EQ(pluginStartValue(d("refreshRate")), 59.939998626708984);
  EXPECT_EQ(pluginStartValue(d("feedbackStyle")), 0.0);
  EXPECT_EQ(pluginStartValue(d("syncKickAt")), -1.0);
  // Parameters past the start table start at their exact default.
  for (const ParamDescriptor& p : parameterDescriptors()) {
    if (index(p.id) >= 528) {
      EXPECT_EQ(pluginStartValue(p), p.defaultValue) << p.key;
    }
  }
}

TEST(PluginLayout, ModulatorSummaries) {
  CRTParameters look;
  // Target 0 is Off, and the summary then leaves out the shape.
  look.mod3Target = 0;
  EXPECT_EQ(modulatorSummary(3, look), "Mod 3: Off");
  // The destination number is looked up from the parameter, so the test does not depend on where
  // curvature stands in the list.
  const std::int32_t target = targetOf(ParamId::curvature);
  look.mod3Target = target;
  look.mod3Shape = 1;
  EXPECT_EQ(modulatorSummary(3, look), "Mod 3: Triangle LFO > " + modulationTargetLabel(d("curvature")));
  // For shape 6 the summary names the chosen audio source in place of the shape, so audio choice 1
  // reads Bass.
  look.mod3Shape = 6;
  look.mod3Audio = 1;
  EXPECT_EQ(modulatorSummary(3, look), "Mod 3: Bass > " + modulationTargetLabel(d("curvature")));
  // A modulator number that does not exist gives the bare name, without a colon or target.
  EXPECT_EQ(modulatorSummary(9, look), "Mod 9");
}

TEST(PluginLayout, ListeningToAudioNeedsAnActiveAudioModulator) {
  CRTParameters look;
  EXPECT_FALSE(listensToAudio(look));
  look.mod5Enabled = true;
  look.mod5Shape = 6;
  look.mod5Target = targetOf(ParamId::noise);
  // Enabled, audio-shaped and aimed at a target, the modulator still has no effect at depth 0, so
  // no audio is needed. Raising the depth alone turns the answer around.
  look.mod5Depth = 0.0f;
  EXPECT_FALSE(listensToAudio(look));
  look.mod5Depth = 0.4f;
  EXPECT_TRUE(listensToAudio(look));

  // The same modulator carried as global modulation.
  CRTParameters carrier;
  // The carrier's own modulators keep their defaults, so the audio need can come only from the
  // settings copied from `look`.
  setGlobalModulation(carrier, look);
  EXPECT_TRUE(carrier.carriesGlobalModulation);
  EXPECT_TRUE(listensToAudio(carrier));
  // The carried values are still in place; clearing the flag alone must make them not count.
  carrier.carriesGlobalModulation = false;
  EXPECT_FALSE(listensToAudio(carrier));
}

}  // namespace
}  // namespace orvelune
