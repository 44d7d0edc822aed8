/*
 * Resolves keys to identifiers by binary search over a key-sorted index, and lists all identifiers
 * in table order. The arrays are built at compile time, and the assertions stop the build when an
 * identifier is not its row's position or a key repeats.
 */
#include "ov_schema/param_id.h"

#include <algorithm>

namespace ov_schema {
namespace {

constexpr std::array<std::uint32_t, kParamCount> kTableIds = {
#define OV_PARAM(id, ...) id,
#include "ov_schema/parameter_table.def"
#undef OV_PARAM
};

// A row missing, doubled or out of place in the table file shows here.
constexpr bool ids_are_positions() {
  for (std::uint32_t i = 0; i < kParamCount; ++i) {
    // A table one row short leaves the last element zero-filled, so position 708 would hold 0 and
    // fail.
    if (kTableIds[i] != i) return false;
  }
  return true;
}
static_assert(ids_are_positions(), "parameter identifiers must be 0 to 708 in table order");

struct KeyEntry {
  std::string_view key;
  std::uint32_t id;
};

constexpr auto kByKey = [] {
  std::array<KeyEntry, kParamCount> entries{};
  for (std::uint32_t i = 0; i < kParamCount; ++i) entries[i] = {generated::kParamKeys[i], i};
  std::ranges::sort(entries, {}, &KeyEntry::key);
  return entries;
}();

// Sorting puts equal keys side by side, so comparing neighbours finds every duplicate.
static_assert(std::ranges::adjacent_find(kByKey, {}, &KeyEntry::key) == kByKey.end(),
              "parameter keys must be unique");

}  // namespace

std::optional<ParamId> ParamId::from_key(std::string_view key) {
  const auto found = std::ranges::lower_bound(kByKey, key, {}, &KeyEntry::key);
  // The search gives the first key not less than the one asked for, so "bandPos" lands on a later
  // key and needs the equality test.
  if (found == kByKey.end() || found->key != key) return std::nullopt;
  return ParamId(found->id);
}

std::span<const ParamId, kParamCount> ParamId::all() {
  static constexpr auto kAll = [] {
    std::array<ParamId, kParamCount> ids{};
    for (std::uint32_t i = 0; i < kParamCount; ++i) ids[i] = ParamId(i);
    return ids;
  }();
  return kAll;
}

}  // namespace ov_schema
