// The 709 look parameters as the application names them: identifier i is the
// parameter at position i of the engine's table, the index into every value
// array, and carries the parameter's key ("enabled", "lookAmount" …).
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace ov_schema {

inline constexpr std::uint32_t kParamCount = 709;

namespace generated {

// The keys in identifier order, taken from the engine's table file.
inline constexpr std::array<std::string_view, kParamCount> kParamKeys = {
#define OV_PARAM(id, key, ...) #key,
#include "ov_schema/parameter_table.def"
#undef OV_PARAM
};

}  // namespace generated

// A closed set: besides the named constants below, identifiers come only from
// from_key, from_index and all().
class ParamId {
 public:
  // Identifier 0, "enabled".
  constexpr ParamId() = default;

#define OV_PARAM(id, key, ...) static const ParamId key;
#include "ov_schema/parameter_table.def"
#undef OV_PARAM

  constexpr std::uint32_t value() const { return value_; }
  constexpr std::string_view key() const { return generated::kParamKeys[value_]; }

  // Exact, case-sensitive key lookup.
  static std::optional<ParamId> from_key(std::string_view key);
  static constexpr std::optional<ParamId> from_index(std::uint64_t index) {
    if (index >= kParamCount) return std::nullopt;
    return ParamId(static_cast<std::uint32_t>(index));
  }
  // Every identifier, ascending.
  static std::span<const ParamId, kParamCount> all();

  friend constexpr bool operator==(ParamId, ParamId) = default;
  friend constexpr auto operator<=>(ParamId, ParamId) = default;

 private:
  constexpr explicit ParamId(std::uint32_t value) : value_(value) {}

  std::uint32_t value_ = 0;
};

#define OV_PARAM(id, key, ...) inline constexpr ParamId ParamId::key{id};
#include "ov_schema/parameter_table.def"
#undef OV_PARAM

}  // namespace ov_schema

template <>
struct std::hash<ov_schema::ParamId> {
  std::size_t operator()(ov_schema::ParamId id) const noexcept { return id.value(); }
};
