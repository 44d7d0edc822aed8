// The Halden controls over a fake host's parameters: the user's changes and
// what the effect does with them, Reset Knobs as one host action, and the
// hidden look controls of an instance joining a document.
#include <gtest/gtest.h>

#include <cmath>

#include "fake_host.h"
#include "orvelune/ae/halden_slots.h"
#include "orvelune/fxplug/plugin.h"
#include "orvelune/look_json.h"
#include "orvelune/plugin/look_menus.h"
#include "orvelune/testing/log_capture.h"

namespace orvelune::fxplug {
namespace {

using testing::FakeHost;

class FxControlsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(plugIn.addParameters(nullptr)); }

  // Host identifiers of a group's settings and saved values.
  static ParameterId setting(HaldenGroup group, std::size_t k) {
    return haldenParameterIds()[static_cast<std::size_t>(ae::haldenCustomIndex(group)) + k];
  }
  static ParameterId saved(HaldenGroup group, std::size_t k) {
    return haldenParameterIds()[static_cast<std::size_t>(ae::haldenSavedIndex(group)) + k];
  }
  static ParameterId custom(HaldenGroup group) { return setting(group, 0) - 9; }
  static ParameterId savedFlag(HaldenGroup group) { return custom(group) + 1; }
  std::vector<double> settings(HaldenGroup group) {
    std::vector<double> values;
    for (std::size_t k = 0; k < haldenGroupParams(group).size(); ++k) {
      values.push_back(plugIn.settingValue(static_cast<std::size_t>(ae::haldenCustomIndex(group)) + k, {}, host));
    }
    return values;
  }
  std::vector<double> homes(HaldenGroup group) {
    HaldenControls controls = plugIn.controlsAtTime({}, host);
    controls.groups[static_cast<std::size_t>(group)].reset();
    std::vector<double> values = haldenGroupValues(group, haldenParameters(controls), 24.0);
    const auto params = haldenGroupParams(group);
    for (std::size_t j = 0; j < values.size(); ++j) {
      if (descriptor(params[j]).type != ParamType::Number) values[j] = std::round(values[j]);
    }
    return values;
  }
  void change(ParameterId id) { ASSERT_TRUE(plugIn.parameterChanged(id, {}, nullptr)); }

  FakeHost host;
  OrveluneToviPlugIn plugIn{&host};
};

TEST_F(FxControlsTest, GroupsFollowTheLookUntilCustom) {
  const HaldenGroup screen = HaldenGroup::Screen;
  const double home = host.param(setting(screen, 0)).number;
  host.param(setting(screen, 0)).number = home + 0.25;
  change(setting(screen, 0));
  EXPECT_EQ(host.param(setting(screen, 0)).number, home);
  EXPECT_EQ(settings(screen), homes(screen));

  // Custom for a group never saved: home, and then the user's values stay.
  host.param(custom(screen)).flag = true;
  change(custom(screen));
  EXPECT_EQ(settings(screen), homes(screen));
  host.param(setting(screen, 0)).number = home + 0.25;
  host.param(setting(screen, 2)).integer = 2;  // Mask
  change(setting(screen, 0));
  const std::vector<double> own = settings(screen);
  EXPECT_EQ(own[0], home + 0.25);

  // Off keeps them in the hidden slots and goes home; on brings them back.
  host.param(custom(screen)).flag = false;
  change(custom(screen));
  EXPECT_TRUE(host.param(savedFlag(screen)).flag);
  EXPECT_EQ(host.param(saved(screen, 0)).number, home + 0.25);
  EXPECT_EQ(host.param(saved(screen, 2)).number, 2.0);
  EXPECT_EQ(settings(screen), homes(screen));
  host.param(custom(screen)).flag = true;
  change(custom(screen));
  EXPECT_EQ(settings(screen), own);
}

TEST_F(FxControlsTest, AnimatedParametersAreNeverOverwritten) {
  const HaldenGroup focus = HaldenGroup::Focus;
  host.param(setting(focus, 0)).keyframes = 3;
  host.param(setting(focus, 0)).number = 17.0;
  host.param(21).keyframes = 1;  // Glow
  host.param(21).number = 4.0;
  host.param(22).number = 4.0;   // Bloom
  host.now = {48, 24};
  plugIn.resetKnobs();
  EXPECT_EQ(host.actions, (std::vector<std::string>{"start", "end"}));
  EXPECT_EQ(host.param(21).number, 4.0);
  EXPECT_NE(host.param(22).number, 4.0);
  EXPECT_EQ(host.param(setting(focus, 0)).number, 17.0);

  // Choices are written as whole numbers, halves away from zero; toggles
  // are on for anything but 0 (going home rounds before writing).
  const auto slot = [](HaldenGroup group, std::size_t k) {
    return static_cast<std::size_t>(ae::haldenCustomIndex(group)) + k;
  };
  plugIn.putSetting(slot(HaldenGroup::Screen, 2), 2.5, {}, host);  // Mask
  EXPECT_EQ(host.param(setting(HaldenGroup::Screen, 2)).integer, 3);
  for (const double value : {0.4, 0.0, 0.6}) {
    plugIn.putSetting(slot(focus, 1), value, {}, host);  // Accurate Lens Blur
    EXPECT_EQ(host.param(setting(focus, 1)).flag, value != 0.0) << value;
  }
}

