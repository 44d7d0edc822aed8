// The full effect's page, its binding to the look, and the look actions the
// user triggers through the host: applying and stepping through looks,
// resets with and without animation, surprise and mutate, saving, the audio
// file controls and the panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "linked_host.h"
#include "orvelune/look_json.h"
#include "orvelune/macros.h"
#include "orvelune/plugin/control_layout.h"
#include "orvelune/plugin/look_menus.h"
#include "orvelune/plugin/plugin_ui.h"
#include "orvelune/presets.h"
#include "orvelune/testing/log_capture.h"
#include "orvelune/user_looks.h"
#include "orvelune_effect.h"
#include "parameter_binding.h"

namespace orvelune::ofx {
namespace {

using testing::EffectData;
using testing::Instance;
using testing::LinkedHost;
using testing::ParamData;

// The page is itself a parameter, named "Controls". Its child list gives the order in which a host
// shows the controls.
std::vector<std::string> pageChildren(const EffectData& data) {
  return data.param("Controls")->strings(kOfxParamPropPageChild);
}

// Gives an empty string for a top-level parameter and also for a name that does not exist, so an
// empty result alone does not prove that the parameter is there.
std::string parentOf(const EffectData& data, const std::string& name) {
  const ParamData* p = data.param(name);
  return p && p->has(kOfxParamPropParent) ? p->getString(kOfxParamPropParent) : std::string();
}

// Tests work from both ends: param() reaches the value the host stores, effect() the plug-in
// object that reads it. Menu indices are looked up by name because user looks come first and shift
// the built-in ones.
class FullEffectTest : public testing::EffectTest<OrveluneEffect, 0> {
 protected:
  OrveluneEffect& effect() { return effectObject(); }
  int menuIndex(std::string_view name) { return indexOf(lookMenu(), name); }
};

TEST_F(FullEffectTest, ThePageHoldsEveryLookParameterOnceWithItsRangeDefaultAndLabel) {
  const std::vector<std::string> children = pageChildren(*description);
  // The size check alone would miss a control listed twice while another is left out, since the
  // two errors cancel. Counting each name first closes that gap.
  std::map<std::string, int> seen;
  for (const std::string& child : children) ++seen[child];
  for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << name;
  EXPECT_EQ(children.size(), description->params.size() - 1);  // all but the page itself

  for (const ParamDescriptor& d : parameterDescriptors()) {
    const ParamData* p = description->param(std::string(d.key));
    ASSERT_NE(p, nullptr) << d.key;
    EXPECT_FALSE(p->getString(kOfxPropLabel).empty()) << d.key;
    switch (d.type) {
      case ParamType::Toggle:
        EXPECT_EQ(p->type, kOfxParamTypeBoolean);
        break;
      case ParamType::Choice:
        EXPECT_EQ(p->type, kOfxParamTypeChoice);
        EXPECT_EQ(p->strings(kOfxParamPropChoiceOption), controlChoiceLabels(d)) << d.key;
        break;
      case ParamType::Number:
      case ParamType::TriggerTime:
        EXPECT_EQ(p->type, kOfxParamTypeDouble);
        EXPECT_EQ(p->getDouble(kOfxParamPropMin), d.minimum) << d.key;
        EXPECT_EQ(p->getDouble(kOfxParamPropMax), d.maximum) << d.key;
        break;
    }
  }
  const ParamData& scanlines = *description->param("scanlines");
  EXPECT_EQ(scanlines.getDouble(kOfxParamPropDefault), 480.0);
  // One step is a hundredth of the parameter's range, so a range of 1000 would step by 10.
  EXPECT_EQ(scanlines.getDouble(kOfxParamPropIncrement), (descriptor(ParamId::scanlines).maximum - descriptor(ParamId::scanlines).minimum) / 100.0);
  EXPECT_EQ(scanlines.getString(kOfxParamPropScriptName), "scanlines");
  EXPECT_EQ(description->param("syncKickAt")->getString(kOfxPropLabel), "Kick At (s)");
  EXPECT_EQ(description->param("syncKickAtNow")->getString(kOfxPropLabel), "Kick Now");
  // This bounds the slider only; the hard limit is the maximum compared in the loop above.
  EXPECT_EQ(description->param("syncKickAt")->getDouble(kOfxParamPropDisplayMax), 600.0);
}

TEST_F(FullEffectTest, QuickSectionsShapeKnobsModulatorsAndMoments) {
  const EffectData& d = *description;
  EXPECT_EQ(parentOf(d, "flatScreen"), "groupQuickPicture");
  EXPECT_EQ(parentOf(d, "intensity"), "groupQuickShape");
  EXPECT_EQ(parentOf(d, "exposure"), "groupDisplay");
  EXPECT_EQ(d.param("groupDisplay")->getInt(kOfxParamPropGroupOpen), 1);
  EXPECT_EQ(d.param("groupQuickShape")->getInt(kOfxParamPropGroupOpen), 0);

  int knobs = 0;
  // Knob names are this prefix followed by the macro's key. The label is separate from the key:
  // "loop" is shown as "Tunnel". No knob exists for "screen", so code that builds these names must
  // expect a null there.
  for (const auto& p : d.params) knobs += p->name.starts_with("orveluneShape") ? 1 : 0;
  EXPECT_EQ(knobs, 11);
  EXPECT_EQ(d.param("orveluneShapescanlines")->getString(kOfxPropLabel), "Lines");
  EXPECT_EQ(d.param("orveluneShapeloop")->getString(kOfxPropLabel), "Tunnel");
  EXPECT_EQ(d.param("orveluneShapescreen"), nullptr);

  EXPECT_EQ(d.param("groupCamera.Bulge")->getString(kOfxPropLabel), "Lens Warp");
  EXPECT_EQ(parentOf(d, "orveluneFocusMaskInvert"), parentOf(d, "orveluneFocusMaskFeather"));
  // The first modulator sits directly in the modulation group and starts open; the fifth lies one
  // level deeper, in the "additional" group.
  EXPECT_EQ(parentOf(d, "groupModulation.M1"), "groupModulation");
  EXPECT_EQ(d.param("groupModulation.M1")->getInt(kOfxParamPropGroupOpen), 1);
  EXPECT_EQ(parentOf(d, "groupModulation.M5"), "groupModulation.additional");
  EXPECT_EQ(parentOf(d, "groupModulation.M5.Clock"), "groupModulation.M5");
  EXPECT_EQ(parentOf(d, "groupBent.Ringing Band 2.Voltage Window"), "groupBent.Ringing Band 2");
  EXPECT_EQ(parentOf(d, "groupScreen"), "");

  const std::vector<std::string> children = pageChildren(d);
  // A name that is not on the page gives children.size() instead of an error. The button must come
  // straight after the menu it serves.
  const auto at = [&](const std::string& name) { return std::find(children.begin(), children.end(), name) - children.begin(); };
  EXPECT_EQ(at("orveluneChooseTarget3"), at("mod3Target") + 1);
  std::vector<std::string> moments;
  // Collected in page order, so this also proves that each of the four times is followed by its
  // own Now and Clear buttons.
  for (const std::string& child : children) {
    if (parentOf(d, child) == "groupMoments") moments.push_back(child);
  }
  EXPECT_EQ(moments, (std::vector<std::string>{"syncKickAt", "syncKickAtNow", "syncKickAtClear", "powerOffAt",
                                               "powerOffAtNow", "powerOffAtClear", "degaussAt", "degaussAtNow",
                                               "degaussAtClear", "feedbackResetAt", "feedbackResetAtNow",
                                               "feedbackResetAtClear"}));
}

TEST_F(FullEffectTest, TheLookMenuStartsOnLivingRoomTvAfterTheUserLooks) {
  const ParamData& preset = *description->param("orvelunePreset");
  const auto options = preset.strings(kOfxParamPropChoiceOption);
  // One user look from the fixture plus the built-in ones. Adding or removing a built-in look
  // means changing this number.
  ASSERT_EQ(options.size(), 1u + 123u);
  EXPECT_EQ(options[0], "My Looks \u00B7 Night");
  EXPECT_EQ(preset.getInt(kOfxParamPropDefault), menuIndex("Living Room TV"));
  // Finds the look again in the menu without its first entry and adds 1, which shows that the user
  // look shifts the built-in ones by exactly one place.
  EXPECT_EQ(preset.getInt(kOfxParamPropDefault), 1 + indexOf(std::vector<LookEntry>(lookMenu().begin() + 1, lookMenu().end()), "Living Room TV"));
  EXPECT_NE(preset.getString(kOfxParamPropHint).find("\n\nMy Looks \u00B7 Night: Your saved look.\n"), std::string::npos);
  EXPECT_EQ(preset.getInt(kOfxParamPropAnimates), 0);
  // The look's name is kept in a hidden parameter beside the index. The index moves when user
  // looks come and go; the name lets the plug-in find the look again when the controls open.
  EXPECT_EQ(description->param("orveluneLookName")->getInt(kOfxParamPropSecret), 1);
}

TEST_F(FullEffectTest, TriggerTimesFireAtTheirLastKeyframe) {
  ParamData& kick = param("syncKickAt");
  // Keys map a frame to a time in seconds. The value in force is that of the last key at or before
  // the frame, with no interpolation: at frame 119 a linear curve would give about 4.96, but the
  // answer has to stay 2. Before the first key the result is -1, meaning no trigger.
  kick.animation.keys = {{48.0, 2.0}, {120.0, 5.0}};
  const struct {
    double time;
    float value;
  } cases[] = {{10, -1.0f}, {48, 2.0f}, {119, 2.0f}, {120, 5.0f}, {500, 5.0f}};
  for (const auto& c : cases) EXPECT_EQ(effect().valuesAt(c.time).syncKickAt, c.value) << c.time;

  // Now and Clear.
  param("powerOffAt").value = -1.0;
  // Without keyframes, Now writes the plain value and adds no key.
  ASSERT_EQ(instance->userPress("powerOffAtNow", 48.0), kOfxStatOK);
  EXPECT_EQ(std::get<double>(param("powerOffAt").value), 2.0);  // frame 48 at 24 fps
  ASSERT_EQ(instance->userPress("syncKickAtNow", 72.0), kOfxStatOK);
  // This parameter is animated, so Now adds a key at the current frame instead: frame 72 at 24 fps
  // gives 72 / 24 = 3.0 seconds, between the two existing keys.
  EXPECT_EQ(kick.animation.keys.size(), 3u);
  EXPECT_EQ(std::get<double>(kick.animation.keys.at(72.0)), 3.0);
  // Clear drops every key and also resets the plain value to -1; a value left behind would still
  // trigger.
  ASSERT_EQ(instance->userPress("syncKickAtClear", 72.0), kOfxStatOK);
  EXPECT_TRUE(kick.animation.keys.empty());
  EXPECT_EQ(std::get<double>(kick.value), -1.0);
}

TEST_F(FullEffectTest, ShapeKnobsApplyMacros) {
  // Taken before the knob moves, so the expected result is the macro applied to the untouched
  // look. 0.5 is exact in both float and double, which makes the strict comparison fair.
  const CRTParameters base = effect().valuesAt(0.0);
  param("orveluneShapeage").value = 0.5;
  MacroAmounts amounts{};
  amounts[static_cast<std::size_t>(Macro::age)] = 0.5f;
  EXPECT_EQ(effect().valuesAt(0.0), applyMacros(base, amounts));
}

TEST_F(FullEffectTest, LookStepsWrapAndThePluginsOwnEditsApplyNothing) {
  orvelune::testing::LogCapture log;
  const int last = static_cast<int>(lookMenu().size()) - 1;
  // Starts on the last entry so that Next has to wrap to 0, the user look "Night". Previous then
  // wraps back from 0 to the last.
  param("orvelunePreset").value = last;
  ASSERT_EQ(instance->userPress("orveluneNextLook"), kOfxStatOK);
  EXPECT_EQ(std::get<int>(param("orvelunePreset").value), 0);
  EXPECT_EQ(std::get<std::string>(param("orveluneLookName").value), "Night");
  EXPECT_EQ(effect().valuesAt(0.0).noise, 0.25f);
  ASSERT_EQ(instance->userPress("orvelunePreviousLook"), kOfxStatOK);
  EXPECT_EQ(std::get<int>(param("orvelunePreset").value), last);
  // Each press is a single begin/end pair, so the host can undo it as one step however many
  // parameters the look writes.
  EXPECT_EQ(host.editBlocks, (std::vector<std::string>{"begin Orvelune Look", "end", "begin Orvelune Look", "end"}));
  EXPECT_EQ(log.count("1 ofx: applied look '"), 2u);

  // The host reports the plug-in's own changes back: nothing is applied again.
  ASSERT_EQ(instance->deliverPluginEdits(), kOfxStatOK);
  EXPECT_EQ(log.count("1 ofx: applied look '"), 2u);

  // The user's pick applies the look in one step.
  ASSERT_EQ(instance->userSet("orvelunePreset", menuIndex("Web Rip")), kOfxStatOK);
  EXPECT_EQ(effect().valuesAt(0.0), parametersFor("Web Rip"));
  // Four entries from the two steps plus one pair for this pick. The reports delivered above
  // opened no block.
  EXPECT_EQ(host.editBlocks.size(), 6u);
}

TEST_F(FullEffectTest, ResettingAnAnimatedEffectAsksFirst) {
  const int webRip = menuIndex("Web Rip");
  // Written straight into the store, so only the menu names the look; its values are not applied
  // until a button is pressed.
  param("orvelunePreset").value = webRip;
  param("noise").animation.keys = {{0.0, 0.1}, {10.0, 0.5}};
  param("flatScreen").animation.keys = {{0.0, 1}};

  // The scripted interface answers the next question from this list, so each press that should ask
  // gets an answer first.
  ui.resets = {plugin::PluginUi::Cancelled};
  ASSERT_EQ(instance->userPress("orveluneApplyPreset"), kOfxStatOK);
  EXPECT_EQ(ui.calls, std::vector<std::string>{"chooseAnimatedReset Reset to Look"});
  // The question comes before the edit block opens, so a cancelled reset leaves no empty undo
  // step.
  EXPECT_TRUE(host.editBlocks.empty());
  EXPECT_EQ(param("noise").animation.keys.size(), 2u);

  ui.resets = {plugin::PluginUi::KeepAnimation};
  ASSERT_EQ(instance->userPress("orveluneApplyPreset"), kOfxStatOK);
  // With animation kept, keyed parameters are passed over and the others take the look's values;
  // scanlines has no keys and shows that.
  EXPECT_EQ(param("noise").animation.keys.size(), 2u);
  EXPECT_EQ(param("flatScreen").animation.keys.size(), 1u);
  EXPECT_FLOAT_EQ(static_cast<float>(std::get<double>(param("scanlines").value)), parametersFor("Web Rip").scanlines);
  EXPECT_EQ(host.editBlocks, (std::vector<std::string>{"begin Orvelune Reset to Look", "end"}));

  ui.resets = {plugin::PluginUi::RemoveAnimation};
  ASSERT_EQ(instance->userPress("orveluneCleanSlate"), kOfxStatOK);
  EXPECT_TRUE(param("noise").animation.keys.empty());
  // Frame 5 lies between the old noise keys at 0 and 10, where leftover animation would give about
  // 0.3 instead of the Clean Slate value.
  EXPECT_EQ(effect().valuesAt(5.0), parametersFor("Clean Slate"));
  EXPECT_EQ(std::get<int>(param("orvelunePreset").value), menuIndex("Clean Slate"));
  EXPECT_EQ(host.editBlocks.back(), "end");
  // The cancelled press added nothing and the kept-animation reset took entries 0 and 1, so this
  // block begins at 2.
  EXPECT_EQ(host.editBlocks[2], "begin Orvelune Start from Scratch");

  // Without animation nothing is asked.
  ui.calls.clear();
  ASSERT_EQ(instance->userPress("orveluneApplyPreset"), kOfxStatOK);
  EXPECT_TRUE(ui.calls.empty());
}

TEST_F(FullEffectTest, SurpriseAndMutateChangeTheLookInOneStepEach) {
  const CRTParameters before = effect().valuesAt(0.0);
  param("orveluneShapeage").value = 0.4;
  param("orveluneShapeglow").value = 0.2;
  // One knob is keyed and the other is not, because Surprise treats them differently: it sets
  // unkeyed knobs to 0 and leaves the user's animation alone.
  param("orveluneShapeglow").animation.keys = {{0.0, 0.2}};
  ASSERT_EQ(instance->userPress("orveluneSurprise"), kOfxStatOK);
  const CRTParameters surprised = effect().valuesAt(0.0);
  EXPECT_NE(surprised, before);
  EXPECT_EQ(std::get<double>(param("orveluneShapeage").value), 0.0);     // unkeyed knobs centred
  EXPECT_EQ(param("orveluneShapeglow").animation.keys.size(), 1u);       // keyed ones kept

  param("orveluneShapeage").value = 0.3;
  // Unlike Surprise, Mutate leaves the knobs where they are. Two presses in a row have to give
  // different looks, which needs a fresh seed each time; nextSeed() is checked for that at the
  // end.
  ASSERT_EQ(instance->userPress("orveluneMutate"), kOfxStatOK);
  const CRTParameters once = effect().valuesAt(0.0);
  ASSERT_EQ(instance->userPress("orveluneMutate"), kOfxStatOK);
  EXPECT_NE(effect().valuesAt(0.0), once);
  EXPECT_EQ(std::get<double>(param("orveluneShapeage").value), 0.3);  // Mutate keeps the knobs
  EXPECT_EQ(host.editBlocks, (std::vector<std::string>{"begin Orvelune Surprise", "end", "begin Orvelune Mutate", "end",
                                                       "begin Orvelune Mutate", "end"}));
  EXPECT_NE(nextSeed(), nextSeed());
}

TEST_F(FullEffectTest, ASavedLookLandsInTheLibraryAndLoadsBack) {
  const std::filesystem::path looks = userLooksDirectory();
  param("orvelunePreset").value = menuIndex("Web Rip");
  ASSERT_EQ(instance->userSet("orvelunePreset", menuIndex("Web Rip")), kOfxStatOK);
  // Moved away from the chosen look, so the file has to hold the current values and not a copy of
  // Web Rip.
  param("noise").value = 0.42;
  // The file's stem becomes the look's name: "Tape Night.json" is saved as "Tape Night".
  ui.lookFiles = {(looks / "Tape Night.json").string()};
  ASSERT_EQ(instance->userPress("orveluneSaveLook", 0.0), kOfxStatOK);
  // The dialog is offered the current look's name and opens in the Looks folder.
  EXPECT_EQ(ui.calls.back(), "chooseLookFile Web Rip in " + looks.string());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].type, kOfxMessageMessage);
  EXPECT_EQ(host.messages[0].text,
            "Saved \"Tape Night\". It's in your looks now (the Orvelune app and every plugin), and at the top of this "
            "Look menu, under My Looks, next time you open Resolve.");
  EXPECT_EQ(std::get<std::string>(param("orveluneLookName").value), "Tape Night");

