// The constant tables behind the built-in presets.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "orvelune/presets.h"

namespace orvelune::detail {

struct PresetInfoRow {
  std::string_view name;
  std::string_view family;
  std::string_view variant;
  std::string_view uses;
  std::string_view character;
  std::int32_t featured;
  std::string_view aliases;
};

std::span<const DisplayPreset> presetTable();
std::span<const PresetInfoRow> presetInfoTable();
std::span<const std::string_view> emulationPresetNames();

// The look of `preset` with its bases looked up in `table`.
CRTParameters presetLook(std::span<const DisplayPreset> table, const DisplayPreset& preset);

}  // namespace orvelune::detail
