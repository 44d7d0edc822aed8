// The Halden controls over the host's parameters: reading them at a time,
// writing values back where no animation would be overwritten, and keeping
// the set coherent after each of the user's changes.
#include <algorithm>
#include <cmath>

#include "orvelune/ae/halden_slots.h"
#include "orvelune/fxplug/plugin.h"
#include "orvelune/plugin/look_menus.h"

namespace orvelune::fxplug {

namespace {

using ae::HaldenSlot;
using ae::HaldenSlotKind;

// Slots count from 0 here, and the host identifiers run in the same order, so one index serves
// both tables.
ParameterId idOf(std::size_t slot) { return haldenParameterIds()[slot]; }

// haldenIndexOf() counts from 1, hence the subtraction.
std::size_t slotOfKind(HaldenSlotKind kind) { return static_cast<std::size_t>(ae::haldenIndexOf(kind) - 1); }

// Meant for Setting and Feedback slots: any other kind would be looked up by its group and item.
ParamId paramOf(const HaldenSlot& slot) {
  return slot.kind == HaldenSlotKind::Feedback ? haldenFeedbackParams()[slot.feedback]
                                               : haldenGroupParams(slot.group)[slot.item];
}

double finiteOr0(double value) { return std::isfinite(value) ? value : 0.0; }

// Clamps before the cast, because converting an out-of-range double to int is undefined. 2.5 gives
// 3, 3e9 gives 2147483647, and NaN or infinity gives 0.
int roundedInt(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::clamp(std::round(value), -2147483648.0, 2147483647.0));
}

}  // namespace

// Falls back to 24/1 without a timing service or when either part is zero, so callers may divide
// by the denominator.
std::pair<std::int64_t, std::int64_t> OrveluneToviPlugIn::timelineRate() {
  TimingApi* timing = apiManager_ ? apiManager_->timingApi() : nullptr;
  if (!timing) return {24, 1};
  const std::int64_t numerator = timing->timelineFpsNumeratorForEffect(this);
  const std::int64_t denominator = timing->timelineFpsDenominatorForEffect(this);
  if (numerator == 0 || denominator == 0) return {24, 1};
  return {numerator, denominator};
}

// Reads through the getter that fits the parameter's type and returns everything as a double,
// toggles as 0 or 1. The getters' results are not checked; a value the host leaves unwritten stays
// 0.
double OrveluneToviPlugIn::settingValue(std::size_t slot, HostTime time, ParameterRetrievalApi& api) {
  const ParameterId id = idOf(slot);
  switch (descriptor(paramOf(ae::haldenSlots()[slot])).type) {
    case ParamType::Toggle: {
      bool value = false;
      api.getBoolValue(&value, id, time);
      return value ? 1.0 : 0.0;
    }
    case ParamType::Choice: {
      int value = 0;
      api.getIntValue(&value, id, time);
      return value;
    }
    case ParamType::Number:
    case ParamType::TriggerTime: {
      double value = 0.0;
      api.getFloatValue(&value, id, time);
      return finiteOr0(value);
    }
  }
  return 0.0;
}