  // Read from disk, not from the menu, which lists new looks only after a restart. The exact
  // comparison below needs every float to survive the trip through JSON unchanged.
  const auto saved = readUserLooks(looks);
  const auto it = std::find_if(saved.begin(), saved.end(), [](const LookEntry& e) { return e.name == "Tape Night"; });
  ASSERT_NE(it, saved.end());
  EXPECT_EQ(it->parameters, effect().valuesAt(0.0));
  EXPECT_FLOAT_EQ(it->parameters.noise, 0.42f);

  // Elsewhere: written, with the note that the menu will not show it.
  const std::filesystem::path elsewhere = looks.parent_path() / "Elsewhere";
  std::filesystem::create_directories(elsewhere);
  ui.lookFiles = {(elsewhere / "Other.json").string()};
  ASSERT_EQ(instance->userPress("orveluneSaveLook", 0.0), kOfxStatOK);
  EXPECT_TRUE(std::filesystem::exists(elsewhere / "Other.json"));
  EXPECT_EQ(host.messages.back().text,
            "Saved \"Other\". To have it in the Look menu, save it in the Looks folder (the one the dialog opens on).");

  // A folder that cannot be written: an error message, the name unchanged.
  ui.lookFiles = {(elsewhere / "Other.json" / "x.json").string()};
  // "Other.json" is a regular file from the previous step, so nothing can be created beneath it.
  // The save fails whatever permissions the test runs with.
  ASSERT_EQ(instance->userPress("orveluneSaveLook", 0.0), kOfxStatOK);
  EXPECT_EQ(host.messages.back().type, kOfxMessageError);
  EXPECT_TRUE(host.messages.back().text.starts_with("Orvelune couldn't save the look: ")) << host.messages.back().text;
  // The name changes only after a successful save, so the one from the save before remains.
  EXPECT_EQ(std::get<std::string>(param("orveluneLookName").value), "Other");
}

