// The native host works with looks as arrays of numbers, one per parameter in
// table order; the look model works with CRTParameters. These are the
// conversions between the two, immutable descriptions of the table, the
// presets and the macros, and the look operations on value arrays.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orvelune/error.h"
#include "orvelune/look.h"
#include "orvelune/macros.h"
#include "orvelune/presets.h"

namespace orvelune {

// The default look with value i stored through setValue for i below
// min(count, kParamCount); missing values keep their defaults, extra ones are
// ignored.
CRTParameters OVLParametersFromValues(std::span<const double> values);

// getValue of every parameter, in table order.
std::vector<double> OVLValuesFromParameters(const CRTParameters& look);

// The same into the caller's array, without allocating.
void OVLWriteValues(const CRTParameters& look, std::span<double, kParamCount> out);

struct OVLParameterDescriptor {
  explicit OVLParameterDescriptor(const ParamDescriptor& row);

  std::int64_t index;
  std::string key;
  std::int64_t type;  // ParamType 0…3
  std::string label;
  std::string controlLabel;
  std::string modulationLabel;
  std::string group;
  std::string hint;
  std::string activationHint;  // empty when no rule governs the parameter
  double defaultValue;
  double minimum;
  double maximum;
  std::vector<std::string> options;  // empty for non-choices
};

struct OVLPreset {
  explicit OVLPreset(const DisplayPreset& preset);

  std::string name;
  std::string category;
  std::string summary;
  std::vector<double> values;  // kParamCount numbers
  std::string family;
  std::string variant;
  std::vector<std::string> uses;
  std::vector<std::string> character;
  std::vector<std::string> aliases;
  std::int64_t emulationOrder;  // 1…24, 0 outside the emulation order
  std::int64_t featured;        // 0 when not featured
};

struct OVLMacroDescriptor {
  explicit OVLMacroDescriptor(const MacroDescriptor& row);

  std::int64_t index;
  std::string key;
  std::string label;
  std::string hint;
};

// The schema and the look operations; the lists are built once per process
// on first use and never change, so every function may be called from any
// thread.
class OVLParameterSchema {
 public:
  OVLParameterSchema() = delete;

  // One per parameter, in table order; the same list on every call.
  static std::span<const OVLParameterDescriptor> descriptors();
  // One per built-in display preset, in table order.
  static std::span<const OVLPreset> presets();
  // The macro rows offered outside the application's own interface, in table
  // order.
  static std::span<const OVLMacroDescriptor> macros();
  static std::size_t modulatorCount() { return kModulatorCount; }
  // One per modulation destination; empty text for a destination that names
  // no parameter (entry 0, Off).
  static std::span<const std::string> modulationDestinationKeys();

  // Identifiers, ascending, of the parameters that have no effect in the look
  // of `values` when the session's global modulators are those of
  // `globalValues` (none when empty).
  static std::vector<std::uint32_t> inactiveIndices(std::span<const double> values,
                                                    std::span<const double> globalValues = {});
  // The first min(29, count) amounts, narrowed to float, applied to the look;
  // missing amounts are 0.
  static std::vector<double> applyMacros(std::span<const double> amounts,
                                         std::span<const double> values);
  static std::vector<double> surpriseValues(std::uint64_t seed);
  static std::vector<double> mutateValues(std::span<const double> values, std::uint64_t seed,
                                          float amount);
  static std::string jsonFromValues(std::span<const double> values);
  // The values of a look JSON text read onto the default look, or none with
  // `error` (when given) set to the reader's message in the product's domain,
  // code 1.
  static std::optional<std::vector<double>> valuesFromJson(std::string_view text,
                                                           Error* error = nullptr);
};

}  // namespace orvelune