// Builds the controls in one pass over the slots. A group is empty while it follows the look and
// holds values only when its Custom box is on, so each Custom slot has to come before the Setting
// slots of its group.
HaldenControls OrveluneToviPlugIn::controlsAtTime(HostTime time, ParameterRetrievalApi& api) {
  HaldenControls controls;
  // Filled first because the Feedback case writes by index into an existing array.
  controls.feedback = haldenFeedbackDefaults();
  const auto slots = ae::haldenSlots();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const HaldenSlot& slot = slots[i];
    const ParameterId id = idOf(i);
    int integer = 0;
    double number = 0.0;
    bool flag = false;
    std::optional<std::string> text;
    switch (slot.kind) {
      case HaldenSlotKind::Variation:
        api.getIntValue(&integer, id, time);
        // Whole-number choices are clamped here and in the cases below, so a value from the host
        // cannot run past the ranges the controls use.
        controls.variation = std::clamp(integer, 0, 99);
        break;
      case HaldenSlotKind::Amount:
        api.getFloatValue(&number, id, time);
        controls.amount = finiteOr0(number);
        break;
      case HaldenSlotKind::Knob:
        api.getFloatValue(&number, id, time);
        // The host shows knobs in percent: 35 becomes 0.35. putKnobsHome() multiplies by 100 on
        // the way back.
        controls.knobs[slot.knob] = static_cast<float>(finiteOr0(number) / 100.0);
        break;
      case HaldenSlotKind::FlatScreen:
        api.getBoolValue(&flag, id, time);
        controls.flatScreen = flag;
        break;
      case HaldenSlotKind::Mix:
        api.getFloatValue(&number, id, time);
        controls.mix = finiteOr0(number);
        break;
      case HaldenSlotKind::BendChoice:
        api.getIntValue(&integer, id, time);
        controls.bend = std::clamp(integer, 0, 4);
        break;
      case HaldenSlotKind::Custom:
        api.getBoolValue(&flag, id, time);
        if (flag) {
          // Makes room for the whole group with zeros; the Setting slots that follow replace them
          // with the host's values.
          controls.groups[static_cast<std::size_t>(slot.group)] =
              std::vector<double>(haldenGroupParams(slot.group).size(), 0.0);
        }
        break;
      case HaldenSlotKind::Setting: {
        auto& values = controls.groups[static_cast<std::size_t>(slot.group)];
        // Without Custom the group is empty and the shown setting is skipped: it is only a display
        // of what the look gives.
        if (values && slot.item < values->size()) (*values)[slot.item] = settingValue(i, time, api);
        break;
      }
      case HaldenSlotKind::Feedback:
        controls.feedback[slot.feedback] = settingValue(i, time, api);
        break;
      case HaldenSlotKind::EarlierLook:
        api.getIntValue(&integer, id, time);
        controls.lookIndex = std::clamp(integer, 0, kHaldenLookCount - 1);
        break;
      case HaldenSlotKind::LookName:
        api.getStringParameterValue(&text, id);
        controls.lookName = text.value_or("");
        break;
      case HaldenSlotKind::LookSettings:
        api.getStringParameterValue(&text, id);
        controls.lookSettings = text.value_or("");
        break;
      // The Look menu ends here, so its index never reaches the controls; the look comes from the
      // stored name, settings and earlier index.
      default:
        break;
    }
  }
  return controls;
}

// Without a keyframe service, or when the host reports an error, the answer is false and the
// callers go ahead and write.
bool OrveluneToviPlugIn::hasKeyframes(std::size_t slot) {
  KeyframeApi* keyframes = apiManager_ ? apiManager_->keyframeApi() : nullptr;
  if (!keyframes) return false;
  std::uint32_t count = 0;
  // An empty optional means no error, so the count is looked at only after a successful call.
  return !keyframes->keyframeCount(&count, idOf(slot), 0) && count != 0;
}

// The counterpart of settingValue(): turns the double back into the host's type, with any nonzero
// value switching a toggle on.
void OrveluneToviPlugIn::putSetting(std::size_t slot, double value, HostTime time, ParameterSettingApi& api) {
  if (hasKeyframes(slot)) return;  // the user's animation stays
  const ParameterId id = idOf(slot);
  switch (descriptor(paramOf(ae::haldenSlots()[slot])).type) {
    case ParamType::Toggle:
      api.setBoolValue(value != 0.0, id, time);
      break;
    case ParamType::Choice:
      api.setIntValue(roundedInt(value), id, time);
      break;
    case ParamType::Number:
    case ParamType::TriggerTime:
      api.setFloatValue(value, id, time);
      break;
  }
}

