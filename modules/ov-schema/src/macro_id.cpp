/*
 * Builds the full identifier list once, at compile time; every call returns a view of that static
 * array.
 */
#include "ov_schema/macro_id.h"

namespace ov_schema {

std::span<const MacroId, kMacroCount> MacroId::all() {
  static constexpr auto kAll = [] {
    std::array<MacroId, kMacroCount> ids{};
    for (std::uint32_t i = 0; i < kMacroCount; ++i) ids[i] = MacroId(i);
    return ids;
  }();
  return kAll;
}

}  // namespace ov_schema
