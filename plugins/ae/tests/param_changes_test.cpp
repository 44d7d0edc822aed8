// The user's changes as the effect answers them: a look fills the hidden
// texts and brings the knobs and the groups home, Custom keeps and restores
// a group's values, a greyed setting snaps back, the controls' enabled
// states follow, and Save Look writes a file with the right message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "ae_host.h"
#include "halden_params.h"
#include "orvelune/ae/halden_slots.h"
#include "orvelune/host_requirements.h"
#include "orvelune/look_json.h"
#include "orvelune/plugin/look_menus.h"
#include "orvelune/plugin/plugin_ui.h"
#include "orvelune/user_looks.h"
#include "pre_render.h"

namespace orvelune::ae {
namespace {

using testing::Host;

class ParamChangesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(host.setUp(), PF_Err_NONE); }

  HaldenControls controls() {
    std::vector<PF_ParamDef*> list = host.paramList();
    return readHaldenControls(&host.in, paramsArray(list.data()));
  }
  double knob(int index) { return host.param(index).u.fs_d.value; }
  // The settings of a group as the host holds them.
  std::vector<double> settings(HaldenGroup group) {
    std::vector<double> values;
    const auto params = haldenGroupParams(group);
    for (std::size_t k = 0; k < params.size(); ++k) {
      values.push_back(readValue(params[k], host.param(haldenCustomIndex(group) + 1 + static_cast<int>(k))));
    }
    return values;
  }
  std::vector<double> homes(HaldenGroup group) {
    HaldenControls c = controls();
    c.groups[static_cast<std::size_t>(group)].reset();
    return haldenGroupValues(group, haldenParameters(c), 24.0);
  }
  PF_Err setCustom(HaldenGroup group, bool on) {
    host.param(haldenCustomIndex(group)).u.bd.value = on ? 1 : 0;
    return host.change(haldenCustomIndex(group));
  }

  Host host;
};

TEST_F(ParamChangesTest, ALookFillsTheTextsAndBringsKnobsAndGroupsHome) {
  const std::size_t handles = host.liveHandles();
  host.keyframes[6] = 2;  // Glow is animated
  host.param(6).u.fs_d.value = 12.0;
  host.param(7).u.fs_d.value = 3.0;
  host.param(36).u.fs_d.value = 0.77;  // a stale Curve while Screen follows the look

  const int clean = 1 + 122;  // after the one user look
  host.param(1).u.pd.value = clean + 1;
  ASSERT_EQ(host.change(1), PF_Err_NONE);
  EXPECT_EQ(host.text(136), "Clean Slate");
  EXPECT_EQ(host.text(137), "");
  const auto knobHomes = haldenHome(haldenLookParameters(122), 0);
  EXPECT_DOUBLE_EQ(knob(5), 100.0 * knobHomes[0]);
  EXPECT_DOUBLE_EQ(knob(7), 100.0 * knobHomes[2]);
  EXPECT_EQ(knob(6), 12.0);
  EXPECT_EQ(settings(HaldenGroup::Screen), homes(HaldenGroup::Screen));
  EXPECT_EQ(settings(HaldenGroup::Focus), homes(HaldenGroup::Focus));
  EXPECT_EQ(host.liveHandles(), handles);  // the replaced texts were given back

  // A user look keeps its record in the project.
  host.param(1).u.pd.value = 1;
  ASSERT_EQ(host.change(1), PF_Err_NONE);
  EXPECT_EQ(host.text(136), "Night");
  EXPECT_EQ(host.text(137), haldenLookSettings(haldenLookMenu()[0]));
  EXPECT_EQ(host.param(1).u.pd.value, 1);

  // A look this computer lacks shows the last item; choosing that item
  // keeps the texts.
  host.param(137).u.arb_d.value = host.handleWith(haldenTextBytes(toJson(CRTParameters())));
  host.param(136).u.arb_d.value = host.handleWith(haldenTextBytes("Gone"));
  const A_long last = static_cast<A_long>(haldenLookMenu().size()) + 1;
  ASSERT_EQ(host.change(3), PF_Err_NONE);
  EXPECT_EQ(host.param(1).u.pd.value, last);
  ASSERT_EQ(host.change(1), PF_Err_NONE);
  EXPECT_EQ(host.text(136), "Gone");
  EXPECT_EQ(host.param(1).u.pd.value, last);

  // Without the param utils suite nothing counts as animated.
  host.missingSuites.insert(kPFParamUtilsSuite);
  ASSERT_EQ(host.change(90), PF_Err_NONE);
  EXPECT_DOUBLE_EQ(knob(6), 100.0 * haldenHome(haldenLook(controls()), 0)[1]);
  EXPECT_NE(knob(6), 12.0);
}