// Shows in a group's settings the values the current look and knobs give it. Settings with
// keyframes are left alone by putSetting().
void OrveluneToviPlugIn::putGroupHome(HaldenGroup group, HostTime time) {
  ParameterRetrievalApi* get = apiManager_ ? apiManager_->parameterRetrievalApi() : nullptr;
  ParameterSettingApi* set = apiManager_ ? apiManager_->parameterSettingApi() : nullptr;
  if (!get || !set) return;
  HaldenControls controls = controlsAtTime(time, *get);
  // Emptied even if Custom is on, so the values are worked out from the look and not from the very
  // settings about to be replaced.
  controls.groups[static_cast<std::size_t>(group)].reset();
  const auto [numerator, denominator] = timelineRate();
  const std::vector<double> values =
      haldenGroupValues(group, haldenParameters(controls), static_cast<double>(numerator) / static_cast<double>(denominator));
  const auto params = haldenGroupParams(group);
  // haldenCustomIndex() counts from 1, so used from 0 it is one further on: a result of 10 means
  // Custom at slot 9 and the first setting at slot 10.
  const auto first = static_cast<std::size_t>(ae::haldenCustomIndex(group));  // the slot after Custom
  for (std::size_t j = 0; j < values.size() && j < params.size(); ++j) {
    // Only Number settings keep fractions. A choice worked out as 1.6 becomes 2, which is what the
    // host can hold, so the comparison below can find it equal next time.
    const double target = descriptor(params[j]).type == ParamType::Number ? values[j] : std::round(values[j]);
    // Writes only what differs, so repeated calls do not keep changing the host's parameters.
    if (settingValue(first + j, time, *get) != target) putSetting(first + j, target, time, *set);
  }
}

// Without the retrieval service a group counts as not custom.
bool OrveluneToviPlugIn::isCustom(HaldenGroup group, HostTime time) {
  ParameterRetrievalApi* get = apiManager_ ? apiManager_->parameterRetrievalApi() : nullptr;
  bool custom = false;
  if (get) get->getBoolValue(&custom, idOf(static_cast<std::size_t>(ae::haldenCustomIndex(group) - 1)), time);
  return custom;
}

// Keeps the user's settings when Custom goes off. The copy has to come before putGroupHome(),
// which overwrites the settings being saved.
void OrveluneToviPlugIn::saveGroup(HaldenGroup group, HostTime time) {
  ParameterRetrievalApi* get = apiManager_ ? apiManager_->parameterRetrievalApi() : nullptr;
  ParameterSettingApi* set = apiManager_ ? apiManager_->parameterSettingApi() : nullptr;
  if (!get || !set) return;
  const auto first = static_cast<std::size_t>(ae::haldenCustomIndex(group));
  // The saved block is a flag followed by one value per setting, in the group's order: setting k
  // is kept at savedFlag + 1 + k.
  const auto savedFlag = static_cast<std::size_t>(ae::haldenSavedIndex(group) - 1);
  for (std::size_t k = 0; k < haldenGroupParams(group).size(); ++k) {
    // Saved as floats whatever the setting's type, so a choice of 3 is kept as 3.0; putSetting()
    // converts it back on restoring.
    set->setFloatValue(settingValue(first + k, time, *get), idOf(savedFlag + 1 + k), time);
  }
  set->setBoolValue(true, idOf(savedFlag), time);
  putGroupHome(group, time);
}

// Brings back what saveGroup() kept when Custom goes on again. A group never saved starts from the
// look's own values instead of zeros.
void OrveluneToviPlugIn::restoreGroup(HaldenGroup group, HostTime time) {
  ParameterRetrievalApi* get = apiManager_ ? apiManager_->parameterRetrievalApi() : nullptr;
  ParameterSettingApi* set = apiManager_ ? apiManager_->parameterSettingApi() : nullptr;
  if (!get || !set) return;
  const auto savedFlag = static_cast<std::size_t>(ae::haldenSavedIndex(group) - 1);
  bool saved = false;
  get->getBoolValue(&saved, idOf(savedFlag), time);
  if (!saved) {
    putGroupHome(group, time);
    return;
  }
  const auto first = static_cast<std::size_t>(ae::haldenCustomIndex(group));
  for (std::size_t k = 0; k < haldenGroupParams(group).size(); ++k) {
    double value = 0.0;
    get->getFloatValue(&value, idOf(savedFlag + 1 + k), time);
    // A value that is not finite is skipped and that setting stays as it is; so does one with
    // keyframes.
    if (std::isfinite(value)) putSetting(first + k, value, time, *set);
  }
}

// Moves each knob without keyframes to its home for the stored look and the chosen bend.
void OrveluneToviPlugIn::putKnobsHome(HostTime time) {
  ParameterRetrievalApi* get = apiManager_ ? apiManager_->parameterRetrievalApi() : nullptr;
  ParameterSettingApi* set = apiManager_ ? apiManager_->parameterSettingApi() : nullptr;
  if (!get || !set) return;
  // Read once before the writes, so every home comes from the same state.
  const HaldenControls controls = controlsAtTime(time, *get);
  const auto homes = haldenHome(haldenLook(controls), controls.bend);
  const auto slots = ae::haldenSlots();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].kind != HaldenSlotKind::Knob || hasKeyframes(i)) continue;
    // Homes are fractions and the host's knobs percent: 0.5 is written as 50.
    set->setFloatValue(100.0 * homes[slots[i].knob], idOf(i), time);
  }
}

