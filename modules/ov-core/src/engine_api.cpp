/*
 * Binds each slot of the table to the linked engine's C function; the initialisers are positional,
 * so their order must follow EngineApi's member order.
 */
#include "ov_core/engine_api.h"

namespace ov_core {

const EngineApi& EngineApi::native() {
  static constexpr EngineApi kNative{
      ov_capi_version,         ov_last_error,        ov_string_free,           ov_param_count,
      ov_param_descriptor,     ov_presets_json,      ov_schema_info_json,      ov_inactive_indices,
      ov_apply_macros_into,    ov_look_json_from_values, ov_look_values_from_json, ov_surprise_values,
      ov_mutate_values,        ov_halden_home_into,
  };
  return kNative;
}

}  // namespace ov_core
