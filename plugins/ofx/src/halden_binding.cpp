#include "halden_binding.h"

#include <algorithm>
#include <cmath>

#include "halden_names.h"
#include "orvelune/plugin/look_menus.h"
#include "support/effect.h"

namespace orvelune::ofx {

Param& HaldenBinding::Setting::param() const {
  if (number) return *number;
  if (choice) return *choice;
  return *toggle;
}

double HaldenBinding::Setting::at(double time) const {
  if (toggle) return toggle->valueAt(time) != 0 ? 1.0 : 0.0;
  if (choice) return choice->valueAt(time);
  return number->valueAt(time);
}

void HaldenBinding::Setting::write(double value) {
  if (toggle) {
    toggle->setValue(value != 0.0 ? 1 : 0);
  } else if (choice) {
    choice->setValue(static_cast<int>(std::round(value)));
  } else {
    number->setValue(value);
  }
}

HaldenBinding::Setting HaldenBinding::fetchSetting(ImageEffect& effect, ParamId id) {
  Setting setting;
  setting.id = id;
  setting.name = settingParam(id);
  switch (descriptor(id).type) {
    case ParamType::Toggle:
      setting.toggle = effect.params().fetch<IntParam>(setting.name);
      break;
    case ParamType::Choice:
      setting.choice = effect.params().fetch<IntParam>(setting.name);
      break;
    default:
      setting.number = effect.params().fetch<DoubleParam>(setting.name);
      break;
  }
  return setting;
}

HaldenBinding::HaldenBinding(ImageEffect& effect) {
  ParamSet& params = effect.params();
  lookMenu_ = params.fetch<IntParam>("haldenLookMenu");
  look_ = params.fetch<IntParam>("haldenLook");
  lookName_ = params.fetch<StringParam>("haldenLookName");
  lookSettings_ = params.fetch<StringParam>("haldenLookSettings");
  variation_ = params.fetch<IntParam>("haldenVariation");
  amount_ = params.fetch<DoubleParam>("haldenAmount");
  flatScreen_ = params.fetch<IntParam>("haldenFlatScreen");
  mix_ = params.fetch<DoubleParam>("haldenMix");
  bend_ = params.fetch<IntParam>("haldenBend");
  source_ = effect.fetchClip("Source");
  for (int k = 0; k < kHaldenKnobCount; ++k) knobs_[static_cast<std::size_t>(k)] = params.fetch<DoubleParam>(knobParam(k));
  for (HaldenGroup g : kHaldenPageOrder) {
    Group& held = group(g);
    held.custom = params.fetch<IntParam>(customParam(g));
    for (ParamId id : haldenGroupParams(g)) {
      held.settings.push_back(fetchSetting(effect, id));
      held.savedCopies.push_back(params.fetch<DoubleParam>(savedCopyParam(id)));
    }
    held.savedFlag = params.fetch<IntParam>(savedFlagParam(g));
  }
  for (ParamId id : haldenFeedbackParams()) loop_.push_back(fetchSetting(effect, id));
  enableControls();
}

void HaldenBinding::enableControls() {
  const bool bent = bend_->value() > 0;
  for (int k = 6; k < kHaldenKnobCount; ++k) knobs_[static_cast<std::size_t>(k)]->setEnabled(bent);
  for (Group& g : groups_) {
    const bool custom = g.custom->value() != 0;
    for (Setting& s : g.settings) s.param().setEnabled(custom);
  }
  const auto style = static_cast<std::int32_t>(std::round(loop_[1].at(0.0)));
  for (Setting& s : loop_) s.param().setEnabled(haldenFeedbackApplies(s.id, style));
}

HaldenControls HaldenBinding::controlsAt(double time) const {
  HaldenControls c;
  c.feedback = haldenFeedbackDefaults();
  c.lookIndex = look_->value();
  c.lookName = lookName_->value();
  c.lookSettings = lookSettings_->value();
  c.variation = variation_->valueAt(time);
  c.amount = amount_->valueAt(time);
  c.flatScreen = flatScreen_->valueAt(time) != 0;
  c.mix = mix_->valueAt(time);
  c.bend = std::clamp(bend_->valueAt(time), 0, 4);
  for (int k = 0; k < kHaldenKnobCount; ++k) {
    c.knobs[static_cast<std::size_t>(k)] = static_cast<float>(knobs_[static_cast<std::size_t>(k)]->valueAt(time) / 100.0);
  }
  for (int g = 0; g < kHaldenGroupCount; ++g) {
    const Group& held = groups_[static_cast<std::size_t>(g)];
    if (held.custom->valueAt(time) == 0) continue;
    std::vector<double> values;
    for (const Setting& s : held.settings) values.push_back(s.at(time));
    c.groups[static_cast<std::size_t>(g)] = std::move(values);
  }
  for (std::size_t i = 0; i < loop_.size(); ++i) c.feedback[i] = loop_[i].at(time);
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
      if (held.custom->value() != 0) {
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
      if (held.custom->valueAt(time) == 0) putGroupHome(g, time);
      return true;
    }
  }
  if (name == "haldenBend") enableControls();
  if (name == "haldenLookMenu") {
    pickLook();
  } else {
    reconcileLook();
  }
  if (name == "haldenLookMenu" || name == "haldenResetKnobs") putKnobsHome(time);
  for (HaldenGroup g : kHaldenPageOrder) {
    if (group(g).custom->valueAt(time) == 0) putGroupHome(g, time);
  }
  return true;
}

