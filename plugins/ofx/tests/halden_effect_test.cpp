// The compact effect: its page of Halden controls with the hidden look and
// saved-group parameters, and the binding that keeps the controls in line
// with each user change as one undo step.
#include <gtest/gtest.h>

#include <algorithm>

#include "halden_effect.h"
#include "halden_names.h"
#include "linked_host.h"
#include "orvelune/look_json.h"
#include "orvelune/plugin/look_menus.h"
#include "orvelune/plugin/plugin_ui.h"
#include "orvelune/user_looks.h"

namespace orvelune::ofx {
namespace {

using testing::EffectData;
using testing::Instance;
using testing::LinkedHost;
using testing::ParamData;

// The accessors read a parameter's static value, not its keyframes. A wrong type makes std::get
// throw, so number() suits double parameters and integer() suits choices, booleans and integers.
// Tests that assign param(...).value directly bypass the change action; userSet() writes the value
// and then tells the effect.
class HaldenEffectTest : public testing::EffectTest<HaldenEffect, 1> {
 protected:
  HaldenEffect& effect() { return effectObject(); }
  double number(const std::string& name) { return std::get<double>(param(name).value); }
  int integer(const std::string& name) { return std::get<int>(param(name).value); }
  bool enabled(const std::string& name) { return param(name).getInt(kOfxParamPropEnabled) != 0; }
};

TEST_F(HaldenEffectTest, ThePageShowsTheControlsAndHidesTheirState) {
  const auto children = description->param("Controls")->strings(kOfxParamPropPageChild);
  const auto onPage = [&](const std::string& name) {
    return std::find(children.begin(), children.end(), name) != children.end();
  };
  for (const char* visible : {"haldenLookMenu", "haldenVariation", "haldenBend", "haldenBendAmount",
                              "haldenCustomFilming", "haldenCurvature", "haldenFeedbackStyle", "haldenSaveLook"}) {
    EXPECT_TRUE(onPage(visible)) << visible;
  }
  // Hidden parameters must still be defined, since the project stores the picked look and the
  // saved group values in them. ASSERT stops the test before a null description could be used.
  for (const char* hidden : {"haldenLook", "haldenLookName", "haldenLookSettings", "haldenSavedFilming",
                             "haldenSavedCurvature", "haldenSavedMaskType", "haldenSavedLensBlurAccurate"}) {
    ASSERT_NE(description->param(hidden), nullptr) << hidden;
    EXPECT_FALSE(onPage(hidden)) << hidden;
  }
  EXPECT_EQ(description->param("haldenFilmingGroup")->getString(kOfxPropLabel), "Camera");
  EXPECT_EQ(description->param("haldenCustomFilming")->getString(kOfxPropLabel), "Custom Camera");
  EXPECT_EQ(description->param("haldenSavedMaskType")->type, kOfxParamTypeDouble);
  EXPECT_EQ(description->param("haldenSavedLensBlurAccurate")->type, kOfxParamTypeDouble);
  EXPECT_EQ(description->param("haldenMaskType")->type, kOfxParamTypeChoice);
  EXPECT_EQ(description->param("haldenFeedbackStyle")->getInt(kOfxParamPropAnimates), 0);
  // The style must state outright that it does not animate, while the hue must leave the property
  // unset, so has() is checked here instead of a value.
  EXPECT_FALSE(description->param("haldenFeedbackHue")->has(kOfxParamPropAnimates));
  EXPECT_EQ(description->param("haldenVariation")->type, kOfxParamTypeInteger);

  const auto options = description->param("haldenLookMenu")->strings(kOfxParamPropChoiceOption);
  // One option more than the menu has looks: the extra last one stands for a saved look that is
  // missing here.
  ASSERT_EQ(options.size(), haldenLookMenu().size() + 1);
  EXPECT_EQ(options.back(), "My Looks: Saved look not on this computer");
  EXPECT_EQ(options.front(), "My Looks: Night");
  EXPECT_EQ(options[1], "Screens: Orvelune");
  // The one user look takes option 0 and pushes the built-in looks down by one, so built-in look 0
  // is option 1.
  EXPECT_EQ(description->param("haldenLookMenu")->getInt(kOfxParamPropDefault), 1);
  // Knobs show percentages while homes are fractions, hence the factor 100; a home of 0.25 would
  // show as 25.
  EXPECT_DOUBLE_EQ(description->param("haldenScreen")->getDouble(kOfxParamPropDefault),
                   100.0 * haldenHome(haldenLookParameters(0), 0)[0]);
  EXPECT_EQ(description->param("haldenBend")->strings(kOfxParamPropChoiceOption),
            (std::vector<std::string>{"Off", "Ring", "FM", "Carrier", "Glitch"}));
}

TEST_F(HaldenEffectTest, ANewInstanceRendersTheStartingControls) {
  EXPECT_EQ(effect().valuesAt(0.0), haldenParameters(haldenStart()));
  EXPECT_FALSE(enabled("haldenBendAmount"));
  EXPECT_FALSE(enabled("haldenCurvature"));
  EXPECT_TRUE(enabled("haldenFeedbackZoom"));
  EXPECT_FALSE(enabled("haldenFeedbackEdge"));
}

TEST_F(HaldenEffectTest, PickingLooksMovesTheKnobsAndKeepsTheLooksIdentity) {
  // Built-in look 122 sits one place later in the menu because the user look Night comes first,
  // which makes it option 123.
  const int clean = 1 + 122;
  ASSERT_EQ(instance->userSet("haldenLookMenu", clean), kOfxStatOK);
  EXPECT_EQ(std::get<std::string>(param("haldenLookName").value), "Clean Slate");
  // A built-in look is kept by name alone; the settings text stays empty because the copy is for
  // user looks.
  EXPECT_EQ(std::get<std::string>(param("haldenLookSettings").value), "");
  const auto homes = haldenHome(haldenLookParameters(122), 0);
  EXPECT_DOUBLE_EQ(number("haldenGlow"), 100.0 * homes[1]);
  // However many knobs the pick moved, the host saw a single begin and end pair, so one undo takes
  // it all back.
  EXPECT_EQ(host.editBlocks, (std::vector<std::string>{"begin Orvelune Tovi", "end"}));

  // A user look keeps a copy of itself in the project.
  ASSERT_EQ(instance->userSet("haldenLookMenu", 0), kOfxStatOK);
  EXPECT_EQ(std::get<std::string>(param("haldenLookName").value), "Night");
  EXPECT_EQ(std::get<std::string>(param("haldenLookSettings").value), haldenLookSettings(haldenLookMenu()[0]));
  EXPECT_EQ(integer("haldenLookMenu"), 0);

  // A look this computer does not have shows the last option; choosing it
  // again changes nothing but re-homing.
  param("haldenLookName").value = std::string("Gone");
  // The name was written behind the effect's back, so the menu is still on Night. Beginning an
  // edit is what makes the effect match the menu to the name.
  ASSERT_EQ(instance->beginEdit(), kOfxStatOK);
  // Options are counted from 0 and there is one more than there are looks, so the number of looks
  // is itself the index of the last option.
  const int missing = static_cast<int>(haldenLookMenu().size());
  EXPECT_EQ(integer("haldenLookMenu"), missing);
  ASSERT_EQ(instance->userSet("haldenLookMenu", missing), kOfxStatOK);
  EXPECT_EQ(std::get<std::string>(param("haldenLookName").value), "Gone");
  EXPECT_EQ(integer("haldenLookMenu"), missing);

  // Keyframed knobs are never moved.
  param("haldenGlow").animation.keys = {{0.0, 12.0}};
  // Picking another look would re-home the glow knob, but its key at time 0 must still hold 12
  // afterwards.
  ASSERT_EQ(instance->userSet("haldenLookMenu", 1), kOfxStatOK);
  EXPECT_EQ(std::get<double>(param("haldenGlow").animation.keys.at(0.0)), 12.0);
}

TEST_F(HaldenEffectTest, BendsEnableTheirKnobs) {
  // Set directly because the knob is greyed while the bend is Off, and a user change to a greyed
  // setting could be put back.
  param("haldenBendAmount").value = 80.0;
  ASSERT_EQ(instance->userSet("haldenBend", 2), kOfxStatOK);
  EXPECT_TRUE(enabled("haldenBendAmount"));
  EXPECT_TRUE(enabled("haldenBendShape"));
  ASSERT_EQ(instance->userSet("haldenBend", 0), kOfxStatOK);
  EXPECT_FALSE(enabled("haldenBendTune"));
  // Turning the bend off greys its knobs but must not reset them, so the 80 is there when a bend
  // is picked again.
  EXPECT_EQ(number("haldenBendAmount"), 80.0);
}

TEST_F(HaldenEffectTest, GroupsFollowTheLookUntilTakenOverAndKeepWhatWasSet) {
  // Read before any change, as the look's own value that the group must return to whenever it is
  // off.
  const double home = number("haldenCurvature");
  // A greyed setting changed by the host goes straight back.
  ASSERT_EQ(instance->userSet("haldenCurvature", home + 0.2), kOfxStatOK);
  EXPECT_DOUBLE_EQ(number("haldenCurvature"), home);

  // Taken over: the change stays and renders.
  ASSERT_EQ(instance->userSet("haldenCustomScreen", 1), kOfxStatOK);
  EXPECT_TRUE(enabled("haldenCurvature"));
  ASSERT_EQ(instance->userSet("haldenCurvature", 0.13), kOfxStatOK);
  EXPECT_EQ(number("haldenCurvature"), 0.13);
  // The rendered parameters hold floats, so the double 0.13 on the control is compared at float
  // precision.
  EXPECT_FLOAT_EQ(effect().valuesAt(0.0).curvature, 0.13f);

  // Off: saved, and the look's value shows; on again: restored.
  ASSERT_EQ(instance->userSet("haldenCustomScreen", 0), kOfxStatOK);
  // The 1 marks that the group has saved values; the next line checks the value itself, taken
  // before the look's value replaced it on the control.
  EXPECT_EQ(integer("haldenSavedScreen"), 1);
  EXPECT_EQ(number("haldenSavedCurvature"), 0.13);
  EXPECT_DOUBLE_EQ(number("haldenCurvature"), home);
  EXPECT_FALSE(enabled("haldenCurvature"));
  ASSERT_EQ(instance->userSet("haldenCustomScreen", 1), kOfxStatOK);
  EXPECT_EQ(number("haldenCurvature"), 0.13);

  // Other controls re-home the groups that are off; keyframes are kept.
  param("haldenMaskType").animation.keys = {{0.0, 2}};
  ASSERT_EQ(instance->userSet("haldenCustomScreen", 0), kOfxStatOK);
  EXPECT_EQ(param("haldenMaskType").animation.keys.size(), 1u);
  ASSERT_EQ(instance->userSet("haldenScreen", 100.0), kOfxStatOK);
  // The expected value is worked out again from what now renders, because moving the screen knob
  // can change the look's curvature and the earlier home need not hold. Curvature is the first
  // value of the screen group.
  EXPECT_DOUBLE_EQ(number("haldenCurvature"),
                   haldenGroupValues(HaldenGroup::Screen, effect().valuesAt(0.0), 24.0)[0]);

  // Every user change was one undo step of its own.
  const auto begins = std::count(host.editBlocks.begin(), host.editBlocks.end(), "begin Orvelune Tovi");
  // Each block logs one begin and one end. If twice the named begins equals the whole log, no
  // block had another name and none was left open.
  EXPECT_EQ(begins * 2, static_cast<long>(host.editBlocks.size()));
  // The seven userSet() calls above give seven blocks, including the first one, whose change was
  // put straight back.
  EXPECT_EQ(begins, 7);
}

TEST_F(HaldenEffectTest, TimeChangesOnlyRefreshWhatIsEnabled) {
  // Written without a change action, so the time change below is the first chance for the effect
  // to see that the group is on.
  param("haldenCustomSignal").value = 1;
  // Forget the writes made while the instance was set up, so that the check below sees just those
  // caused by the time change.
  host.pluginSets.clear();
  ASSERT_EQ(instance->timeChanged("haldenNoise", 12.0), kOfxStatOK);
  EXPECT_TRUE(host.pluginSets.empty());
  EXPECT_TRUE(host.editBlocks.empty());
  EXPECT_TRUE(enabled("haldenNoise"));
}

TEST_F(HaldenEffectTest, SavingALookProposesMyLookAndChangesNoParameter) {
  // This is the path the fake file dialog will answer with. Its file name, not the proposed My
  // Look, becomes the name of the saved look.
  ui.lookFiles = {(userLooksDirectory() / "Tovi Take.json").string()};
  host.pluginSets.clear();
  ASSERT_EQ(instance->userPress("haldenSaveLook"), kOfxStatOK);
  EXPECT_EQ(ui.calls.back(), "chooseLookFile My Look in " + userLooksDirectory().string());
  EXPECT_TRUE(host.pluginSets.empty());
  EXPECT_TRUE(host.editBlocks.empty());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text,
            "Saved \"Tovi Take\". It's in your looks now (the Orvelune app and every plugin), and at the top of "
            "ORVELUNE's Look menu, under My Looks, next time you open Resolve.");
  const auto saved = readUserLooks(userLooksDirectory());
  const auto it = std::find_if(saved.begin(), saved.end(), [](const LookEntry& e) { return e.name == "Tovi Take"; });
  ASSERT_NE(it, saved.end());
  // The look is read back from disk and compared exactly, so writing and reading must not lose any
  // precision in the parameters.
  EXPECT_EQ(it->parameters, effect().valuesAt(0.0));
}

}  // namespace
}  // namespace orvelune::ofx