// Needs the later setting service, the one that can change flags. It greys out or frees knobs,
// settings and feedback controls; other kinds keep their flags.
void OrveluneToviPlugIn::enableControls(HostTime time) {
  ParameterSettingApiV6* set = apiManager_ ? apiManager_->parameterSettingApiV6() : nullptr;
  ParameterRetrievalApi* get = apiManager_ ? apiManager_->parameterRetrievalApi() : nullptr;
  if (!set || !get) return;
  const HaldenControls controls = controlsAtTime(time, *get);
  const auto slots = ae::haldenSlots();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const HaldenSlotKind kind = slots[i].kind;
    if (kind != HaldenSlotKind::Knob && kind != HaldenSlotKind::Setting && kind != HaldenSlotKind::Feedback) continue;
    if (ae::haldenSlotIsActive(slots[i], controls)) {
      set->removeFlags(kFlagDisabled, idOf(i));
    } else {
      set->addFlags(kFlagDisabled, idOf(i));
    }
  }
}

// Makes the menu show the look the controls hold. The stored look is the truth and the menu
// follows it.
void OrveluneToviPlugIn::reconcileLook(HostTime time) {
  ParameterRetrievalApi* get = apiManager_ ? apiManager_->parameterRetrievalApi() : nullptr;
  ParameterSettingApi* set = apiManager_ ? apiManager_->parameterSettingApi() : nullptr;
  if (!get || !set) return;
  std::int32_t i = haldenLookMenuIndex(controlsAtTime(time, *get));
  // A stored look that is not in the menu selects the index just past the last look: with 12
  // looks, numbered 0 to 11, that is 12.
  if (i < 0) i = static_cast<std::int32_t>(haldenLookMenu().size());
  const ParameterId menu = idOf(slotOfKind(HaldenSlotKind::LookMenu));
  int shown = 0;
  get->getIntValue(&shown, menu, time);
  // Writes only on a difference, so a menu that is already right is not set again.
  if (shown != i) set->setIntValue(i, menu, time);
}

// Copies the chosen entry's name and settings into the project's text parameters, so the look no
// longer depends on its place in the menu.
void OrveluneToviPlugIn::pickLook(HostTime time) {
  ParameterRetrievalApi* get = apiManager_ ? apiManager_->parameterRetrievalApi() : nullptr;
  ParameterSettingApi* set = apiManager_ ? apiManager_->parameterSettingApi() : nullptr;
  if (!get || !set) return;
  int e = 0;
  get->getIntValue(&e, idOf(slotOfKind(HaldenSlotKind::LookMenu)), time);
  const auto& menu = haldenLookMenu();
  // An index outside the looks, such as the one reconcileLook() uses for an unlisted look, stores
  // nothing.
  if (e >= 0 && static_cast<std::size_t>(e) < menu.size()) {
    const LookEntry& entry = menu[static_cast<std::size_t>(e)];
    // If the host refuses the name, the settings are not tried.
    const bool kept = set->setStringParameterValue(entry.name, idOf(slotOfKind(HaldenSlotKind::LookName))) &&
                      set->setStringParameterValue(haldenLookSettings(entry),
                                                   idOf(slotOfKind(HaldenSlotKind::LookSettings)));
    if (!kept) failure("Final Cut refused to keep the picked look in the project.");
  }
  // Runs in every case, so after a refusal or an index without a look the menu goes back to what
  // is stored.
  reconcileLook(time);
}