void HaldenBinding::pickLook() {
  const int index = lookMenu_->value();
  const std::vector<LookEntry>& menu = haldenLookMenu();
  if (index >= 0 && static_cast<std::size_t>(index) < menu.size()) {
    const LookEntry& entry = menu[static_cast<std::size_t>(index)];
    lookName_->setValue(entry.name);
    lookSettings_->setValue(haldenLookSettings(entry));
  }
  reconcileLook();
}

void HaldenBinding::reconcileLook() {
  std::int32_t index = haldenLookMenuIndex(controlsAt(0.0));
  if (index < 0) index = static_cast<std::int32_t>(haldenLookMenu().size());
  if (lookMenu_->value() != index) lookMenu_->setValue(index);
}

void HaldenBinding::putKnobsHome(double time) {
  const HaldenControls c = controlsAt(time);
  const auto homes = haldenHome(haldenLook(c), c.bend);
  for (int k = 0; k < kHaldenKnobCount; ++k) {
    DoubleParam& knob = *knobs_[static_cast<std::size_t>(k)];
    if (!knob.hasKeys()) knob.setValue(100.0 * homes[static_cast<std::size_t>(k)]);
  }
}

void HaldenBinding::putGroupHome(HaldenGroup g, double time) {
  HaldenControls c = controlsAt(time);
  c.groups[static_cast<std::size_t>(g)].reset();
  const double rate = source_->frameRate();
  const std::vector<double> values = haldenGroupValues(g, haldenParameters(c), rate);
  Group& held = group(g);
  for (std::size_t i = 0; i < held.settings.size() && i < values.size(); ++i) {
    Setting& s = held.settings[i];
    const double value = s.number ? values[i] : std::round(values[i]);
    if (value == s.at(time) || s.hasKeys()) continue;
    s.write(value);
  }
}

void HaldenBinding::saveGroup(HaldenGroup g, double time) {
  Group& held = group(g);
  for (std::size_t i = 0; i < held.settings.size(); ++i) held.savedCopies[i]->setValue(held.settings[i].at(time));
  held.savedFlag->setValue(1);
  putGroupHome(g, time);
}

void HaldenBinding::restoreGroup(HaldenGroup g, double time) {
  Group& held = group(g);
  if (held.savedFlag->value() == 0) {
    putGroupHome(g, time);
    return;
  }
  for (std::size_t i = 0; i < held.settings.size(); ++i) {
    if (!held.settings[i].hasKeys()) held.settings[i].write(held.savedCopies[i]->value());
  }
}

}  // namespace orvelune::ofx