TEST_F(FullEffectTest, AudioFileControls) {
  EXPECT_EQ(std::get<std::string>(param("orveluneAudioStatus").value),
            "No file selected. Resolve cannot supply timeline audio.");
  EXPECT_EQ(param("orveluneClearAudio").getInt(kOfxParamPropEnabled), 0);

  // The first answer cancels the dialog, the second picks a file. The path need not exist: the
  // status line shows just its last part, and choosing the file does not fail.
  ui.audioFiles = {std::nullopt, std::string("/nowhere/song.wav")};
  ASSERT_EQ(instance->userPress("orveluneChooseAudio"), kOfxStatOK);
  EXPECT_EQ(std::get<std::string>(param("orveluneAudioFile").value), "");
  ASSERT_EQ(instance->userPress("orveluneChooseAudio"), kOfxStatOK);
  EXPECT_EQ(std::get<std::string>(param("orveluneAudioFile").value), "/nowhere/song.wav");
  EXPECT_EQ(std::get<std::string>(param("orveluneAudioStatus").value), "song.wav");
  // The Clear button is enabled only while a path is set.
  EXPECT_EQ(param("orveluneClearAudio").getInt(kOfxParamPropEnabled), 1);
  ASSERT_EQ(instance->userPress("orveluneClearAudio"), kOfxStatOK);
  EXPECT_EQ(std::get<std::string>(param("orveluneAudioFile").value), "");
  // Two presses on Choose but a single "Audio File" block: the cancelled one edits nothing.
  EXPECT_EQ(host.editBlocks, (std::vector<std::string>{"begin Orvelune Audio File", "end",
                                                       "begin Orvelune Clear Audio File", "end"}));
  // The dialog receives the current path. It is still empty after the cancelled press, hence the
  // trailing space.
  EXPECT_EQ(ui.calls[1], "chooseAudioFile ");
}

