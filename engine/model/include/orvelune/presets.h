// The built-in looks: each is a short look-JSON overlay on top of an optional
// base preset, plus the descriptive information used for browsing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "orvelune/look.h"

namespace orvelune {

struct DisplayPreset {
  std::string_view name;      // unique, the preset's identifier
  std::string_view category;  // "Start", "Displays", "Reference", …
  std::string_view summary;
  std::string_view base;     // name of the preset this one builds on; empty for none
  std::string_view overlay;  // look JSON of the members that differ from the base
};

struct PresetInfo {
  std::string name;  // owned: for an unknown name it is the caller's text
  std::string_view family;
  std::string_view variant;
  std::string_view uses;       // joined by "|"
  std::string_view character;  // joined by "|"; may be empty
  std::int32_t featured = 0;   // 1 first; 0 when not featured
  std::string_view aliases;    // joined by "|"; may be empty
};

inline constexpr std::size_t kDisplayPresetCount = 123;

// All presets in table order.
std::span<const DisplayPreset> displayPresets();

// The first preset whose name equals `name` byte for byte, or null.
const DisplayPreset* findPreset(std::string_view name);

// The full look of a preset: its base chain from the root outward, then its
// own overlay, on top of the default look. The global modulation is empty.
CRTParameters parametersFor(const DisplayPreset& preset);

// The same for a preset named by `name`; the default look for an unknown name.
CRTParameters parametersFor(std::string_view name);

// The information row of `name`; for an unknown name, that name with empty
// texts and featured rank 0.
PresetInfo presetInfo(std::string_view name);

// Position 1…24 of `name` in the emulation order, 0 for any other name.
int emulationOrder(std::string_view name);

}  // namespace orvelune
