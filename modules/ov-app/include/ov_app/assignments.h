// --set and --preset against the engine's schema and built-in looks. Both
// only check and resolve here; the look is applied later.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ov_core/result.h"
#include "ov_host/core.h"

namespace ov_app {

using Assignment = std::pair<ov_host::core::ParamId, double>;

// The assignments in order, or the first one that cannot be applied.
ov_core::Result<std::vector<Assignment>, std::string> resolve_assignments(
    const std::vector<std::pair<std::string, std::string>>& assignments, const ov_host::core::Core& core);

// The built-in look with that name or alias, ignoring ASCII case.
const ov_host::core::Preset* find_preset(const std::string& name, const ov_host::core::Core& core);
ov_core::Result<void, std::string> check_preset(const std::string& name, const ov_host::core::Core& core);

}  // namespace ov_app
