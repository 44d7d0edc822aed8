// The 29 macros as the application names them: identifier i is the macro's
// index, the position of its amount in every macro amount array. It is not
// the macro's row in the engine's macro list ("footage" is listed before
// "tape"), so macros are always looked up by index.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace ov_schema {

inline constexpr std::uint32_t kMacroCount = 29;

namespace generated {

inline constexpr std::array<std::string_view, kMacroCount> kMacroKeys = {
    "age",      "quality",   "glitch",    "color",       "glow",       "curve",
    "scanlines", "loop",     "bend",      "tape",        "footage",    "screen",
    "halo",     "bloom",     "wear",      "motion",      "chaos",      "grain",
    "ringBend", "ringTune",  "ringShape", "fmBend",      "fmTune",     "fmShape",
    "carrierBend", "carrierTune", "carrierShape", "glitchTune", "glitchShape",
};

}  // namespace generated

class MacroId {
 public:
  // Identifier 0, "age".
  constexpr MacroId() = default;

  static const MacroId age, quality, glitch, color, glow, curve, scanlines, loop, bend, tape, footage,
      screen, halo, bloom, wear, motion, chaos, grain, ringBend, ringTune, ringShape, fmBend, fmTune,
      fmShape, carrierBend, carrierTune, carrierShape, glitchTune, glitchShape;

  constexpr std::uint32_t index() const { return index_; }
  constexpr std::string_view key() const { return generated::kMacroKeys[index_]; }

  // Indices 0 to 28; any other has none.
  static constexpr std::optional<MacroId> from_index(std::uint64_t index) {
    if (index >= kMacroCount) return std::nullopt;
    return MacroId(static_cast<std::uint32_t>(index));
  }
  static std::span<const MacroId, kMacroCount> all();

  friend constexpr bool operator==(MacroId, MacroId) = default;
  friend constexpr auto operator<=>(MacroId, MacroId) = default;

 private:
  constexpr explicit MacroId(std::uint32_t index) : index_(index) {}

  std::uint32_t index_ = 0;
};

inline constexpr MacroId MacroId::age{0}, MacroId::quality{1}, MacroId::glitch{2}, MacroId::color{3},
    MacroId::glow{4}, MacroId::curve{5}, MacroId::scanlines{6}, MacroId::loop{7}, MacroId::bend{8},
    MacroId::tape{9}, MacroId::footage{10}, MacroId::screen{11}, MacroId::halo{12}, MacroId::bloom{13},
    MacroId::wear{14}, MacroId::motion{15}, MacroId::chaos{16}, MacroId::grain{17}, MacroId::ringBend{18},
    MacroId::ringTune{19}, MacroId::ringShape{20}, MacroId::fmBend{21}, MacroId::fmTune{22},
    MacroId::fmShape{23}, MacroId::carrierBend{24}, MacroId::carrierTune{25}, MacroId::carrierShape{26},
    MacroId::glitchTune{27}, MacroId::glitchShape{28};

}  // namespace ov_schema
