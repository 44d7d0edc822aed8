// The parameter table: identifiers, kinds and descriptors of the 709
// parameters that make up a look.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace orvelune {

enum class ParamId : std::uint32_t {
#define OV_PARAM(id, key, ...) key = id,
#include "orvelune/parameter_table.def"
#undef OV_PARAM
};

inline constexpr std::uint32_t kParamCount = 709;

enum class ParamType : std::uint32_t {
  Toggle = 0,
  Number = 1,
  Choice = 2,
  TriggerTime = 3,
};

struct ParamDescriptor {
  ParamId id;
  std::string_view key;
  ParamType type;
  std::string_view label;
  std::string_view group;
  double defaultValue;
  double minimum;
  double maximum;
  std::string_view options;  // choice labels joined by "|"; empty otherwise
  std::string_view hint;
};

constexpr std::uint32_t index(ParamId id) { return static_cast<std::uint32_t>(id); }

// All rows in identifier order.
std::span<const ParamDescriptor> parameterDescriptors();

// The row of `id`; the caller passes an identifier below kParamCount.
const ParamDescriptor& descriptor(ParamId id);

// Exact, case-sensitive key lookup.
std::optional<ParamId> findParam(std::string_view key);

// The option labels of a choice, as views into its options text.
std::vector<std::string_view> choiceOptions(ParamId id);

}  // namespace orvelune
