/*
 * Ties the effect's host parameters to the look model. For a render, controlsAt() gathers the
 * controls at a time into one record, which valuesAt() turns into engine parameters. For an edit,
 * handleChange() writes back into the host's controls: it keeps the look menu in step with the
 * stored look, puts knobs and settings at the look's values, and saves or restores a group when
 * its custom switch flips. The home values are worked out through controlsAt() too, so the order
 * of those writes matters.
 */
#include "halden_binding.h"

#include <algorithm>
#include <cmath>

#include "halden_names.h"
#include "halden_page.h"
#include "orvelune/plugin/look_menus.h"
#include "support/effect.h"

namespace orvelune::ofx {

// fetchSetting() fills at most one of the three, so the order of the tests does not matter. Null
// means that the host has no such parameter.
Param* HaldenBinding::Setting::param() const {
  if (number) return number.get();
  if (choice) return choice.get();
  return toggle.get();
}

std::optional<double> HaldenBinding::Setting::at(double time) const {
  if (number) return number->readAt(time);
  const IntParam* held = toggle ? toggle.get() : choice.get();
  const std::optional<int> value = held ? held->readAt(time) : std::nullopt;
  if (!value) return std::nullopt;
  return toggle ? (*value != 0 ? 1.0 : 0.0) : *value;
}

// Choices are rounded because copies are stored as doubles: 1.6 becomes option 2. Without a
// parameter nothing happens.
void HaldenBinding::Setting::write(double value) {
  if (toggle) {
    toggle->setValue(value != 0.0 ? 1 : 0);
  } else if (choice) {
    choice->setValue(static_cast<int>(std::round(value)));
  } else if (number) {
    number->setValue(value);
  }
}

HaldenBinding::Setting HaldenBinding::fetchSetting(ImageEffect& effect, ParamId id) {
  Setting setting;
  setting.id = id;
  setting.name = settingParam(id);
  switch (descriptor(id).type) {
    case ParamType::Toggle:
      setting.toggle = effect.params().find<IntParam>(setting.name);
      break;
    case ParamType::Choice:
      setting.choice = effect.params().find<IntParam>(setting.name);
      break;
    default:
      setting.number = effect.params().find<DoubleParam>(setting.name);
      break;
  }
  return setting;
}

HaldenBinding::HaldenBinding(ImageEffect& effect) {
  ParamSet& params = effect.params();
  lookMenu_ = params.find<IntParam>("haldenLookMenu");
  look_ = params.find<IntParam>("haldenLook");
  lookName_ = params.find<StringParam>("haldenLookName");
  lookSettings_ = params.find<StringParam>("haldenLookSettings");
  variation_ = params.find<IntParam>("haldenVariation");
  amount_ = params.find<DoubleParam>("haldenAmount");
  flatScreen_ = params.find<IntParam>("haldenFlatScreen");
  mix_ = params.find<DoubleParam>("haldenMix");
  bend_ = params.find<IntParam>("haldenBend");
  source_ = effect.fetchClip("Source");
  for (int k = 0; k < kHaldenKnobCount; ++k) knobs_[static_cast<std::size_t>(k)] = params.find<DoubleParam>(knobParam(k));
  for (HaldenGroup g : kHaldenPageOrder) {
    Group& held = group(g);
    held.custom = params.find<IntParam>(customParam(g));
    for (ParamId id : haldenGroupParams(g)) {
      held.settings.push_back(fetchSetting(effect, id));
      // Pushed even when null, so that settings and savedCopies keep the same indices.
      held.savedCopies.push_back(params.find<DoubleParam>(savedCopyParam(id)));
    }
    held.savedFlag = params.find<IntParam>(savedFlagParam(g));
  }
  for (ParamId id : haldenFeedbackParams()) loop_.push_back(fetchSetting(effect, id));
  enableControls();
}

// All or nothing: if one setting cannot be read, the whole group counts as not custom and follows
// the look.
std::optional<std::vector<double>> HaldenBinding::customValues(const Group& held, double time) const {
  if (valueAtOr(held.custom, time, 0) == 0) return std::nullopt;
  std::vector<double> values;
  for (const Setting& s : held.settings) {
    const std::optional<double> value = s.at(time);
    if (!value) return std::nullopt;
    values.push_back(*value);
  }
  return values;
}

double HaldenBinding::loopValue(std::size_t i, double time) const {
  return loop_[i].at(time).value_or(haldenFeedbackDefaults()[i]);
}

void HaldenBinding::enableControls() {
  const bool bent = valueOr(bend_, 0) > 0;
  // Knobs from index 6 on can be used only while a bend is chosen.
  for (int k = 6; k < kHaldenKnobCount; ++k) {
    if (auto& knob = knobs_[static_cast<std::size_t>(k)]) knob->setEnabled(bent);
  }
  for (Group& g : groups_) {
    const bool custom = valueOr(g.custom, 0) != 0;
    for (Setting& s : g.settings) {
      if (Param* p = s.param()) p->setEnabled(custom);
    }
  }
  // Index 1 of the loop settings holds the style that decides which of the others apply;
  // handleChange() relies on the same place.
  const auto style = static_cast<std::int32_t>(std::round(loopValue(1, 0.0)));
  for (Setting& s : loop_) {
    if (Param* p = s.param()) p->setEnabled(haldenFeedbackApplies(s.id, style));
  }
}

HaldenControls HaldenBinding::controlsAt(double time) const {
  // The record starts as the page starts the controls.
  HaldenControls c;
  c.feedback = haldenFeedbackDefaults();
  c.lookIndex = valueOr(look_, c.lookIndex);
  c.lookName = valueOr(lookName_, c.lookName);
  c.lookSettings = valueOr(lookSettings_, c.lookSettings);
  c.variation = valueAtOr(variation_, time, c.variation);
  c.amount = valueAtOr(amount_, time, c.amount);
  c.flatScreen = valueAtOr(flatScreen_, time, 0) != 0;
  c.mix = valueAtOr(mix_, time, c.mix);
  // The range is enforced here whatever the host returns: a 7 is read as 4.
  c.bend = std::clamp(valueAtOr(bend_, time, c.bend), 0, 4);
  std::array<std::optional<double>, kHaldenKnobCount> knobs;
  for (std::size_t k = 0; k < knobs.size(); ++k) knobs[k] = knobs_[k] ? knobs_[k]->readAt(time) : std::nullopt;
  // A knob the host will not give stays at the look's home.
  const bool unread = std::any_of(knobs.begin(), knobs.end(), [](const auto& knob) { return !knob; });
  // Needs the look fields and the bend already set in c, and is worked out only when some knob
  // could not be read.
  const auto homes = unread ? haldenHome(haldenLook(c), c.bend) : std::array<float, kHaldenKnobCount>{};
  for (std::size_t k = 0; k < knobs.size(); ++k) {
    // The host shows percent and the record holds fractions: 35 becomes 0.35. putKnobsHome() goes
    // the other way.
    c.knobs[k] = knobs[k] ? static_cast<float>(*knobs[k] / 100.0) : homes[k];
  }
  for (std::size_t g = 0; g < groups_.size(); ++g) c.groups[g] = customValues(groups_[g], time);
  for (std::size_t i = 0; i < loop_.size(); ++i) c.feedback[i] = loopValue(i, time);
  return c;
}

CRTParameters HaldenBinding::valuesAt(double time) const { return haldenParameters(controlsAt(time)); }

bool HaldenBinding::handleChange(const std::string& name, double time) {
  if (name == loop_[1].name) {
    enableControls();
    return true;
  }
  for (HaldenGroup g : kHaldenPageOrder) {
    Group& held = group(g);
    if (name == customParam(g)) {
      // The switch already has its new value here, so nonzero means that the group has just been
      // turned custom.
      if (valueOr(held.custom, 0) != 0) {
        restoreGroup(g, time);
      } else {
        saveGroup(g, time);
      }
      enableControls();
      return true;
    }
    for (const Setting& s : held.settings) {
      if (s.name != name) continue;
      // A greyed setting that the host changed goes straight back.
      if (!isCustom(held, time)) putGroupHome(g, time);
      return true;
    }
  }
  if (name == "haldenBend") enableControls();
  if (name == "haldenLookMenu") {
    pickLook();
  } else {
    reconcileLook();
  }
  // Runs after the look has been settled and before the groups, because both steps read the
  // controls afresh and a group's home values can depend on the knobs.
  if (name == "haldenLookMenu" || name == "haldenResetKnobs") putKnobsHome(time);
  for (HaldenGroup g : kHaldenPageOrder) {
    if (!isCustom(group(g), time)) putGroupHome(g, time);
  }
  return true;
}

void HaldenBinding::pickLook() {
  if (!lookMenu_) return;
  const int index = lookMenu_->read().value_or(startingHaldenMenuIndex());
  const std::vector<LookEntry>& menu = haldenLookMenu();
  // An index equal to the menu's size is the place reconcileLook() uses for a look the menu lacks.
  // Choosing it changes no look.
  if (index >= 0 && static_cast<std::size_t>(index) < menu.size()) {
    const LookEntry& entry = menu[static_cast<std::size_t>(index)];
    if (lookName_ && lookSettings_) {
      lookName_->setValue(entry.name);
      lookSettings_->setValue(haldenLookSettings(entry));
    } else if (look_ && !entry.user) {
      // Without the texts a built-in look is kept by its place.
      const auto looks = haldenLooks();
      for (std::size_t i = 0; i < looks.size(); ++i) {
        if (looks[i].name == entry.name) look_->setValue(static_cast<int>(i));
      }
    }
  }
  reconcileLook();
}

void HaldenBinding::reconcileLook() {
  if (!lookMenu_) return;
  std::int32_t index = haldenLookMenuIndex(controlsAt(0.0));
  if (index < 0) index = static_cast<std::int32_t>(haldenLookMenu().size());
  // Written only when it differs, which spares the host a change that says nothing new.
  if (lookMenu_->read().value_or(startingHaldenMenuIndex()) != index) lookMenu_->setValue(index);
}

void HaldenBinding::putKnobsHome(double time) {
  const HaldenControls c = controlsAt(time);
  const auto homes = haldenHome(haldenLook(c), c.bend);
  for (int k = 0; k < kHaldenKnobCount; ++k) {
    DoubleParam* knob = knobs_[static_cast<std::size_t>(k)].get();
    // A knob with keys keeps its animation; a single value would cut across it.
    if (knob && !knob->hasKeys()) knob->setValue(100.0 * homes[static_cast<std::size_t>(k)]);
  }
}

std::vector<double> HaldenBinding::homeValues(HaldenGroup g, double time) const {
  HaldenControls c = controlsAt(time);
  // Without this a custom group would return its own settings instead of what the look gives.
  c.groups[static_cast<std::size_t>(g)].reset();
  std::vector<double> values = haldenGroupValues(g, haldenParameters(c), source_->frameRate());
  // Makes the list as long as the settings, so that callers can index both alike; places added are
  // zero.
  values.resize(group(g).settings.size());
  return values;
}

void HaldenBinding::putGroupHome(HaldenGroup g, double time) {
  const std::vector<double> values = homeValues(g, time);
  Group& held = group(g);
  for (std::size_t i = 0; i < held.settings.size(); ++i) {
    Setting& s = held.settings[i];
    if (!s.param()) continue;
    // Toggles and choices read back as whole numbers. An unrounded 2.4 would never equal the
    // stored 2 and would be written again each time.
    const double value = s.number ? values[i] : std::round(values[i]);
    // One the host will not give already reads as the look gives it.
    if (value == s.at(time).value_or(value) || s.hasKeys()) continue;
    s.write(value);
  }
}

void HaldenBinding::saveGroup(HaldenGroup g, double time) {
  Group& held = group(g);
  if (held.savedFlag) {
    const std::vector<double> homes = homeValues(g, time);
    for (std::size_t i = 0; i < held.settings.size(); ++i) {
      if (held.savedCopies[i] && held.settings[i].param()) {
        held.savedCopies[i]->setValue(held.settings[i].at(time).value_or(homes[i]));
      }
    }
    held.savedFlag->setValue(1);
  }
  // Has to come after the copies are taken, since it overwrites the settings they are taken from.
  putGroupHome(g, time);
}

void HaldenBinding::restoreGroup(HaldenGroup g, double time) {
  Group& held = group(g);
  // Nothing has been saved for this group yet, so it starts from the look's values and not from
  // the copies' defaults.
  if (valueOr(held.savedFlag, 0) == 0) {
    putGroupHome(g, time);
    return;
  }
  for (std::size_t i = 0; i < held.settings.size(); ++i) {
    // Without its copy a setting stays where the look put it while the
    // group was off.
    const std::optional<double> copy = held.savedCopies[i] ? held.savedCopies[i]->read() : std::nullopt;
    if (copy && !held.settings[i].hasKeys()) held.settings[i].write(*copy);
  }
}

}  // namespace orvelune::ofx