TEST_F(FullEffectTest, PanelsPickTargetsAndLooks) {
  param("mod3Target").value = 4;
  // Three answers in turn: cancelled, the target already set, and a new one. Only the third may
  // write, so a single edit block remains and picking the same target leaves no undo step.
  ui.targets = {std::nullopt, 4, 17};
  for (int press = 0; press < 3; ++press) ASSERT_EQ(instance->userPress("orveluneChooseTarget3", 2.0), kOfxStatOK);
  EXPECT_EQ(std::get<int>(param("mod3Target").value), 17);
  EXPECT_EQ(host.editBlocks, (std::vector<std::string>{"begin Orvelune Mod 3 Target", "end"}));
  EXPECT_EQ(ui.calls[0], "chooseModulationTarget 3 4");

  ASSERT_EQ(instance->userPress("orveluneFindControls"), kOfxStatOK);
  EXPECT_EQ(ui.calls.back(), "findControls");

  // The browser gets the source frame the host supplies, or a notice.
  ui.looks = {std::nullopt, menuIndex("Web Rip")};
  // No Source is connected yet, so the browser still opens, but with a notice in place of a frame.
  ASSERT_EQ(instance->userPress("orveluneBrowseLooks", 3.0), kOfxStatOK);
  EXPECT_EQ(ui.lastFrame, nullptr);
  EXPECT_EQ(ui.lastNotice,
            "Resolve could not supply this input frame. Demo Image is available; reopen Browse Looks to try again.");
  auto picture = std::make_shared<testing::TestImage>(40, 20);
  instance->connect("Source", [&](double) { return picture; });
  ASSERT_EQ(instance->userPress("orveluneBrowseLooks", 3.0), kOfxStatOK);
  ASSERT_NE(ui.lastFrame, nullptr);
  EXPECT_EQ(ui.lastFrame->width, 40u);
  // The button was pressed at time 3.0, and that frame number travels with the picture.
  EXPECT_EQ(ui.lastFrame->clock.frame, 3);
  EXPECT_TRUE(ui.lastNotice.empty());
  EXPECT_EQ(effect().valuesAt(0.0), parametersFor("Web Rip"));
  EXPECT_EQ(std::get<int>(param("orvelunePreset").value), menuIndex("Web Rip"));
  // The host's image has been given back although the interface still holds lastFrame, so the
  // browser does not keep host images out.
  EXPECT_EQ(host.imagesOut, 0);
}