TEST_F(FxControlsTest, PickingLooksKeepsThemInTheProject) {
  const auto& menu = haldenLookMenu();
  host.param(1).integer = 0;  // the user look
  change(1);
  EXPECT_EQ(host.param(9).text, "Night");
  EXPECT_EQ(host.param(10).text, haldenLookSettings(menu[0]));
  const auto knobs = haldenHome(menu[0].parameters, 0);
  EXPECT_DOUBLE_EQ(host.param(20).number, 100.0 * knobs[0]);

  host.param(1).integer = 3;  // a built-in look
  change(1);
  EXPECT_EQ(host.param(9).text, menu[3].name);
  EXPECT_EQ(host.param(10).text, "");

  // A saved look this computer lacks shows the last item, and choosing that
  // item changes nothing.
  host.param(9).text = "Gone";
  host.param(10).text = toJson(CRTParameters());
  plugIn.reconcileLook({});
  const int last = static_cast<int>(menu.size());
  EXPECT_EQ(host.param(1).integer, last);
  change(1);
  EXPECT_EQ(host.param(9).text, "Gone");
  EXPECT_EQ(host.param(1).integer, last);

  orvelune::testing::LogCapture log;
  host.refuseText.insert(9);
  host.param(1).integer = 2;
  change(1);
  EXPECT_EQ(log.count("3 fxplug: ORVELUNE TOVI: Final Cut refused to keep the picked look in the project."), 1u);
}

TEST_F(FxControlsTest, ControlsAreEnabledWhereTheyAct) {
  const auto disabled = [&](ParameterId id) { return (host.param(id).flags & kFlagDisabled) != 0; };
  plugIn.pluginInstanceAddedToDocument();
  EXPECT_TRUE(disabled(40));  // Bend, while the circuit is off
  EXPECT_TRUE(disabled(setting(HaldenGroup::Camera, 0)));
  EXPECT_FALSE(disabled(107));  // Offset Y, with the camera loop
  EXPECT_TRUE(disabled(110));   // Turbulence

  host.param(39).integer = 2;
  change(39);
  EXPECT_FALSE(disabled(40));
  EXPECT_FALSE(disabled(42));
  host.param(101).integer = 1;  // Edge Flow
  change(101);
  EXPECT_TRUE(disabled(107));
  EXPECT_FALSE(disabled(110));
  host.param(custom(HaldenGroup::Camera)).flag = true;
  change(custom(HaldenGroup::Camera));
  EXPECT_FALSE(disabled(setting(HaldenGroup::Camera, 0)));

  // The first setting protocol cannot change flags: nothing happens.
  host.missing.insert("setting6");
  host.param(39).integer = 0;
  change(39);
  EXPECT_FALSE(disabled(40));
}

TEST_F(FxControlsTest, TheTimelinesRate) {
  struct Case {
    std::uint32_t numerator, denominator;
    bool timing;
    std::pair<std::int64_t, std::int64_t> rate;
  } cases[] = {{30000, 1001, true, {30000, 1001}}, {0, 0, true, {24, 1}}, {25, 0, true, {24, 1}}, {25, 1, false, {24, 1}}};
  for (const Case& c : cases) {
    host.fpsNumerator = c.numerator;
    host.fpsDenominator = c.denominator;
    host.missing.erase("timing");
    if (!c.timing) host.missing.insert("timing");
    EXPECT_EQ(plugIn.timelineRate(), c.rate) << c.numerator << "/" << c.denominator;
  }
}

TEST_F(FxControlsTest, HiddenLookControlsJoinOlderProjects) {
  orvelune::testing::LogCapture log;
  host.params.erase(std::remove_if(host.params.begin(), host.params.end(),
                                   [](const testing::FakeParam& p) { return p.id == 9 || p.id == 10; }),
                    host.params.end());
  host.param(1).entries.clear();
  plugIn.prepareLookControls();
  EXPECT_TRUE(host.has(9));
  EXPECT_TRUE(host.has(10));
  EXPECT_EQ(host.param(1).entries, OrveluneToviPlugIn::lookMenuEntries());
  EXPECT_EQ(host.actions.back(), "menu default 1");

  host.popupError = "the menu is locked";
  plugIn.prepareLookControls();
  host.missing.insert("dynamic");
  plugIn.prepareLookControls();
  EXPECT_EQ(log.count("3 fxplug: ORVELUNE TOVI: Final Cut refused the Look menu: the menu is locked"), 1u);
  EXPECT_EQ(log.count("3 fxplug: ORVELUNE TOVI: Final Cut didn't provide its dynamic parameter API; saved looks "
                      "can't be kept."),
            1u);
}

}  // namespace
}  // namespace orvelune::fxplug
