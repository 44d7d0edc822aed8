// The engine functions the core service calls, as a table of function
// pointers: the real engine's in the application, a fake engine's in tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orvelune/ov_capi.h"

namespace ov_core {

struct EngineApi {
  std::uint32_t (*capi_version)();
  std::size_t (*last_error)(char* buffer, std::size_t size);
  void (*string_free)(ov_string text);
  std::uint64_t (*param_count)();
  ov_status (*param_descriptor)(std::uint64_t index, ov_param_desc* out);
  ov_string (*presets_json)();
  ov_string (*schema_info_json)();
  ov_status (*inactive_indices)(const double* values, std::uint64_t count, const double* global,
                                std::uint8_t* out);
  ov_status (*apply_macros_into)(const double* amounts, std::uint64_t amount_count, const double* base,
                                 std::uint64_t count, double* out);
  ov_string (*look_json_from_values)(const double* values, std::uint64_t count);
  ov_status (*look_values_from_json)(const char* text, std::uint64_t length, double* out,
                                     std::uint64_t out_count);
  ov_status (*surprise_values)(std::uint64_t seed, double* out, std::uint64_t out_count);
  ov_status (*mutate_values)(const double* base, std::uint64_t count, std::uint64_t seed, double* out,
                             double amount);
  ov_status (*halden_home_into)(const double* values, std::uint64_t count, double* out,
                                std::uint64_t out_count);

  // The engine linked into this program.
  static const EngineApi& native();
};

}  // namespace ov_core
