// Macros: bipolar controls (−1 … +1) that each move a group of look
// parameters at once. Their amounts live beside the look, never in it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "orvelune/look.h"

namespace orvelune {

// The value is the macro's index in every amount array.
enum class Macro : std::uint64_t {
  age = 0,
  quality = 1,
  glitch = 2,
  color = 3,
  glow = 4,
  curve = 5,
  scanlines = 6,
  loop = 7,
  bend = 8,
  tape = 9,
  footage = 10,
  screen = 11,
  halo = 12,
  bloom = 13,
  wear = 14,
  motion = 15,
  chaos = 16,
  grain = 17,
  ringBend = 18,
  ringTune = 19,
  ringShape = 20,
  fmBend = 21,
  fmTune = 22,
  fmShape = 23,
  carrierBend = 24,
  carrierTune = 25,
  carrierShape = 26,
  glitchTune = 27,
  glitchShape = 28,
};

inline constexpr std::size_t kMacroCount = 29;

using MacroAmounts = std::array<float, kMacroCount>;

struct MacroDescriptor {
  Macro index;
  std::string_view key;
  std::string_view label;
  std::string_view hint;
  std::int64_t applicationOnly;  // 1: offered only by the application's own interface
};

// The macro table in display order, which is not enum order: look macros up by
// `index`, never by row.
std::span<const MacroDescriptor> macroDescriptors();

// The look with every non-zero amount applied, clamped to the parameter ranges.
// Non-finite amounts count as 0, others are clamped to −1 … +1. Does not
// allocate.
CRTParameters applyMacros(const CRTParameters& look, const MacroAmounts& amounts);

}  // namespace orvelune