TEST_F(FullEffectTest, OpeningTheControlsFindsTheLookByName) {
  // Saved when the menu had no user looks: index 1 named "Living Room TV".
  ASSERT_EQ(displayPresets()[1].name, "Living Room TV");
  // With a user look in front, this stored index now points one entry too early. The name is the
  // authority: opening the controls moves the index to where that name stands today.
  param("orvelunePreset").value = 1;
  param("orveluneLookName").value = std::string("Living Room TV");
  ASSERT_EQ(instance->beginEdit(), kOfxStatOK);
  EXPECT_EQ(std::get<int>(param("orvelunePreset").value), menuIndex("Living Room TV"));

  // A project without a name takes the built-in look at its index.
  param("orveluneLookName").value = std::string();
  param("orvelunePreset").value = 5;
  // With no name to go by, the index is read against the built-in list alone. Built-in look 5
  // gives the name, and the single user look in front makes its menu index 5 + 1 = 6.
  ASSERT_EQ(instance->beginEdit(), kOfxStatOK);
  EXPECT_EQ(std::get<std::string>(param("orveluneLookName").value), displayPresets()[5].name);
  EXPECT_EQ(std::get<int>(param("orvelunePreset").value), 6);
}

TEST_F(FullEffectTest, RefreshingUnchangedStatesTalksToNobody) {
  ParameterBinding binding(effect());
  // The first refresh may write any state that is not yet known, so the count is taken after it.
  // The second finds nothing changed and must not touch the host at all, which requires the
  // binding to remember what it last wrote.
  binding.refreshEnabled(0.0);
  const int writes = host.propertyWrites;
  binding.refreshEnabled(0.0);
  EXPECT_EQ(host.propertyWrites, writes);
  // A look that switches a stage on enables its controls and relabels.
  param("mod2Enabled").value = 1;
  param("mod2Target").value = 5;
  param("mod2Depth").value = 0.5;
  // The values were put in the store without any change action, so the refresh has to read them
  // itself and notice the difference.
  binding.refreshEnabled(0.0);
  EXPECT_GT(host.propertyWrites, writes);
  EXPECT_TRUE(param("groupModulation.M2").getString(kOfxPropLabel).starts_with("Mod 2: "));
}

}  // namespace
}  // namespace orvelune::ofx