TEST_F(ParamChangesTest, CustomKeepsAndRestoresTheGroupsValues) {
  for (HaldenGroup group : {HaldenGroup::Screen, HaldenGroup::Focus}) {
    SCOPED_TRACE(static_cast<int>(group));
    // Never saved: turning Custom on puts the group home.
    ASSERT_EQ(setCustom(group, true), PF_Err_NONE);
    EXPECT_EQ(settings(group), homes(group));
    // The user's own values, each away from home.
    const auto params = haldenGroupParams(group);
    std::vector<double> own;
    for (std::size_t k = 0; k < params.size(); ++k) {
      const ParamDescriptor& d = descriptor(params[k]);
      const double home = homes(group)[k];
      const double value = d.type == ParamType::Toggle   ? 1.0 - home
                           : d.type == ParamType::Choice ? (home == 0.0 ? d.maximum : 0.0)
                                                         : d.minimum + 0.37 * (d.maximum - d.minimum);
      PF_ParamDef& p = host.param(haldenCustomIndex(group) + 1 + static_cast<int>(k));
      writeValue(params[k], p, value);
      ASSERT_EQ(host.change(haldenCustomIndex(group) + 1 + static_cast<int>(k)), PF_Err_NONE);
      own.push_back(readValue(params[k], p));
    }
    EXPECT_EQ(settings(group), own);

    ASSERT_EQ(setCustom(group, false), PF_Err_NONE);
    EXPECT_EQ(host.param(haldenSavedIndex(group)).u.bd.value, 1);
    EXPECT_EQ(settings(group), homes(group));
    ASSERT_EQ(setCustom(group, true), PF_Err_NONE);
    EXPECT_EQ(settings(group), own);
  }
}

TEST_F(ParamChangesTest, GreyedSettingsSnapBackAndKeyframesAreKept) {
  const double home = host.param(36).u.fs_d.value;
  host.param(36).u.fs_d.value = home + 0.2;
  ASSERT_EQ(host.change(36), PF_Err_NONE);
  EXPECT_EQ(host.param(36).u.fs_d.value, home);

  host.keyframes[36] = 1;
  host.param(36).u.fs_d.value = home + 0.2;
  ASSERT_EQ(host.change(36), PF_Err_NONE);
  EXPECT_EQ(host.param(36).u.fs_d.value, home + 0.2);
}

