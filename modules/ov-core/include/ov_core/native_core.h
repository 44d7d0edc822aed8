// The core service over the engine's C interface. Created once at start-up;
// its descriptors, presets and schema are read then and never again, so it is
// immutable afterwards and may be shared between threads.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ov_core/engine_api.h"
#include "ov_core/result.h"
#include "ov_host/core.h"

namespace ov_core {

using ov_host::core::CoreError;

class NativeCore final : public ov_host::core::Core {
 public:
  // Checks the engine's interface version and table against the
  // application's, then reads the descriptors, presets and schema.
  static Result<NativeCore, CoreError> create(const EngineApi& api = EngineApi::native());

  const ov_host::core::ParamDesc& descriptor(ov_host::core::ParamId id) const override;
  std::span<const ov_host::core::Preset> presets() const override { return presets_; }
  const ov_host::core::SchemaInfo& schema() const override { return schema_; }
  void inactive_flags(const ov_host::core::Values& values, const ov_host::core::Values* global,
                      ov_host::core::InactiveFlags& out) const override;
  void apply_macros_into(const ov_host::core::MacroAmounts& amounts, const ov_host::core::Values& values,
                         ov_host::core::Values& out) const override;
  Result<std::string, CoreError> look_json(const ov_host::core::Values& values) const override;
  Result<ov_host::core::Values, CoreError> look_values(std::string_view json) const override;
  Result<ov_host::core::Values, CoreError> surprise(std::uint64_t seed) const override;
  Result<ov_host::core::Values, CoreError> mutate(const ov_host::core::Values& values, std::uint64_t seed,
                                                  double amount) const override;
  ov_host::core::MacroAmounts halden_home(const ov_host::core::Values& values) const override;

 private:
  NativeCore(const EngineApi& api, std::vector<ov_host::core::ParamDesc> descriptors,
             std::vector<ov_host::core::Preset> presets, ov_host::core::SchemaInfo schema);

  EngineApi api_;
  std::vector<ov_host::core::ParamDesc> descriptors_;
  std::vector<ov_host::core::Preset> presets_;
  ov_host::core::SchemaInfo schema_;
};

// One descriptor read from the engine and checked against the application's
// identifier table.
Result<ov_host::core::ParamDesc, CoreError> descriptor(ov_host::core::ParamId id,
                                                       const EngineApi& api = EngineApi::native());

// The calling thread's last engine error, whole; invalid UTF-8 replaced.
std::string last_error(const EngineApi& api = EngineApi::native());

// An owned copy of a text the engine keeps.
Result<std::string, CoreError> static_text(const char* text);

// The engine's built-in looks, in its order.
Result<std::vector<ov_host::core::Preset>, CoreError> presets(const EngineApi& api = EngineApi::native());

// The presets document as text, read and checked.
Result<std::vector<ov_host::core::Preset>, CoreError> read_presets(std::string_view json);

// The schema document as text, read, and its macros checked against MacroId.
Result<ov_host::core::SchemaInfo, CoreError> read_schema(std::string_view json);

}  // namespace ov_core
