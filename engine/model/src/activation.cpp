/*
 * Answers from the rule table whether a parameter can act in a given look, which other parameters
 * decide that, and what hint goes with it. The three public functions find the governing rule in
 * an index of rule pointers built on first use, and a parameter without a rule counts as active. A
 * rule is met when all checks of at least one alternative hold.
 */
#include "orvelune/activation.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "activation_rules.h"
#include "orvelune/modulation.h"

namespace orvelune {
namespace {

using RuleIndex = std::array<const Rule*, kParamCount>;

// One entry per parameter: the rule that governs it, or null.
const RuleIndex& ruleIndex() {
  static const RuleIndex index = [] {
    RuleIndex entries{};
    for (const Rule& rule : detail::activationRules()) {
      // The local static hides the function of the same name, hence the qualifier. If two rules
      // list a parameter, the later one wins.
      for (ParamId p : rule.params) entries[orvelune::index(p)] = &rule;
    }
    return entries;
  }();
  return index;
}

// Equals and differs compare whole numbers; a value no int32 can hold equals
// nothing.
bool truncatesTo(double v, std::int32_t expected) {
  // Casting a double outside the int32 range is undefined, so the range is tested first; NaN fails
  // it too. 1.9 becomes 1 and -0.9 becomes 0.
  if (!(v > -2147483649.0 && v < 2147483648.0)) return false;
  return static_cast<std::int32_t>(v) == expected;
}

bool holds(const Check& check, const CRTParameters& look) {
  const double v = getValue(look, check.param);
  switch (check.op) {
    case Check::Set:
      // Full resolution counts as "off" for the footage line limit.
      if (check.param == ParamId::footageResolution) {
        if (v < descriptor(check.param).maximum - 0.5) return true;
      } else if (v != 0) {
        return true;
      }
      // A parameter resting at its off value still counts as set when modulates reports it; Equals
      // and Differs look at the value alone.
      return modulates(look, check.param);
    case Check::Equals:
      return truncatesTo(v, check.value);
    case Check::Differs:
      return !truncatesTo(v, check.value);
    default:
      return true;
  }
}

}  // namespace

bool isParameterActive(ParamId id, const CRTParameters& look) {
  if (index(id) >= kParamCount) return true;
  const Rule* rule = ruleIndex()[index(id)];
  if (!rule) return true;
  for (const auto& alternative : rule->alternatives) {
    bool all = true;
    for (const Check& check : alternative) {
      if (!holds(check, look)) {
        all = false;
        break;
      }
    }
    if (all) return true;
  }
  return false;
}

std::vector<ParamId> activationControllers(ParamId id) {
  std::vector<ParamId> controllers;
  if (index(id) >= kParamCount) return controllers;
  const Rule* rule = ruleIndex()[index(id)];
  if (!rule) return controllers;
  for (const auto& alternative : rule->alternatives) {
    for (const Check& check : alternative) {
      if (std::find(controllers.begin(), controllers.end(), check.param) == controllers.end()) {
        controllers.push_back(check.param);
      }
    }
  }
  return controllers;
}

std::string_view activationHint(ParamId id) {
  if (index(id) >= kParamCount) return {};
  const Rule* rule = ruleIndex()[index(id)];
  return rule ? rule->hint : std::string_view{};
}

}  // namespace orvelune
