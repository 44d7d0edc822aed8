#include "orvelune/presets.h"

#include "orvelune/look_json.h"
#include "preset_table.h"

namespace orvelune {
namespace {

// The shipped chains are at most four bases deep. A deeper chain can only be a
// cycle or a table mistake; it is cut here instead of recursing without end.
constexpr int kMaxBaseDepth = 8;

const DisplayPreset* findIn(std::span<const DisplayPreset> table, std::string_view name) {
  for (const DisplayPreset& preset : table) {
    if (preset.name == name) return &preset;
  }
  return nullptr;
}

CRTParameters lookOf(std::span<const DisplayPreset> table, const DisplayPreset& preset,
                     int depth) {
  CRTParameters look;
  if (!preset.base.empty() && depth < kMaxBaseDepth) {
    if (const DisplayPreset* base = findIn(table, preset.base)) {
      look = lookOf(table, *base, depth + 1);
    }
  }
  // A broken overlay leaves the base's look; the shipped ones all parse.
  overlayJson(preset.overlay, look);
  return look;
}

}  // namespace

CRTParameters detail::presetLook(std::span<const DisplayPreset> table,
                                 const DisplayPreset& preset) {
  return lookOf(table, preset, 0);
}

std::span<const DisplayPreset> displayPresets() { return detail::presetTable(); }

const DisplayPreset* findPreset(std::string_view name) {
  return findIn(detail::presetTable(), name);
}

CRTParameters parametersFor(const DisplayPreset& preset) {
  return detail::presetLook(detail::presetTable(), preset);
}

CRTParameters parametersFor(std::string_view name) {
  const DisplayPreset* preset = findPreset(name);
  return preset != nullptr ? parametersFor(*preset) : CRTParameters{};
}

PresetInfo presetInfo(std::string_view name) {
  for (const detail::PresetInfoRow& row : detail::presetInfoTable()) {
    if (row.name == name) {
      return {std::string(row.name), row.family, row.variant, row.uses,
              row.character,         row.featured, row.aliases};
    }
  }
  PresetInfo info;
  info.name = name;
  return info;
}

int emulationOrder(std::string_view name) {
  const std::span<const std::string_view> order = detail::emulationPresetNames();
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] == name) return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace orvelune
