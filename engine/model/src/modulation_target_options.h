// The modulation destination list and the option labels of the modulators'
// Target choices, built at compile time from the parameter table so the two
// can never drift apart.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "orvelune/parameters.h"

namespace orvelune::detail {

// The order of the .def file is the target numbering: the first entry is target 1. Inserting or
// moving an entry shifts the numbers after it, and the exception table below with them.
inline constexpr ParamId kModulationDestinationIds[] = {
#define OV_DESTINATION(key) ParamId::key,
#include "modulation_destinations.def"
#undef OV_DESTINATION
};
// Written by hand, so it must change together with the .def file; the assertion stops the build if
// it does not.
inline constexpr std::uint32_t kModulationDestinationCount = 529;  // with Off
static_assert(std::size(kModulationDestinationIds) == kModulationDestinationCount - 1);

struct RowNames {
  std::string_view label;
  std::string_view group;
};
// Takes only label and group from each parameter row. The options macro gets a placeholder while
// the table is read, because the real text is built from these names further down. Rows must stand
// in ParamId order, since they are looked up by index(id).
inline constexpr RowNames kRowNames[] = {
#define OV_TARGET_OPTIONS ""
#define OV_PARAM(id, key, kind, def, lo, hi, label, group, ...) {label, group},
#include "orvelune/parameter_table.def"
#undef OV_PARAM
#undef OV_TARGET_OPTIONS
};

// Destinations whose Target label is not simply "Group: Label".
struct TargetLabelException {
  // Target number counted with Off as 0, so it is one more than the position in the id list.
  std::uint32_t destination;
  ParamId param;
  std::string_view label;
};
inline constexpr TargetLabelException kTargetLabelExceptions[] = {
    {66, ParamId::feedbackOffsetX, "Feedback: Off X"},
    {67, ParamId::feedbackOffsetY, "Feedback: Off Y"},
    {122, ParamId::persistence, "Orvelune: Persist"},
    {219, ParamId::phosphorSoftness, "Orvelune: Softness"},
    {220, ParamId::phosphorTexture, "Orvelune: Texture"},
    {221, ParamId::blackMatrix, "Orvelune: Black Matrix"},
    {222, ParamId::phosphorAge, "Orvelune: Age"},
    {225, ParamId::cellBloom, "Orvelune: Cell Bloom"},
    {392, ParamId::carrier, "Bent: Carrier"},
    {393, ParamId::carrierFrequency, "Bent: Carrier MHz"},
    {394, ParamId::carrierPhase, "Bent: Luma > Phase"},
    {395, ParamId::carrierLumaFM, "Bent: Luma > Carrier"},
    {396, ParamId::carrierWidth, "Bent: Line Width"},
    {397, ParamId::carrierGate, "Bent: Gate"},
    {398, ParamId::carrierBoost, "Bent: Line Gain"},
    {399, ParamId::carrierWobble, "Bent: Line Wobble"},
    {400, ParamId::carrierDrift, "Bent: Drift"},
    {402, ParamId::carrierNoise, "Bent: Wave Noise"},
    {404, ParamId::carrierSpread, "Bent: Spread"},
    {405, ParamId::carrierGrit, "Bent: Grit"},
    {406, ParamId::carrierLevel, "Bent: Line Level"},
    {407, ParamId::carrierBandwidth, "Bent: Control BW"},
    {408, ParamId::carrierFreqNoise, "Bent: Freq Noise"},
    {409, ParamId::carrierSyncLock, "Bent: Sync Lock"},
    {410, ParamId::carrierHalo, "Bent: Halo"},
    {412, ParamId::fmMod, "Bent: FM Mod"},
    {413, ParamId::fmWaves, "Bent: Waves"},
    {414, ParamId::fmOmega, "Bent: Omega"},
    {415, ParamId::fmPhase, "Bent: Phase"},
    {416, ParamId::fmLowpass, "Bent: Lowpass"},
    {417, ParamId::fmLines, "Bent: Lines"},
    {447, ParamId::feedbackFlow, "Feedback: Flow"},
};

constexpr bool exceptionsMatchDestinations() {
  for (const auto& e : kTargetLabelExceptions) {
    // Checks number against parameter, so a shifted list stops the build instead of putting a
    // special label on the wrong destination.
    if (kModulationDestinationIds[e.destination - 1] != e.param) return false;
  }
  return true;
}
static_assert(exceptionsMatchDestinations());

// Hands out the text piece by piece, as in "Off|Group: Label|...". It runs once to measure and
// once to write, so it must produce the same pieces both times.
template <typename Emit>
constexpr void emitTargetOptions(Emit&& emit) {
  emit("Off");
  for (std::uint32_t i = 1; i < kModulationDestinationCount; ++i) {
    emit("|");
    // Stays empty unless an exception names this destination; the group and label are used then.
    std::string_view special;
    for (const auto& e : kTargetLabelExceptions) {
      if (e.destination == i) special = e.label;
    }
    if (!special.empty()) {
      emit(special);
      continue;
    }
    const RowNames& row = kRowNames[index(kModulationDestinationIds[i - 1])];
    emit(row.group);
    emit(": ");
    emit(row.label);
  }
}

// An array needs its size before it can be filled, so this first run only adds up the lengths.
inline constexpr std::size_t kTargetOptionsLength = [] {
  std::size_t n = 0;
  emitTargetOptions([&](std::string_view s) { n += s.size(); });
  return n;
}();

// The second run fills the array exactly, with no terminating zero.
inline constexpr std::array<char, kTargetOptionsLength> kTargetOptionsText = [] {
  std::array<char, kTargetOptionsLength> text{};
  std::size_t at = 0;
  emitTargetOptions([&](std::string_view s) {
    for (char c : s) text[at++] = c;
  });
  return text;
}();

}  // namespace orvelune::detail

namespace orvelune {
// The length is passed explicitly because the text has no terminator; do not hand data() to code
// that expects a C string.
inline constexpr std::string_view kTargetOptions{detail::kTargetOptionsText.data(),
                                                 detail::kTargetOptionsText.size()};
}
