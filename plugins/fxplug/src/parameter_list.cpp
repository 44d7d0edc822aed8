// The effect's properties, its host parameter list built from the Halden
// slot table with fixed identifiers, and the failure every call reports.
#include <cmath>

#include "orvelune/ae/halden_slots.h"
#include "orvelune/fxplug/plugin.h"
#include "orvelune/log.h"
#include "orvelune/plugin/control_layout.h"
#include "orvelune/plugin/look_menus.h"

namespace orvelune::fxplug {

namespace {

using ae::HaldenSlot;
using ae::HaldenSlotKind;

// Shared by all errors made through failure(), so the message text, not the number, tells one
// failure from another.
constexpr std::int64_t kErrorCode = 100001;

// Gives slot i its fixed identifier. The ranges must stay apart: 1 to 10 for the single controls,
// 19 to 25 for the first knobs and their topic, 38 upward for the bend choice and later knobs, 99
// upward for feedback, and a block of 100 per group from 1000. For group 2 that means topic 1200,
// Custom 1201, saved flag 1202, settings from 1210 and saved settings from 1250.
ParameterId idOf(std::span<const HaldenSlot> slots, std::size_t i) {
  const HaldenSlot& slot = slots[i];
  const auto group = static_cast<std::uint32_t>(slot.group);
  switch (slot.kind) {
    case HaldenSlotKind::LookMenu: return 1;
    case HaldenSlotKind::Variation: return 2;
    case HaldenSlotKind::Amount: return 3;
    case HaldenSlotKind::FlatScreen: return 4;
    case HaldenSlotKind::Mix: return 5;
    case HaldenSlotKind::ResetKnobs: return 6;
    case HaldenSlotKind::SaveLook: return 7;
    case HaldenSlotKind::EarlierLook: return 8;
    case HaldenSlotKind::LookName: return 9;
    case HaldenSlotKind::LookSettings: return 10;
    // Knobs 0 to 5 become 20 to 25; knob 6 jumps to 40, which leaves 38 and 39 for the bend topic
    // and its menu.
    case HaldenSlotKind::Knob: return static_cast<ParameterId>(slot.knob + (slot.knob < 6 ? 20 : 34));
    case HaldenSlotKind::BendChoice: return 39;
    // A topic end has no identifier of its own; addParameters closes the group without passing
    // this 0 on.
    case HaldenSlotKind::TopicEnd: return 0;
    case HaldenSlotKind::Custom: return 1001 + 100 * group;
    case HaldenSlotKind::SavedFlag: return 1002 + 100 * group;
    // Item 3 of group 2 is 1213 here and 1253 as a saved setting. Forty items fit before a group's
    // settings would run into its saved ones.
    case HaldenSlotKind::Setting: return static_cast<ParameterId>(1010 + 100 * group + slot.item);
    case HaldenSlotKind::SavedSetting: return static_cast<ParameterId>(1050 + 100 * group + slot.item);
    case HaldenSlotKind::Feedback: return static_cast<ParameterId>(100 + slot.feedback);
    // A topic slot is identified by the slot after it, so reordering the table can change a
    // topic's identifier. The bounds test keeps a topic in last place from reading past the table.
    case HaldenSlotKind::Topic: {
      // Named after what the topic holds.
      if (i + 1 >= slots.size()) return 1000;
      const HaldenSlot& next = slots[i + 1];
      if (next.kind == HaldenSlotKind::Knob) return 19;
      if (next.kind == HaldenSlotKind::Feedback) return 99;
      if (next.kind == HaldenSlotKind::BendChoice) return 38;
      return 1000 + 100 * static_cast<std::uint32_t>(next.group);
    }
  }
  return 0;
}

// Turns a starting value into a menu index: 2.4 gives 2 and 2.5 gives 3, while negative, infinite
// and NaN values give 0. The upper limit is there because converting a double too large for 32
// bits is undefined.
std::uint32_t roundedIndex(double value) {
  if (!std::isfinite(value) || value < 0.0) return 0;
  return static_cast<std::uint32_t>(std::min(std::round(value), 4294967295.0));
}

}  // namespace

// Logs as it builds the error, so a failure leaves a trace even when the caller passed no error
// pointer to fill.
FxError failure(const std::string& message) {
  log::write(log::Level::Error, "fxplug", "ORVELUNE TOVI: %s", message.c_str());
  return {"FxPlugErrorDomain", kErrorCode, message};
}

// Built once on first use and kept in a static, so the returned span stays valid between calls.
// Entry i belongs to slot i of haldenSlots(); callers index both lists with the same number.
std::span<const ParameterId> haldenParameterIds() {
  static const std::vector<ParameterId> ids = [] {
    const auto slots = ae::haldenSlots();
    std::vector<ParameterId> list;
    list.reserve(slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) list.push_back(idOf(slots, i));
    return list;
  }();
  return ids;
}

// Replaces the whole map when one is given. The full buffer request agrees with sourceTileRect,
// which hands out whole frames, and the unchanged output size with destinationImageRect, which
// takes over the source bounds. Results vary under static controls because the render also depends
// on the frame index and earlier frames.
bool OrveluneToviPlugIn::properties(std::map<std::string, PropertyValue>* properties, FxError*) {
  if (properties) {
    *properties = {{"ChangesOutputSize", false},          {"DesiredProcessingColorInfo", std::int64_t{2}},
                   {"MayRemapTime", false},               {"NeedsFullBuffer", true},
                   {"PixelTransformSupport", std::int64_t{3}}, {"VariesWhenParamsAreStatic", true}};
  }
  return true;
}

std::vector<std::string> OrveluneToviPlugIn::lookMenuEntries() {
  std::vector<std::string> entries;
  for (const LookEntry& entry : haldenLookMenu()) entries.push_back(entry.category + ": " + entry.name);
  // Added last so that the positions of the real looks, which are the menu's stored values, don't
  // shift.
  entries.emplace_back("My Looks: Saved look not on this computer");
  return entries;
}

// Picks the kind of control from the setting's descriptor and passes on the host's answer. The
// start value arrives as a double whatever the type: nonzero switches a toggle on, a choice rounds
// it to an index, and a number uses it as it is.
bool OrveluneToviPlugIn::addSetting(ParamId param, const std::string& label, double start, ParameterId id,
                                    std::uint32_t flags, ParameterCreationApi& api) {
  const ParamDescriptor& d = descriptor(param);
  switch (d.type) {
    case ParamType::Toggle:
      return api.addToggleButton(label, id, start != 0.0, flags);
    case ParamType::Choice:
      // The feedback style can't be animated, whatever flags the caller chose; the other choices
      // keep the caller's flags.
      return api.addPopupMenu(label, id, roundedIndex(start), controlChoiceLabels(d),
                              param == ParamId::feedbackStyle ? flags | kFlagNotAnimatable : flags);
    case ParamType::Number:
    case ParamType::TriggerTime:
      // The slider covers the full permitted range, in steps of a hundredth of it: a range of 0 to
      // 2 moves by 0.02.
      return api.addFloatSlider(label, id, start, d.minimum, d.maximum, d.minimum, d.maximum,
                                (d.maximum - d.minimum) / 100.0, flags);
  }
  return false;
}

// Adds one of the hidden controls that hold a look: a menu of look names for the earlier look, an
// empty text for the name and the settings. It takes the slot's index rather than the slot because
// the identifier comes from the parallel list.
bool OrveluneToviPlugIn::addLookSnapshot(ParameterCreationApi& api, std::size_t slot) {
  const HaldenSlot& s = ae::haldenSlots()[slot];
  const ParameterId id = haldenParameterIds()[slot];
  constexpr std::uint32_t kHiddenFixed = kFlagNotAnimatable | kFlagHidden;
  if (s.kind == HaldenSlotKind::EarlierLook) {
    std::vector<std::string> names;
    for (const HaldenLook& look : haldenLooks()) names.emplace_back(look.name);
    return api.addPopupMenu(s.label, id, 0, names, kHiddenFixed);
  }
  return api.addStringParameter(s.label, id, "", kHiddenFixed);
}

// Walks the slot table in order and adds one control per slot where the kind has one. Table order
// matters, since controls added between a topic and its end belong to that topic's group. The
// first refusal ends the walk with an error; controls accepted before it are not withdrawn here.
bool OrveluneToviPlugIn::addParameters(FxError* error) {
  ParameterCreationApi* api = apiManager_ ? apiManager_->parameterCreationApi() : nullptr;
  if (!api) {
    const FxError made = failure("Final Cut didn't provide its parameter API.");
    if (error) *error = made;
    return false;
  }
  const auto homes = haldenHome(haldenLookParameters(0), 0);
  const CRTParameters start = haldenParameters(haldenStart());
  const auto feedback = haldenFeedbackDefaults();
  const auto slots = ae::haldenSlots();
  const auto ids = haldenParameterIds();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const HaldenSlot& slot = slots[i];
    const ParameterId id = ids[i];
    // Starts true so that a slot without a control, such as SaveLook, doesn't count as a refusal.
    bool accepted = true;
    switch (slot.kind) {
      case HaldenSlotKind::LookMenu:
        accepted = api->addPopupMenu(slot.label, id, static_cast<std::uint32_t>(haldenLookMenuIndex(haldenStart())),
                                     lookMenuEntries(), kFlagNotAnimatable);
        break;
      case HaldenSlotKind::Variation:
        accepted = api->addIntSlider(slot.label, id, 0, 0, 99, 0, 99, 1, kFlagNone);
        break;
      case HaldenSlotKind::Amount:
        accepted = api->addFloatSlider(slot.label, id, 1.0, 0.0, 1.5, 0.0, 1.5, 0.01, kFlagNone);
        break;
      case HaldenSlotKind::Topic:
        // Opens a group that stays open until the matching TopicEnd slot, so the table has to keep
        // the two balanced.
        accepted = api->startParameterSubGroup(slot.label, id, slot.open ? kFlagNone : kFlagCollapsed);
        break;
      case HaldenSlotKind::Knob:
        // The first six knobs start at their home position, scaled from a fraction to percent
        // (0.35 shows as 35). The later ones have no home and start in the middle, at 50.
        accepted = api->addFloatSlider(slot.label, id, slot.knob < 6 ? 100.0 * homes[slot.knob] : 50.0, 0.0, 100.0,
                                       0.0, 100.0, 1.0, kFlagNone);
        break;
      case HaldenSlotKind::TopicEnd:
        accepted = api->endParameterSubGroup();
        break;
      case HaldenSlotKind::FlatScreen:
        accepted = api->addToggleButton(slot.label, id, false, kFlagNone);
        break;
      case HaldenSlotKind::Mix:
        accepted = api->addFloatSlider(slot.label, id, 1.0, 0.0, 1.0, 0.0, 1.0, 0.01, kFlagNone);
        break;
      case HaldenSlotKind::ResetKnobs:
        accepted = api->addPushButton(slot.label, id, "resetKnobs", kFlagNone);
        break;
      case HaldenSlotKind::SaveLook:
        break;  // no control here, but its identifier stays taken
      case HaldenSlotKind::BendChoice: {
        std::vector<std::string> bends;
        for (const HaldenBendChoice& bend : haldenBends()) bends.emplace_back(bend.label);
        accepted = api->addPopupMenu(slot.label, id, 0, bends, kFlagNotAnimatable);
        break;
      }
      case HaldenSlotKind::Custom:
        accepted = api->addToggleButton(slot.label, id, false, kFlagNotAnimatable);
        break;
      case HaldenSlotKind::Setting: {
        const ParamId p = haldenGroupParams(slot.group)[slot.item];
        // Settings start disabled, in step with their group's Custom toggle, which starts off, yet
        // they already show the starting look's values.
        accepted = addSetting(p, haldenSettingLabel(p), getValue(start, p), id, kFlagDisabled, *api);
        break;
      }
      case HaldenSlotKind::Feedback: {
        const ParamId p = haldenFeedbackParams()[slot.feedback];
        accepted = addSetting(p, haldenFeedbackLabel(p), feedback[slot.feedback], id, kFlagNone, *api);
        break;
      }
      case HaldenSlotKind::SavedFlag:
        accepted = api->addToggleButton(slot.label, id, false, kFlagNotAnimatable | kFlagHidden);
        break;
      case HaldenSlotKind::SavedSetting: {
        const ParamId p = haldenGroupParams(slot.group)[slot.item];
        const ParamDescriptor& d = descriptor(p);
        // Saved copies are float sliders whatever the setting's type, so a toggle is kept as 0 or
        // 1 and a choice as its number. They start at the same values as the visible settings.
        accepted = api->addFloatSlider(slot.label, id, getValue(start, p), d.minimum, d.maximum, d.minimum, d.maximum,
                                       0.01, kFlagNotAnimatable | kFlagHidden);
        break;
      }
      case HaldenSlotKind::EarlierLook:
      case HaldenSlotKind::LookName:
      case HaldenSlotKind::LookSettings:
        accepted = addLookSnapshot(*api, i);
        break;
    }
    if (!accepted) {
      const FxError made = failure("Final Cut refused one of ORVELUNE TOVI's controls.");
      if (error) *error = made;
      return false;
    }
  }
  return true;
}

}  // namespace orvelune::fxplug
