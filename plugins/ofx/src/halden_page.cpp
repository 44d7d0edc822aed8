/*
 * Describes the compact effect's host parameters from the shared look, knob, group and feedback
 * tables, then adds flat screen, mix and two buttons. describeHaldenParameters passes one
 * PageBuilder through the define functions in turn, and a group is created before the controls
 * that name it as their parent. Look knobs and group settings take their starting values from look
 * data rather than from constants here. Hidden parameters hold the state the visible ones cannot:
 * the chosen look and a saved copy of each group's settings.
 */
#include "halden_page.h"

#include <cmath>
#include <string>

#include "halden_names.h"
#include "orvelune/macros.h"
#include "orvelune/plugin/control_layout.h"
#include "orvelune/plugin/look_menus.h"
#include "page_builder.h"
#include "support/effect.h"

namespace orvelune::ofx {

namespace {

constexpr std::string_view kMissingLook = "My Looks: Saved look not on this computer";

// The phrase each custom toggle's hint names its settings by.
std::string_view groupPhrase(HaldenGroup group) {
  switch (group) {
    case HaldenGroup::Source:
      return "camera and tape";
    case HaldenGroup::Signal:
      return "input and analog noise";
    case HaldenGroup::Screen:
      return "curve, border, mask, flicker and hum";
    case HaldenGroup::Camera:
      return "framing and grain";
    case HaldenGroup::Shutter:
      return "filming camera and its band";
    case HaldenGroup::Focus:
      return "lens blur and focus";
  }
  return {};
}

// One setting of a look parameter, by its kind.
void defineSetting(PageBuilder& page, std::string_view group, ParamId id, const std::string& name,
                   const std::string& label, const std::string& hint, double value) {
  const ParamDescriptor& d = descriptor(id);
  ParamDefinition setting = [&] {
    switch (d.type) {
      case ParamType::Toggle:
        // Look values arrive as numbers for every kind; a toggle is on for anything but 0.
        return page.define(kOfxParamTypeBoolean, name, group).defaultInt(value != 0.0 ? 1 : 0);
      case ParamType::Choice: {
        ParamDefinition choice = page.define(kOfxParamTypeChoice, name, group);
        for (const std::string& option : controlChoiceLabels(d)) choice.option(option);
        // Rounds before the cast, which alone would cut 1.9999 down to option 1 instead of 2.
        choice.defaultInt(static_cast<int>(std::round(value)));
        if (id == ParamId::feedbackStyle) choice.animates(false);
        return choice;
      }
      default:
        // Other types become sliders with a step of a hundredth of the range: 0 to 2 moves by
        // 0.02.
        return page.define(kOfxParamTypeDouble, name, group)
            .range(d.minimum, d.maximum)
            .displayRange(d.minimum, d.maximum)
            .defaultValue(value)
            .increment((d.maximum - d.minimum) / 100.0)
            .digits(3)
            .plainDouble();
    }
  }();
  setting.labels(label).hint(hint);
}

// Knobs run from 0 to 100 with no decimals shown; the value passed in must already be on that
// scale.
void defineKnob(PageBuilder& page, const std::string& name, const std::string& label, const std::string& hint,
                double value, std::string_view parent) {
  page.define(kOfxParamTypeDouble, name, parent)
      .labels(label)
      .hint(hint)
      .defaultValue(value)
      .range(0.0, 100.0)
      .displayRange(0.0, 100.0)
      .digits(0)
      .increment(1.0)
      .plainDouble();
}

// Searches by the macro's index field, not by position in the table; a macro without an entry
// gives an empty hint.
std::string_view macroHint(Macro macro) {
  for (const MacroDescriptor& d : macroDescriptors()) {
    if (d.index == macro) return d.hint;
  }
  return {};
}

void defineLook(PageBuilder& page) {
  ParamDefinition menu = page.define(kOfxParamTypeChoice, "haldenLookMenu", {});
  menu.labels("Look").hint(
      "Where to start. Picking a look puts every knob where that look sets it. Your saved looks are at the top, under "
      "My Looks; picking one keeps a copy in the project.");
  for (const LookEntry& entry : haldenLookMenu()) menu.option(entry.category + ": " + entry.name);
  // Added after the real entries, so it does not shift them: with 40 looks they keep 0 to 39 and
  // this one is 40.
  menu.option(kMissingLook);
  // The starting entry is looked up rather than fixed, because saved looks sit at the top and push
  // the others down.
  menu.defaultInt(startingHaldenMenuIndex()).animates(false);

  // Its options follow haldenLooks(), not the menu above, so the two indices are not
  // interchangeable. Reordering that table would change which look a stored index means.
  ParamDefinition look = page.define(kOfxParamTypeChoice, "haldenLook", {}, false);
  look.labels("Earlier Look");
  for (const HaldenLook& entry : haldenLooks()) look.option(std::string(entry.category) + ": " + std::string(entry.name));
  look.defaultInt(0).animates(false).secret(true).evaluateOnChange(false);
  page.define(kOfxParamTypeString, "haldenLookName", {}, false)
      .labels("haldenLookName")
      .defaultString("")
      .animates(false)
      .secret(true);
  page.define(kOfxParamTypeString, "haldenLookSettings", {}, false)
      .labels("haldenLookSettings")
      .defaultString("")
      .animates(false)
      .secret(true);
}

void defineKnobs(PageBuilder& page) {
  page.define(kOfxParamTypeInteger, "haldenVariation", {})
      .labels("Variation")
      .hint("0 is the look itself; each other number is a different take on it, the same as that variation in the "
            "Orvelune app.")
      .defaultInt(0)
      .intRange(0, 99)
      .intDisplayRange(0, 99);
  // Unlike Mix, Amount may go past 1, up to 1.5, to push a look beyond its design.
  page.define(kOfxParamTypeDouble, "haldenAmount", {})
      .labels("Amount")
      .hint("How much of the look: 0 is the clean picture, 1 the look as designed.")
      .defaultValue(1.0)
      .range(0.0, 1.5)
      .displayRange(0.0, 1.5)
      .digits(2)
      .increment(0.01)
      .plainDouble();

  page.group("haldenKnobs", "Knobs", {}, true);
  // Homes of look 0 at variation 0, matching the defaults of haldenLook and haldenVariation above.
  const auto homes = haldenHome(haldenLookParameters(0), 0);
  for (std::size_t i = 0; i < haldenKnobs().size(); ++i) {
    const HaldenKnob& knob = haldenKnobs()[i];
    // Homes are fractions while the host knob runs to 100, so a home of 0.35 starts at 35.
    defineKnob(page, knobParam(static_cast<int>(i)), std::string(knob.label),
               std::string(macroHint(knob.macro)) + " Each look opens with the knob where it sets it; Reset Knobs puts "
                                                    "it back there.",
               100.0 * homes[i], "haldenKnobs");
  }

  page.group("haldenBendGroup", "Bend", {}, true);
  ParamDefinition bend = page.define(kOfxParamTypeChoice, "haldenBend", "haldenBendGroup");
  // The hint grows one line per circuit in the loop that adds the options, so text and menu keep
  // the same order.
  std::string hint = "One circuit bent at a time, worked with Bend, Tune and Shape.";
  for (const HaldenBendChoice& choice : haldenBends()) {
    bend.option(choice.label);
    hint.append("\n").append(choice.label).append(": ").append(choice.hint);
  }
  bend.labels("Circuit").hint(hint).defaultInt(0).animates(false);
  constexpr std::string_view kKeeps = " Picking another circuit keeps the knob where it is.";
  // These three names must match what knobParam gives for 6, 7 and 8. Unlike the look knobs, they
  // start at a fixed 50.
  defineKnob(page, "haldenBendAmount", "Bend", "How far the circuit is pushed." + std::string(kKeeps), 50.0,
             "haldenBendGroup");
  defineKnob(page, "haldenBendTune", "Tune",
             "Moves the circuit's frequency: where it rings, how many waves, how fine the carrier, where the echoes "
             "land." + std::string(kKeeps),
             50.0, "haldenBendGroup");
  defineKnob(page, "haldenBendShape", "Shape", "How the picture's brightness bends the circuit." + std::string(kKeeps),
             50.0, "haldenBendGroup");
}

void defineGroups(PageBuilder& page) {
  // Both the visible settings and their saved copies default to this one parameter set, that of
  // the starting look, so they begin equal.
  const CRTParameters start = haldenParameters(haldenStart());
  for (HaldenGroup group : kHaldenPageOrder) {
    const std::string label(haldenGroupLabel(group));
    const std::string name = groupParam(group);
    page.group(name, label, {});
    page.define(kOfxParamTypeBoolean, customParam(group), name)
        .labels("Custom " + label)
        .hint("Off: the look's own " + std::string(groupPhrase(group)) +
              ", shown greyed in the controls below as the look and knobs set them. On: the controls below, starting "
              "from the look's, which stay when you pick another look or turn a knob. Turning it off keeps your "
              "settings for when you turn it back on.")
        .defaultInt(0)
        .animates(false);
    for (ParamId id : haldenGroupParams(group)) {
      defineSetting(page, name, id, settingParam(id), haldenSettingLabel(id), pluginControlHint(descriptor(id)),
                    getValue(start, id));
    }
    page.define(kOfxParamTypeBoolean, savedFlagParam(group), name, false)
        .labels("Saved " + label)
        .defaultInt(0)
        .secret(true)
        .animates(false)
        .evaluateOnChange(false);
    // Copies are doubles for toggles and choices too: option 3 is kept as 3.0. They are not
    // animated, so a copy holds one value per setting and no keys.
    for (ParamId id : haldenGroupParams(group)) {
      const ParamDescriptor& d = descriptor(id);
      page.define(kOfxParamTypeDouble, savedCopyParam(id), name, false)
          .labels("Saved " + haldenSettingLabel(id))
          .range(d.minimum, d.maximum)
          .defaultValue(getValue(start, id))
          .secret(true)
          .animates(false)
          .evaluateOnChange(false);
    }
  }
}

void defineLoop(PageBuilder& page) {
  page.group("haldenFeedbackGroup", "Feedback", {});
  // Runs parallel to params: defaults[i] belongs to params[i], so the two lists must keep the same
  // order and length.
  const auto defaults = haldenFeedbackDefaults();
  const auto params = haldenFeedbackParams();
  for (std::size_t i = 0; i < params.size(); ++i) {
    const ParamId id = params[i];
    // The feedback amount has its own hint, since turning it up from 0 replaces the look's loop;
    // the other settings use the shared text.
    const std::string hint = id == ParamId::feedback
                                 ? std::string("A continuous loop of the picture into itself. At 0 the look's own loop "
                                               "plays; turning it up replaces it with this one. Render from the start "
                                               "of a clip to see the loop build up.")
                                 : pluginControlHint(descriptor(id));
    defineSetting(page, "haldenFeedbackGroup", id, settingParam(id), haldenFeedbackLabel(id), hint, defaults[i]);
  }
}

}  // namespace

std::int32_t startingHaldenMenuIndex() { return haldenLookMenuIndex(haldenStart()); }

void describeHaldenParameters(EffectDescriptor& effect) {
  PageBuilder page(effect.params());
  defineLook(page);
  defineKnobs(page);
  defineGroups(page);
  defineLoop(page);
  page.define(kOfxParamTypeBoolean, "haldenFlatScreen", {})
      .labels("Flat Screen")
      .hint("The picture without the tube's curve and border, to composite or fill the frame.")
      .defaultInt(0);
  page.define(kOfxParamTypeDouble, "haldenMix", {})
      .labels("Mix")
      .hint("Blend with the original picture.")
      .defaultValue(1.0)
      .range(0.0, 1.0)
      .displayRange(0.0, 1.0)
      .digits(2)
      .increment(0.01)
      .plainDouble();
  page.button("haldenResetKnobs", "Reset Knobs", "Every knob back to where the look sets it.", {});
  page.button("haldenSaveLook", "Save Look\u2026",
              "Save what you see as one of your looks, for the Orvelune app and the ORVELUNE effect.", {});
}

}  // namespace orvelune::ofx
