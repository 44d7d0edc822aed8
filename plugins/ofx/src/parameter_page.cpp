/*
 * Lays out the full effect's controls by walking the look schema and the stage layouts and
 * defining a host parameter for each entry. describeParameters drives it: the quick section first,
 * then the stage families, audio and finally the trigger times. Definition order is page order,
 * and a group has to be defined before the controls that name it as parent. Schema parameters go
 * through defineSchemaParam, whose names and defaults must agree with what ParameterBinding looks
 * up and falls back to. Controls outside the schema are defined by hand beside the section they
 * belong to.
 */
#include "parameter_page.h"

#include <cmath>
#include <string>

#include "orvelune/labels.h"
#include "orvelune/macros.h"
#include "orvelune/plugin/control_layout.h"
#include "orvelune/plugin/look_menus.h"
#include "orvelune/presets.h"
#include "page_builder.h"
#include "support/effect.h"

namespace orvelune::ofx {

namespace {

constexpr std::string_view kChooseTargetHint =
    "Search modulation targets by name, browse categories or reuse recent targets. Assigns the Target above; saved "
    "projects and existing keyframes are preserved.";

using Page = PageBuilder;

// Names the parameters that defineQuickSection places itself. defineControls skips them when their
// stage comes up, since otherwise the same name would be defined twice. A parameter added to the
// quick section from a stage's controls needs an entry here as well.
bool isQuickParameter(const ParamDescriptor& d) {
  return d.id == ParamId::exposure || d.id == ParamId::intensity || d.id == ParamId::lookAmount ||
         d.id == ParamId::blackLevel || d.id == ParamId::flatScreen;
}

// Halves move away from zero, so 2.5 gives 3 and -2.5 gives -3. ParameterBinding::parameterAt
// rounds a choice's starting value the same way, which keeps its fallback equal to the default set
// here.
int roundedHalfAway(double v) { return static_cast<int>(std::round(v)); }

// Defines the host side of one look parameter under its schema key, the name ParameterBinding
// searches for. A trigger time yields three controls, a number and two buttons; the other types
// yield one.
void defineSchemaParam(Page& page, const ParamDescriptor& d, std::string_view group) {
  const std::string label = controlLabel(d);
  const std::string hint = pluginControlHint(d);
  switch (d.type) {
    case ParamType::Toggle:
      page.define(kOfxParamTypeBoolean, d.key, group)
          .labels(label)
          .hint(hint)
          .scriptName(d.key)
          .defaultInt(pluginStartValue(d) != 0.0 ? 1 : 0);
      break;
    case ParamType::Number:
      // The step is a hundredth of the range: a parameter running from 0 to 2 moves by 0.02.
      page.define(kOfxParamTypeDouble, d.key, group)
          .labels(label)
          .hint(hint)
          .scriptName(d.key)
          .defaultValue(pluginStartValue(d))
          .range(d.minimum, d.maximum)
          .displayRange(d.minimum, d.maximum)
          .increment((d.maximum - d.minimum) / 100.0)
          .digits(3)
          .plainDouble();
      break;
    case ParamType::Choice: {
      ParamDefinition choice = page.define(kOfxParamTypeChoice, d.key, group);
      choice.labels(label).hint(hint).scriptName(d.key);
      // Options are added in label order, and the host stores the position, so the order of
      // controlChoiceLabels decides what a saved index means.
      for (const std::string& option : controlChoiceLabels(d)) choice.option(option);
      choice.defaultInt(roundedHalfAway(pluginStartValue(d)));
      break;
    }
    case ParamType::TriggerTime: {
      // The slider shows -1 to 600 while typed values may use the descriptor's full range. The
      // default comes straight from the descriptor, as in pageDefault, not from pluginStartValue.
      page.define(kOfxParamTypeDouble, d.key, group)
          .labels(label + " At (s)")
          .hint(hint + " -1 = never.")
          .defaultValue(d.defaultValue)
          .range(d.minimum, d.maximum)
          .displayRange(-1.0, 600.0)
          .digits(2)
          .plainDouble();
      const std::string key(d.key);
      // The suffixes are a contract with ParameterBinding::handleButton, which strips "Now" or
      // "Clear" from the button's name to find the trigger. Renaming either here would leave the
      // button without effect there.
      page.button(key + "Now", label + " Now",
                  hint + " Fires at the current frame (adds a keyframe if this trigger is already keyframed).", group);
      page.button(key + "Clear", label + " Clear", "Remove every firing (deletes this trigger's keyframes).", group);
      break;
    }
  }
}

void defineControls(Page& page, const std::vector<const ParamDescriptor*>& controls, std::string_view group) {
  for (const ParamDescriptor* d : controls) {
    if (!isQuickParameter(*d)) defineSchemaParam(page, *d, group);
  }
}

// The menu's index is a position in lookMenu(), so the options must be added in exactly that
// order; startingLookIndex counts on it too. The choice cannot be animated, because picking an
// entry is an action that rewrites the other settings.
void defineLookMenu(Page& page) {
  ParamDefinition preset = page.define(kOfxParamTypeChoice, "orvelunePreset", "groupDisplay");
  preset.labels("Look").hint(
      "Pick a look: it's applied straight away (every setting below changes; one undo step). Your saved looks are at "
      "the top, under My Looks.");
  for (const LookEntry& entry : lookMenu()) preset.option(entry.category + " \u00B7 " + entry.name, entry.summary);
  preset.defaultInt(startingLookIndex()).animates(false);
}

void defineQuickSection(Page& page) {
  // Defined first because everything else in this section names it, or one of its subgroups, as
  // parent. It starts open, unlike the subgroups below.
  page.group("groupDisplay", "Orvelune", {}, true);
  defineLookMenu(page);
  page.button("orveluneBrowseLooks", "Browse Looks\u2026",
              "Search looks with rendered thumbnails, categories, favorites and a larger comparison preview. Browsing "
              "leaves the timeline unchanged until Apply Look.",
              "groupDisplay");
  // A hidden companion to the menu index. User looks sit at the top of the menu, so saving a new
  // one shifts the positions after it, while a name still identifies the same look. Changing it
  // asks for no new render.
  page.define(kOfxParamTypeString, "orveluneLookName", "groupDisplay")
      .labels("Look Name")
      .defaultString("")
      .secret(true)
      .animates(false)
      .evaluateOnChange(false);
  page.button("orvelunePreviousLook", "< Previous Look", "Apply the look before this one.", "groupDisplay");
  page.button("orveluneNextLook", "Next Look >", "Apply the look after this one.", "groupDisplay");
  defineSchemaParam(page, descriptor(ParamId::lookAmount), "groupDisplay");
  defineSchemaParam(page, descriptor(ParamId::exposure), "groupDisplay");
  page.button("orveluneFindControls", "Find a Control\u2026",
              "Search control names or effects, then see their Inspector location and how to enable them.",
              "groupDisplay");

  page.group("groupQuickShape", "Shape", "groupDisplay");
  defineSchemaParam(page, descriptor(ParamId::intensity), "groupQuickShape");
  for (const MacroDescriptor& macro : macroDescriptors()) {
    if (macro.applicationOnly) continue;
    // The name must match the one the ParameterBinding constructor builds from the same key. Zero
    // has to stay the neutral value: valuesAt applies the macros only when some knob differs from
    // it, and resetShape writes it.
    page.define(kOfxParamTypeDouble, "orveluneShape" + std::string(macro.key), "groupQuickShape")
        .labels(macro.label)
        .hint(std::string(macro.hint) + " Center (0) = the look as designed.")
        .defaultValue(0.0)
        .range(-1.0, 1.0)
        .displayRange(-1.0, 1.0)
        .increment(0.01)
        .digits(2)
        .plainDouble();
  }

  page.group("groupQuickVariations", "Variations", "groupDisplay");
  page.button("orveluneSurprise", "Surprise Me",
              "A fresh creative look: a music-video, bent, synth or art look with a couple of extra bends. Press again "
              "for another.",
              "groupQuickVariations");
  page.button("orveluneMutate", "Mutate",
              "A variation of the current look: its effects move a little, and sometimes a new bend appears. Undo to "
              "go back.",
              "groupQuickVariations");

  page.group("groupQuickPicture", "Picture Details", "groupDisplay");
  defineSchemaParam(page, descriptor(ParamId::blackLevel), "groupQuickPicture");
  defineSchemaParam(page, descriptor(ParamId::flatScreen), "groupQuickPicture");

  page.group("groupQuickManage", "Save & Reset", "groupDisplay");
  page.button("orveluneSaveLook", "Save Look...",
              "Save these settings as one of your looks. They're shared with the Orvelune app and every plugin, at the "
              "top of the Look menu under My Looks (here, after you next open Resolve).",
              "groupQuickManage");
  page.button("orveluneApplyPreset", "Reset to Look",
              "Put every setting back to the selected look exactly: Shape knobs centered and all of Orvelune's "
              "keyframes removed.",
              "groupQuickManage");
  page.button("orveluneCleanSlate", "Start from Scratch",
              "Clean Slate: no alterations, Shape centered and all of Orvelune's keyframes removed. Build your own look "
              "from here.",
              "groupQuickManage");
}

// Called right after the controls of the camera's focus section, so these two follow them in the
// same foldout.
void defineFocusMaskControls(Page& page, std::string_view group) {
  page.define(kOfxParamTypeDouble, "orveluneFocusMaskFeather", group)
      .labels("Mask Feather")
      .hint("Softens the optional Focus Mask input before it controls lens blur. Gaussian radius in 1080p pixels; "
            "black stays sharp, white reaches Lens Blur. With no mask connected, normal depth-of-field focus is used.")
      .defaultValue(kStartingMaskFeather)
      .range(0.0, 100.0)
      .displayRange(0.0, 100.0);
  page.define(kOfxParamTypeBoolean, "orveluneFocusMaskInvert", group)
      .labels("Invert Focus Mask")
      .hint("Swap which parts of the Focus Mask stay sharp and which are blurred. The mask controls lens focus only, "
            "leaving the CRT effect active across the whole picture.")
      .defaultInt(0);
}

// Builds eight modulator groups. Their names, "groupModulation.M1" to "groupModulation.M8", are
// what ParameterBinding uses to relabel them later, so "Mod 1" is only the label shown until the
// first refresh.
void defineModulators(Page& page) {
  for (int n = 1; n <= 8; ++n) {
    const std::string digit = std::to_string(n);
    // Created between the first and second modulator, so the foldout lands after Mod 1 on the page
    // and exists before Mod 2 to 8 name it as parent. Only Mod 1 starts open.
    if (n == 2) page.group("groupModulation.additional", "Additional Modulators", "groupModulation");
    const std::string group = "groupModulation.M" + digit;
    page.group(group, "Mod " + digit, n == 1 ? "groupModulation" : "groupModulation.additional", n == 1);
    const StageControls layout = modulatorControls(n);
    for (const ParamDescriptor* d : layout.essentials) {
      defineSchemaParam(page, *d, group);
      // Placed directly after the target choice, since the hint speaks of the Target above. The
      // digit in the name tells the eight buttons apart: modulator 3 gets "orveluneChooseTarget3".
      if (d->key.ends_with("Target")) page.button("orveluneChooseTarget" + digit, "Choose Target\u2026", kChooseTargetHint, group);
    }
    for (const ControlSection& section : layout.sections) {
      const std::string sectionGroup = group + "." + std::string(section.title);
      page.group(sectionGroup, section.title, group);
      for (const ParamDescriptor* d : section.controls) defineSchemaParam(page, *d, sectionGroup);
    }
  }
}

void defineStage(Page& page, std::string_view stage, std::string_view familyGroup) {
  const std::string stageGroup = "group" + std::string(stage);
  // Only the label becomes plural; the identifier stays "groupPhosphor", so saved references to
  // the group are unaffected by the display text.
  page.group(stageGroup, stage == "Phosphor" ? std::string_view("Phosphors") : stage, familyGroup);
  // Modulation has its own layout of numbered groups, so the general stage path below is skipped
  // for it.
  if (stage == "Modulation") {
    defineModulators(page);
    return;
  }
  const StageControls layout = stageControls(stage);
  defineControls(page, layout.essentials, stageGroup);
  for (const ControlSection& section : layout.sections) {
    const std::string sectionGroup = stageGroup + "." + pluginSectionId(section.title);
    page.group(sectionGroup, section.title, stageGroup);
    if (stage == "Bent" && section.title.size() > 12 && section.title.starts_with("Ringing Band ")) {
      // The band number is the title's last character: "Ringing Band 3" asks for band 3. This
      // reads a single digit, so the titles must keep numbers below 10 at the end.
      const StageControls band = ringingBandControls(section.title.back() - '0');
      for (const ParamDescriptor* d : band.essentials) defineSchemaParam(page, *d, sectionGroup);
      for (const ControlSection& sub : band.sections) {
        // The subgroup's identifier is built from the raw section title, not from sectionGroup,
        // which went through pluginSectionId. The nesting comes from the parent argument, not from
        // the shared prefix.
        const std::string subGroup = stageGroup + "." + std::string(section.title) + "." + std::string(sub.title);
        page.group(subGroup, sub.title, sectionGroup);
        for (const ParamDescriptor* d : sub.controls) defineSchemaParam(page, *d, subGroup);
      }
      continue;
    }
    defineControls(page, section.controls, sectionGroup);
    // Matched by the section's literal title; if that title changes in the layout, the mask
    // controls drop off the page without an error.
    if (stage == "Camera" && section.title == "Depth of field") defineFocusMaskControls(page, sectionGroup);
  }
}

void defineAudio(Page& page) {
  page.group("groupAudio", "Audio", {});
  page.button("orveluneChooseAudio", "Choose Audio File\u2026",
              "Open a file picker for a song, stem or video containing audio. Cancel leaves the current file unchanged.",
              "groupAudio");
  page.button("orveluneClearAudio", "Clear Audio File",
              "Disconnect the audio file. Blank means no audio input; Resolve does not supply timeline audio to OFX "
              "effects.",
              "groupAudio");
  // A read-only line of text. It is not saved with the project and its changes trigger no render,
  // so it has to be filled in again for each instance.
  page.define(kOfxParamTypeString, "orveluneAudioStatus", "groupAudio")
      .labels("Selected")
      .hint("Use Choose Audio File to load your soundtrack. Leaving the file blank does not use the timeline mix.")
      .stringMode(kOfxParamStringIsLabel)
      .defaultString(kNoAudioFile)
      .animates(false)
      .evaluateOnChange(false)
      .persistent(false);
  page.group("groupAudio.fileDetails", "File Details", "groupAudio");
  // This string holds the actual choice of file and, unlike the status line, is saved and keeps
  // the default of re-rendering when it changes.
  page.define(kOfxParamTypeString, "orveluneAudioFile", "groupAudio.fileDetails")
      .labels("File Path")
      .hint("A song, stem or movie whose sound drives the modulators set to the Audio wave (Modulation group). Use "
            "Choose Audio File above. Blank means no input, not timeline audio.")
      .stringMode(kOfxParamStringIsFilePath)
      .filePathExists(true)
      .defaultString("")
      .animates(false);
  // Typed values may reach ten hours either way, while the slider covers a minute on each side. At
  // 2 the sound begins two seconds into the clip; at -3 the clip opens three seconds into the
  // sound.
  page.define(kOfxParamTypeDouble, "orveluneAudioStart", "groupAudio")
      .labels("Audio Start (s)")
      .hint("Where the file starts, in seconds from the start of this clip. Move it to line the sound up with the "
            "picture (negative: the clip starts partway into the sound).")
      .defaultValue(0.0)
      .range(-36000.0, 36000.0)
      .displayRange(-60.0, 60.0)
      .digits(3)
      .increment(1.0 / 24.0)
      .plainDouble()
      .animates(false);
}

}  // namespace

// Finds the menu position of the preset a new instance starts on by counting user looks and adding
// the preset's place in displayPresets(). With 3 user looks and the preset at place 4, the result
// is 7. This holds only while lookMenu() lists user looks first and then the presets in that same
// order.
int startingLookIndex() {
  int users = 0;
  for (const LookEntry& entry : lookMenu()) users += entry.user ? 1 : 0;
  const auto presets = displayPresets();
  for (std::size_t i = 0; i < presets.size(); ++i) {
    if (presets[i].name == "Living Room TV") return users + static_cast<int>(i);
  }
  // With no preset of that name the first menu entry is used, which is a user look if there are
  // any.
  return 0;
}

void describeParameters(EffectDescriptor& effect) {
  Page page(effect.params());
  defineQuickSection(page);
  for (const StageFamily& family : pluginStageFamilies()) {
    std::string familyGroup;
    // The modulation family gets no group of its own. Its familyGroup stays empty, and an empty
    // parent makes PageBuilder leave the stage group at the top level.
    if (family.identifier != "modulation") {
      familyGroup = "pluginFamily." + std::string(family.identifier);
      page.group(familyGroup, family.title, {});
    }
    for (std::string_view stage : family.stages) defineStage(page, stage, familyGroup);
  }
  defineAudio(page);
  page.group("groupMoments", "Moments", {});
  // Trigger times are collected from the whole schema, so a new one appears here without any
  // change to the layouts.
  for (const ParamDescriptor& d : parameterDescriptors()) {
    if (d.type == ParamType::TriggerTime) defineSchemaParam(page, d, "groupMoments");
  }
}

}  // namespace orvelune::ofx
