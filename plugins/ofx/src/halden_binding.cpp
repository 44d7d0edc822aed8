#include "halden_binding.h"

#include <algorithm>
#include <cmath>

#include "halden_names.h"
#include "orvelune/plugin/look_menus.h"
#include "support/effect.h"

namespace orvelune::ofx {

Param* HaldenBinding::Setting::param() const {
  if (number) return number.get();
  if (choice) return choice.get();
  return toggle.get();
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
      held.savedCopies.push_back(params.find<DoubleParam>(savedCopyParam(id)));
    }
    held.savedFlag = params.find<IntParam>(savedFlagParam(g));
  }
  for (ParamId id : haldenFeedbackParams()) loop_.push_back(fetchSetting(effect, id));
  enableControls();
}

bool HaldenBinding::isCustom(const Group& held, double time) const {
  if (!held.custom || held.custom->valueAt(time) == 0) return false;
  return std::all_of(held.settings.begin(), held.settings.end(), [](const Setting& s) { return s.param() != nullptr; });
}

double HaldenBinding::loopValue(std::size_t i, double time) const {
  return loop_[i].param() ? loop_[i].at(time) : haldenFeedbackDefaults()[i];
}

void HaldenBinding::enableControls() {
  const bool bent = bend_ && bend_->value() > 0;
  for (int k = 6; k < kHaldenKnobCount; ++k) {
    if (auto& knob = knobs_[static_cast<std::size_t>(k)]) knob->setEnabled(bent);
  }
  for (Group& g : groups_) {
    const bool custom = g.custom && g.custom->value() != 0;
    for (Setting& s : g.settings) {
      if (Param* p = s.param()) p->setEnabled(custom);
    }
  }
  const auto style = static_cast<std::int32_t>(std::round(loopValue(1, 0.0)));
  for (Setting& s : loop_) {
    if (Param* p = s.param()) p->setEnabled(haldenFeedbackApplies(s.id, style));
  }
}

HaldenControls HaldenBinding::controlsAt(double time) const {
  HaldenControls c;
  c.feedback = haldenFeedbackDefaults();
  if (look_) c.lookIndex = look_->value();
  if (lookName_) c.lookName = lookName_->value();
  if (lookSettings_) c.lookSettings = lookSettings_->value();
  if (variation_) c.variation = variation_->valueAt(time);
  if (amount_) c.amount = amount_->valueAt(time);
  if (flatScreen_) c.flatScreen = flatScreen_->valueAt(time) != 0;
  if (mix_) c.mix = mix_->valueAt(time);
  if (bend_) c.bend = std::clamp(bend_->valueAt(time), 0, 4);
  bool knobsMissing = false;
  for (int k = 0; k < kHaldenKnobCount; ++k) {
    const auto& knob = knobs_[static_cast<std::size_t>(k)];
    knobsMissing = knobsMissing || !knob;
    if (knob) c.knobs[static_cast<std::size_t>(k)] = static_cast<float>(knob->valueAt(time) / 100.0);
  }
  if (knobsMissing) {
    const auto homes = haldenHome(haldenLook(c), c.bend);
    for (int k = 0; k < kHaldenKnobCount; ++k) {
      if (!knobs_[static_cast<std::size_t>(k)]) c.knobs[static_cast<std::size_t>(k)] = homes[static_cast<std::size_t>(k)];
    }
  }
  for (int g = 0; g < kHaldenGroupCount; ++g) {
    const Group& held = groups_[static_cast<std::size_t>(g)];
    if (!isCustom(held, time)) continue;
    std::vector<double> values;
    for (const Setting& s : held.settings) values.push_back(s.at(time));
    c.groups[static_cast<std::size_t>(g)] = std::move(values);
  }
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
      if (held.custom && held.custom->value() != 0) {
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
  if (name == "haldenLookMenu" || name == "haldenResetKnobs") putKnobsHome(time);
  for (HaldenGroup g : kHaldenPageOrder) {
    if (!isCustom(group(g), time)) putGroupHome(g, time);
  }
  return true;
}

void HaldenBinding::pickLook() {
  if (!lookMenu_) return;
  const int index = lookMenu_->value();
  const std::vector<LookEntry>& menu = haldenLookMenu();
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
  if (lookMenu_->value() != index) lookMenu_->setValue(index);
}

void HaldenBinding::putKnobsHome(double time) {
  const HaldenControls c = controlsAt(time);
  const auto homes = haldenHome(haldenLook(c), c.bend);
  for (int k = 0; k < kHaldenKnobCount; ++k) {
    DoubleParam* knob = knobs_[static_cast<std::size_t>(k)].get();
    if (knob && !knob->hasKeys()) knob->setValue(100.0 * homes[static_cast<std::size_t>(k)]);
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
    if (!s.param()) continue;
    const double value = s.number ? values[i] : std::round(values[i]);
    if (value == s.at(time) || s.hasKeys()) continue;
    s.write(value);
  }
}

void HaldenBinding::saveGroup(HaldenGroup g, double time) {
  Group& held = group(g);
  if (held.savedFlag) {
    for (std::size_t i = 0; i < held.settings.size(); ++i) {
      if (held.savedCopies[i] && held.settings[i].param()) held.savedCopies[i]->setValue(held.settings[i].at(time));
    }
    held.savedFlag->setValue(1);
  }
  putGroupHome(g, time);
}

void HaldenBinding::restoreGroup(HaldenGroup g, double time) {
  Group& held = group(g);
  if (!held.savedFlag || held.savedFlag->value() == 0) {
    putGroupHome(g, time);
    return;
  }
  for (std::size_t i = 0; i < held.settings.size(); ++i) {
    if (held.savedCopies[i] && !held.settings[i].hasKeys()) held.settings[i].write(held.savedCopies[i]->value());
  }
}

}  // namespace orvelune::ofx
