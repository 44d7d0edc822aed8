// Reading a bank's modulators by key: which destination each modulator
// drives, and the settings of one modulator slot.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ov_model/model/bank.h"

namespace ov_model {

// Each modulator's Target parameter ("mod1Target" …) mapped to the key of the
// destination it names (the empty text for Off). Saved by key, a routing
// survives a renumbering of the destinations.
std::map<std::string, std::string> modulation_targets(const Bank& values, const Core& core);

// For every parameter of `ids` whose key starts with the slot prefix ("mod3"),
// the rest of the key with the parameter's value in `values`.
std::vector<std::pair<std::string, double>> slot_parameters(std::span<const ParamId> ids, std::string_view prefix,
                                                            const Bank& values);

}  // namespace ov_model