// Adds the hidden look parameters an instance lacks and refills the Look menu. It needs both the
// dynamic and the creation service and otherwise changes nothing.
void OrveluneToviPlugIn::prepareLookControls() {
  DynamicParameterApi* dynamic = apiManager_ ? apiManager_->dynamicParameterApi() : nullptr;
  ParameterCreationApi* create = apiManager_ ? apiManager_->parameterCreationApi() : nullptr;
  if (!dynamic || !create) {
    failure("Final Cut didn't provide its dynamic parameter API; saved looks can't be kept.");
    return;
  }
  std::vector<ParameterId> present;
  for (std::uint32_t i = 0; i < dynamic->parameterCount(); ++i) present.push_back(dynamic->parameterIdAtIndex(i));
  for (HaldenSlotKind kind : {HaldenSlotKind::EarlierLook, HaldenSlotKind::LookName, HaldenSlotKind::LookSettings}) {
    const std::size_t slot = slotOfKind(kind);
    // Already there, so it is not added a second time and keeps its value.
    if (std::find(present.begin(), present.end(), idOf(slot)) != present.end()) continue;
    if (!addLookSnapshot(*create, slot)) failure("Final Cut refused a hidden look control.");
  }
  const auto error = dynamic->setPopupMenuParameter(idOf(slotOfKind(HaldenSlotKind::LookMenu)), lookMenuEntries(),
                                                    static_cast<std::uint32_t>(haldenLookMenuIndex(haldenStart())));
  if (error) failure("Final Cut refused the Look menu: " + *error);
}

// The order matters: the stored look's parameters and the menu's entries have to exist before
// reconcileLook() reads the one and selects in the other.
void OrveluneToviPlugIn::pluginInstanceAddedToDocument() {
  prepareLookControls();
  // The empty time is 0 seconds.
  enableControls({});
  reconcileLook({});
}

// Refreshes the groups that follow the look; those with Custom on hold the user's values and are
// passed over.
void OrveluneToviPlugIn::nonCustomGroupsHome(HostTime time) {
  for (HaldenGroup group : kHaldenGroups) {
    if (!isCustom(group, time)) putGroupHome(group, time);
  }
}

// Brings the other controls in line with the one that changed. Identifiers that belong to no
// control are accepted without doing anything.
bool OrveluneToviPlugIn::parameterChanged(ParameterId id, HostTime time, FxError*) {
  const auto ids = haldenParameterIds();
  const auto found = std::find(ids.begin(), ids.end(), id);
  // Topic ends share the identifier 0, so a search for it would find one of them rather than a
  // control.
  if (id == 0 || found == ids.end()) return true;
  const HaldenSlot& slot = ae::haldenSlots()[static_cast<std::size_t>(found - ids.begin())];
  switch (slot.kind) {
    case HaldenSlotKind::LookMenu:
      // The look is stored first, because the knobs' homes are worked out from it, and the groups
      // last, because they depend on both.
      pickLook(time);
      putKnobsHome(time);
      nonCustomGroupsHome(time);
      break;
    case HaldenSlotKind::Variation:
    case HaldenSlotKind::Amount:
    case HaldenSlotKind::Knob:
    case HaldenSlotKind::FlatScreen:
    case HaldenSlotKind::Mix:
      nonCustomGroupsHome(time);
      break;
    case HaldenSlotKind::BendChoice:
      enableControls(time);
      nonCustomGroupsHome(time);
      break;
    case HaldenSlotKind::Custom:
      // The box already has its new value here: switched on, the saved settings return; switched
      // off, they are saved and the look's values shown.
      if (isCustom(slot.group, time)) {
        restoreGroup(slot.group, time);
      } else {
        saveGroup(slot.group, time);
      }
      enableControls(time);
      break;
    case HaldenSlotKind::Setting:
      // Undoes an edit in a group that is not custom by putting the look's value back.
      if (!isCustom(slot.group, time)) putGroupHome(slot.group, time);
      break;
    case HaldenSlotKind::Feedback:
      // Of the feedback controls, only the style leads to a new check of which controls are
      // enabled.
      if (paramOf(slot) == ParamId::feedbackStyle) enableControls(time);
      break;
    default:
      break;
  }
  return true;
}

// Runs outside the host's own callbacks with a time, so it opens an action, asks that for the
// current time and closes it after the last write.
void OrveluneToviPlugIn::resetKnobs() {
  CustomParameterActionApi* action = apiManager_ ? apiManager_->customParameterActionApi() : nullptr;
  if (!action) return;
  action->startAction(this);
  const HostTime time = action->currentTime();
  // Knobs go first, since the group values are worked out from where they stand.
  putKnobsHome(time);
  nonCustomGroupsHome(time);
  action->endAction(this);
}

}  // namespace orvelune::fxplug
