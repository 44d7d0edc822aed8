/*
 * Pins the stage order, the stage families and the control layout by comparing literal names and
 * counts with what the library returns. Stage names from stagesByImportance() are the input to
 * stageControls(), whose result splits into essentials and titled sections. The table from
 * parameterDescriptors() serves as the reference: its groups must equal the set of stages, and its
 * parameters must turn up in the layouts as often as their type allows.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "orvelune/stages.h"

namespace orvelune {
namespace {

// Copies the keys in list order, so one EXPECT_EQ checks both content and order and a failure
// prints names instead of pointers.
std::vector<std::string> keys(const std::vector<const ParamDescriptor*>& list) {
  std::vector<std::string> result;
  for (const ParamDescriptor* d : list) result.emplace_back(d->key);
  return result;
}

TEST(Stages, ImportanceOrder) {
  const auto stages = stagesByImportance();
  ASSERT_EQ(stages.size(), 33u);
  EXPECT_EQ(stages.front(), "Glass");
  EXPECT_EQ(stages[3], "Pre-Glow");
  EXPECT_EQ(stages.back(), "General");
  std::set<std::string_view> groups;
  for (const ParamDescriptor& d : parameterDescriptors()) groups.insert(d.group);
  // Set equality works both ways: a stage without parameters fails, and so does a group that is
  // not a stage.
  EXPECT_EQ(std::set<std::string_view>(stages.begin(), stages.end()), groups);
}

TEST(Stages, FamiliesCoverEveryStageOnce) {
  const auto families = stageFamilies();
  // Stops the test on a mismatch, because the loop indexes the six-entry arrays below by family.
  ASSERT_EQ(families.size(), 6u);
  const char* identifiers[] = {"master", "source", "transmission", "crt", "camera", "creative"};
  const char* titles[] = {"", "Source", "Transmission", "CRT", "Camera & Finish", "Creative"};
  // A multiset keeps duplicates, so a stage listed in two families fails the final comparison; a
  // plain set would hide it.
  std::multiset<std::string_view> listed;
  for (std::size_t i = 0; i < families.size(); ++i) {
    EXPECT_EQ(families[i].identifier, identifiers[i]);
    EXPECT_EQ(families[i].title, titles[i]);
    EXPECT_EQ(families[i].collapsedByDefault, i == 5);
    listed.insert(families[i].stages.begin(), families[i].stages.end());
  }
  EXPECT_EQ(families[0].stages, (std::vector<std::string_view>{"General", "Modulation"}));
  EXPECT_EQ(families[5].stages.size(), 11u);
  const auto stages = stagesByImportance();
  EXPECT_EQ(listed, std::multiset<std::string_view>(stages.begin(), stages.end()));
}

TEST(StageControls, LayoutsFromTheTable) {
  const StageControls bent = stageControls("Bent");
  EXPECT_TRUE(bent.essentials.empty());
  ASSERT_EQ(bent.sections.size(), 10u);
  EXPECT_EQ(bent.sections[0].title, "Ringing Band 1");
  EXPECT_EQ(bent.sections[0].controls.front()->key, "ring1Enabled");
  EXPECT_EQ(bent.sections[9].title, "Clarity");

  const StageControls preGlow = stageControls("Pre-Glow");
  EXPECT_EQ(keys(preGlow.essentials),
            (std::vector<std::string>{"preGlow", "preGlowThreshold", "preGlowSize",
                                      "preGlowFalloff"}));
  EXPECT_TRUE(preGlow.sections.empty());

  const StageControls glass = stageControls("Glass");
  EXPECT_EQ(keys(glass.essentials), (std::vector<std::string>{"curvature", "bloom", "vignette"}));
  ASSERT_EQ(glass.sections.size(), 5u);
  EXPECT_EQ(glass.sections[4].title, "Surface");
}

TEST(StageControls, ModulationIsLaidOutPerModulator) {
  const StageControls m = stageControls("Modulation");
  // The first modulator fills the essentials; the other seven get a section each.
  ASSERT_EQ(m.essentials.size(), 24u);
  EXPECT_EQ(m.essentials.front()->key, "mod1Target");
  EXPECT_EQ(m.essentials.back()->key, "mod1Enabled");
  ASSERT_EQ(m.sections.size(), 7u);
  for (std::size_t i = 0; i < m.sections.size(); ++i) {
    // Sections start at the second modulator: index 0 is "M2" with keys starting "mod2", index 6
    // is "M8" with "mod8".
    const std::string title = "M" + std::to_string(i + 2);
    EXPECT_EQ(m.sections[i].title, title);
    ASSERT_EQ(m.sections[i].controls.size(), 24u) << title;
    for (const ParamDescriptor* d : m.sections[i].controls) {
      EXPECT_TRUE(d->key.starts_with("mod" + std::to_string(i + 2))) << d->key;
    }
  }
}

TEST(StageControls, UnknownStagesAreEmpty) {
  // The lower-case name shows that lookup is case-sensitive, since "Modulation" does have
  // controls.
  for (std::string_view name : {"modulation", "Nowhere", ""}) {
    const StageControls c = stageControls(name);
    EXPECT_EQ(c.stage, name);
    EXPECT_TRUE(c.essentials.empty()) << name;
    EXPECT_TRUE(c.sections.empty()) << name;
  }
}

TEST(StageControls, EveryControlHasExactlyOnePlaceAndTriggerTimesNone) {
  std::map<std::string_view, int> placed;
  for (std::string_view stage : stagesByImportance()) {
    const StageControls c = stageControls(stage);
    auto count = [&](const ParamDescriptor* d) {
      EXPECT_EQ(d->group, stage) << d->key;
      ++placed[d->key];
    };
    for (const ParamDescriptor* d : c.essentials) count(d);
    for (const ControlSection& s : c.sections) {
      EXPECT_FALSE(s.controls.empty()) << s.title;
      for (const ParamDescriptor* d : s.controls) count(d);
    }
  }
  for (const ParamDescriptor& d : parameterDescriptors()) {
    // operator[] yields 0 for a key that was never counted, so a parameter left out of the layouts
    // fails here just as one placed twice does.
    EXPECT_EQ(placed[d.key], d.type == ParamType::TriggerTime ? 0 : 1) << d.key;
  }
  EXPECT_EQ(placed["syncKickAt"], 0);
  EXPECT_EQ(placed["degaussAt"], 0);
}

}  // namespace
}  // namespace orvelune