TEST_F(ParamChangesTest, EnabledStatesFollowTheControls) {
  const auto disabled = [&](int index) { return (host.param(index).ui_flags & PF_PUI_DISABLED) != 0; };
  ASSERT_EQ(host.command(PF_Cmd_UPDATE_PARAMS_UI), PF_Err_NONE);
  EXPECT_GT(host.uiUpdates, 0);
  EXPECT_TRUE(disabled(14));   // Bend without a bend
  EXPECT_TRUE(disabled(36));   // Curve while Screen follows the look
  EXPECT_TRUE(disabled(84));   // Turbulence with the camera loop
  EXPECT_FALSE(disabled(5));
  EXPECT_FALSE(disabled(79));  // Rotate
  EXPECT_EQ(host.param(92).ui_flags, PF_PUI_INVISIBLE);  // saved flags are never touched

  // Nothing changed: nothing to tell the host.
  const int before = host.uiUpdates;
  ASSERT_EQ(host.command(PF_Cmd_UPDATE_PARAMS_UI), PF_Err_NONE);
  EXPECT_EQ(host.uiUpdates, before);

  host.param(13).u.pd.value = 3;
  ASSERT_EQ(host.change(13), PF_Err_NONE);
  EXPECT_FALSE(disabled(14));
  ASSERT_EQ(setCustom(HaldenGroup::Screen, true), PF_Err_NONE);
  EXPECT_FALSE(disabled(36));
  EXPECT_EQ(host.uiUpdates, before + 3 + 6);

  host.missingSuites.insert(kPFParamUtilsSuite);
  host.param(13).u.pd.value = 1;
  EXPECT_EQ(host.command(PF_Cmd_UPDATE_PARAMS_UI), PF_Err_NONE);
  EXPECT_FALSE(disabled(14));
}

TEST_F(ParamChangesTest, SaveLookWritesTheFileAndSaysWhere) {
  plugin::ScriptedUi ui;
  plugin::PluginUi* previous = plugin::setPluginUi(&ui);
  const std::filesystem::path looks = userLooksDirectory();
  const std::filesystem::path elsewhere = looks.parent_path() / "Elsewhere";
  ui.lookFiles = {std::nullopt, (looks / "Dusk.json").string(), (elsewhere / "Dawn.json").string(),
                  std::string("/proc/no-such-folder/Noon.json")};
  struct Case {
    bool premiere;
    std::string message;  // empty: nothing shown
  } cases[] = {
      {false, ""},
      {true,
       "Saved \"Dusk\". It's in your looks now (the Orvelune app and every plugin), and at the top of ORVELUNE's "
       "Look menu, under My Looks, next time you open Premiere."},
      {false,
       "Saved \"Dawn\". To have it in the Look menu, save it in the Looks folder (the one the dialog opens on)."},
      {false, "Orvelune couldn't save the look: "},
  };
  for (const Case& c : cases) {
    host.out = {};
    host.in.appl_id = c.premiere ? PF_FOUR_CHARS('P', 'r', 'M', 'r') : 0;
    ASSERT_EQ(host.change(91), PF_Err_NONE);
    EXPECT_TRUE(std::string(host.out.return_msg).starts_with(c.message)) << host.out.return_msg;
    EXPECT_EQ((host.out.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE) != 0, !c.message.empty());
  }
  EXPECT_EQ(ui.calls.front(), "chooseLookFile My Look in " + looks.string());
  CRTParameters saved;
  std::ifstream file(looks / "Dusk.json");
  const std::string json((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(fromJson(json, saved).ok());
  EXPECT_EQ(saved, timelineFeedbackParameters(haldenParameters(controls())));
  EXPECT_TRUE(std::filesystem::exists(elsewhere / "Dawn.json"));
  plugin::setPluginUi(previous);
  std::filesystem::remove(looks / "Dusk.json");
}

TEST_F(ParamChangesTest, TextsStayWhenTheHostCannotHoldNewOnes) {
  for (const auto& refuse : std::vector<std::function<void()>>{
           [&] { host.missingSuites.insert(kPFHandleSuite); }, [&] { host.failNewHandle = true; }}) {
    refuse();
    host.param(1).u.pd.value = 3;
    ASSERT_EQ(host.change(1), PF_Err_NONE);
    EXPECT_EQ(host.text(136), "");
    host.missingSuites.clear();
    host.failNewHandle = false;
  }
  host.param(1).u.pd.value = 3;
  ASSERT_EQ(host.change(1), PF_Err_NONE);
  EXPECT_EQ(host.text(136), "Signal Glow");
  // An index outside the list changes nothing.
  EXPECT_EQ(host.change(0), PF_Err_NONE);
  EXPECT_EQ(host.change(138), PF_Err_NONE);
}

}  // namespace
}  // namespace orvelune::ae
