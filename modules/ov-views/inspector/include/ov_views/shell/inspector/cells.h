// How one parameter is shown in a control cell: which control, its unit,
// how many decimals, and the texts its readouts and comparison lines carry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov_host::core {
struct ParamDesc;
}

namespace ov_views::shell::inspector {

enum class CellKind : std::uint8_t {
  SteppedKnob,  // a choice turned through its options
  Toggle,
  Choice,
  Knob,
  Trigger,
};

CellKind cell_kind(const ov_host::core::ParamDesc& desc);

// The unit written after a value; empty for most keys.
std::string unit(std::string_view key);

// Fraction digits for the parameter's range.
int decimals(const ov_host::core::ParamDesc& desc);

// A value as the comparison lines write it: on/off, the option, or the
// number with up to six fraction digits and no trailing zeros.
std::string value_text(const ov_host::core::ParamDesc& desc, double value);

// The knob's own value text: three fraction digits with the user's digit
// grouping ("1,234.500" in English), or the option of a stepped choice.
std::string knob_text(const ov_host::core::ParamDesc& desc, double value);

// The numeric readout's resting text: the value with its decimals and unit.
std::string numeric_text(const ov_host::core::ParamDesc& desc, double value);

// A trigger's readout: "Reset" for the feedback reset, "Fire" while it never
// fired, else "@2.5s ×".
std::string trigger_text(const ov_host::core::ParamDesc& desc, double value);

// The look header's percentage: 0.5 → "50%".
std::string percent_text(double value);

// The control grid's columns across `available` px, 8 px apart: as many of
// `target` px as fit, fewer while a cell would cut its legend (`legends`:
// the width each cell's legend needs). One at the least.
struct GridColumns {
  int count = 1;
  int width = 0;
  bool operator==(const GridColumns&) const = default;
};
GridColumns grid_columns(double available, double target, const std::vector<double>& legends);

// The option at a rounded value, empty past the end.
std::string option_at(const ov_host::core::ParamDesc& desc, double value);

}  // namespace ov_views::shell::inspector
