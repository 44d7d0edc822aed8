/*
 * Holds one host handle per look parameter, in the vector that suits its type, and translates
 * between those handles and a CRTParameters record. Reading runs from parameterAt through
 * baseValuesAt to valuesAt, which adds the Shape knobs, and refreshEnabled judges that final look.
 * Writing runs through write, which setUnanimated calls only for parameters without keyframes and
 * setAll for keyed ones too. A handle is null when the host has no such parameter; reads then fall
 * back to the page's starting value and writes skip it.
 */
#include "parameter_binding.h"

#include <cmath>
#include <optional>

#include "orvelune/activation.h"
#include "orvelune/plugin/control_layout.h"
#include "support/effect.h"

namespace orvelune::ofx {

namespace {

// Choices take the value truncated toward zero, saturated into int.
int truncatedChoice(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return 0;
  return static_cast<int>(v);
}

// The value the page gives a parameter before anyone touches it.
double pageDefault(const ParamDescriptor& d) {
  // This is the same split defineSchemaParam makes when it sets defaults. If only one side
  // changed, a parameter the host left out would read differently from a freshly created one.
  return d.type == ParamType::TriggerTime ? d.defaultValue : pluginStartValue(d);
}

}  // namespace

// Each vector has a slot for every parameter, but only the one matching the type is filled, so
// index(id) addresses all three. enabled_ starts at -1, which equals neither 0 nor 1, so the first
// refreshEnabled sends a state for each parameter present.
ParameterBinding::ParameterBinding(ImageEffect& effect)
    : booleans_(kParamCount), doubles_(kParamCount), choices_(kParamCount), enabled_(kParamCount, -1) {
  ParamSet& params = effect.params();
  for (int n = 1; n <= 8; ++n) modulatorGroups_[n - 1] = params.find<Param>("groupModulation.M" + std::to_string(n));
  for (const MacroDescriptor& macro : macroDescriptors()) {
    // These macros get no knob on the page either; their slot stays null and valuesAt reads it as
    // 0.
    if (macro.applicationOnly) continue;
    shapes_[static_cast<std::size_t>(macro.index)] =
        params.find<DoubleParam>("orveluneShape" + std::string(macro.key));
  }
  for (const ParamDescriptor& d : parameterDescriptors()) {
    const std::size_t i = index(d.id);
    switch (d.type) {
      case ParamType::Toggle:
        booleans_[i] = params.find<IntParam>(d.key);
        break;
      case ParamType::Number:
      case ParamType::TriggerTime:
        doubles_[i] = params.find<DoubleParam>(d.key);
        break;
      case ParamType::Choice:
        choices_[i] = params.find<IntParam>(d.key);
        break;
    }
  }
}

Param* ParameterBinding::param(std::size_t i) const {
  if (booleans_[i]) return booleans_[i].get();
  if (doubles_[i]) return doubles_[i].get();
  return choices_[i].get();
}

double ParameterBinding::parameterAt(ParamId id, double time) const {
  const std::size_t i = index(id);
  const ParamDescriptor& d = descriptor(id);
  // What the host left out or will not say reads as the page starts it.
  const double start = pageDefault(d);
  switch (d.type) {
    case ParamType::Toggle:
      return valueAtOr(booleans_[i], time, start != 0.0 ? 1 : 0) != 0 ? 1.0 : 0.0;
    case ParamType::Choice:
      return valueAtOr(choices_[i], time, static_cast<int>(std::round(start)));
    case ParamType::TriggerTime:
      // With keys at times 2 and 5, time 4 gives the value keyed at 2, and time 1 gives -1 because
      // no key has been reached. The loop keeps the last match, so it relies on keys being listed
      // in ascending time.
      if (const unsigned keys = doubles_[i] ? doubles_[i]->keyCount() : 0; keys > 0) {
        // Each keyframe is one firing: the last at or before `time` holds,
        // never a value interpolated between two.
        double value = -1.0;
        for (unsigned k = 0; k < keys; ++k) {
          const std::optional<double> at = doubles_[i]->keyTime(k);
          if (at && *at <= time) value = valueAtOr(doubles_[i], *at, start);
        }
        return value;
      }
      [[fallthrough]];
    case ParamType::Number:
      return valueAtOr(doubles_[i], time, start);
  }
  return start;
}

CRTParameters ParameterBinding::baseValuesAt(double time) const {
  CRTParameters look;
  for (const ParamDescriptor& d : parameterDescriptors()) setValue(look, d.id, parameterAt(d.id, time));
  return look;
}

CRTParameters ParameterBinding::valuesAt(double time) const {
  MacroAmounts amounts{};
  bool any = false;
  for (std::size_t m = 0; m < kMacroCount; ++m) {
    amounts[m] = static_cast<float>(valueAtOr(shapes_[m], time, 0.0));
    any = any || amounts[m] != 0.0f;
  }
  const CRTParameters base = baseValuesAt(time);
  return any ? applyMacros(base, amounts) : base;
}

void ParameterBinding::refreshEnabled(double time) {
  const CRTParameters look = valuesAt(time);
  for (int n = 1; n <= 8; ++n) {
    const std::string summary = modulatorSummary(n, look);
    std::string& held = summaries_[static_cast<std::size_t>(n - 1)];
    Param* group = modulatorGroups_[static_cast<std::size_t>(n - 1)].get();
    if (summary == held || !group) continue;
    group->setLabels(summary);
    group->setHint(summary +
                   ". Source and Target remain editable below; advanced response settings are in the foldouts.");
    held = summary;
  }
  for (const ParamDescriptor& d : parameterDescriptors()) {
    const std::size_t i = index(d.id);
    // Judged on the look with the Shape knobs applied, so turning a knob can dim or wake other
    // controls.
    const signed char active = isParameterActive(d.id, look) ? 1 : 0;
    if (active == enabled_[i] || !param(i)) continue;
    enabled_[i] = active;
    param(i)->setEnabled(active != 0);
  }
}

void ParameterBinding::resetShape() {
  for (auto& shape : shapes_) {
    if (shape && !shape->hasKeys()) shape->setValue(0.0);
  }
}

bool ParameterBinding::hasAnimation() const {
  for (std::size_t i = 0; i < kParamCount; ++i) {
    if (param(i) && param(i)->hasKeys()) return true;
  }
  for (const auto& shape : shapes_) {
    if (shape && shape->hasKeys()) return true;
  }
  return false;
}

// Does not look at keyframes: callers that must preserve animation have to check hasKeys first, as
// setUnanimated does.
void ParameterBinding::write(std::size_t i, double value) {
  if (booleans_[i]) {
    booleans_[i]->setValue(value != 0.0 ? 1 : 0);
  } else if (choices_[i]) {
    choices_[i]->setValue(truncatedChoice(value));
  } else if (doubles_[i]) {
    doubles_[i]->setValue(value);
  }
}

void ParameterBinding::setUnanimated(const CRTParameters& look) {
  for (const ParamDescriptor& d : parameterDescriptors()) {
    const std::size_t i = index(d.id);
    if (param(i) && !param(i)->hasKeys()) write(i, getValue(look, d.id));
  }
  resetShape();
}

void ParameterBinding::clearAnimation() {
  for (std::size_t i = 0; i < kParamCount; ++i) {
    if (param(i) && param(i)->hasKeys()) param(i)->deleteAllKeys();
  }
  for (auto& shape : shapes_) {
    if (!shape) continue;
    if (shape->hasKeys()) shape->deleteAllKeys();
    // Set after the keys are gone, so that 0 becomes the knob's constant value and not one more
    // keyframe.
    shape->setValue(0.0);
  }
}

void ParameterBinding::setAll(const CRTParameters& look) {
  for (const ParamDescriptor& d : parameterDescriptors()) write(index(d.id), getValue(look, d.id));
}

bool ParameterBinding::handleButton(const std::string& name, double time, double seconds) {
  // The trigger time a "Now" or "Clear" button belongs to, whether or not
  // the host defined that time.
  const auto trigger = [&](std::string_view suffix) -> std::optional<DoubleParam*> {
    if (name.size() <= suffix.size() || !std::string_view(name).ends_with(suffix)) return std::nullopt;
    const auto id = findParam(std::string_view(name).substr(0, name.size() - suffix.size()));
    if (!id || descriptor(*id).type != ParamType::TriggerTime) return std::nullopt;
    // Three outcomes: none when the name is no trigger button, a null pointer when it is one but
    // the host lacks the parameter, otherwise the handle. The null case still ends in true, so the
    // press counts as handled.
    return doubles_[index(*id)].get();
  };
  if (const auto now = trigger("Now")) {
    // `time` places the keyframe and `seconds` is the value stored in it. A keyed trigger keeps
    // its firings at other times, while an unkeyed one has its single value replaced.
    if (DoubleParam* at = *now; at && at->hasKeys()) {
      at->setValueAt(time, seconds);
    } else if (at) {
      at->setValue(seconds);
    }
    return true;
  }
  if (const auto clear = trigger("Clear")) {
    if (DoubleParam* at = *clear) {
      at->deleteAllKeys();
      at->setValue(-1.0);
    }
    return true;
  }
  return false;
}

}  // namespace orvelune::ofx
