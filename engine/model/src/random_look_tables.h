// What the random looks draw from, decided once from the parameter and preset
// tables.
#pragma once

#include <vector>

#include "orvelune/parameters.h"
#include "orvelune/presets.h"

namespace orvelune::detail {

// Numbers a mutation may move, in table order.
const std::vector<ParamId>& mutableParameters();

// Presets a surprise look may start from, in table order.
const std::vector<const DisplayPreset*>& surpriseCandidates();

}  // namespace orvelune::detail
