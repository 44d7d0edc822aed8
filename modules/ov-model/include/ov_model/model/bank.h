// The model's names for the engine's look vocabulary: parameter and macro
// identifiers, the banks of values and the core service.
#pragma once

#include <cstddef>

#include "ov_host/core.h"

namespace ov_model {

using ov_host::core::Core;
using ov_host::core::CoreError;
using ov_host::core::InactiveFlags;
using ov_host::core::ParamDesc;
using ov_host::core::ParamKind;
using ov_host::core::Preset;
using ov_host::core::SchemaInfo;
using ov_host::core::StageFamily;
using ov_schema::MacroId;
using ov_schema::ParamId;

inline constexpr std::size_t kParameterCount = ov_schema::kParamCount;
inline constexpr std::size_t kMacroCount = ov_schema::kMacroCount;

// One value per parameter in table order: toggles 0 or 1, choices their
// option index, numbers their value, trigger times the firing time (−1 when
// not fired).
using Bank = ov_host::core::Values;
using MacroAmounts = ov_host::core::MacroAmounts;

constexpr std::size_t index(ParamId id) { return id.value(); }
inline ParamId param_at(std::size_t i) { return ParamId::all()[i]; }

}  // namespace ov_model
