// Whether a parameter has any effect in a look, and the hint that tells the
// user how to make it take effect. Interfaces dim inactive controls.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "orvelune/look.h"

namespace orvelune {

// One condition on another parameter of the same look.
struct Check {
  enum Op : std::int32_t {
    Set = 0,     // non-zero, or moved by a modulator
    Equals = 1,  // value truncated to an integer equals `value`
    Differs = 2,
  };
  ParamId param;
  std::int32_t op;
  std::int32_t value;  // for Equals and Differs; 0 for Set
};

// The parameters a rule governs are active when every check of at least one
// alternative holds.
struct Rule {
  std::vector<ParamId> params;
  std::vector<std::vector<Check>> alternatives;
  std::string_view hint;  // static text
};

// `id` must name a parameter. Ungoverned parameters are always active.
bool isParameterActive(ParamId id, const CRTParameters& look);

// The parameters the rule governing `id` checks, each once, in the order of
// first appearance; empty for an ungoverned parameter.
std::vector<ParamId> activationControllers(ParamId id);

// The hint of the rule governing `id`; empty for an ungoverned parameter.
std::string_view activationHint(ParamId id);

}  // namespace orvelune
