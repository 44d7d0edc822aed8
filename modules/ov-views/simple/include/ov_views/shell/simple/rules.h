// The simple panel's arithmetic and readings of the model, kept apart from
// the panel so that tests check them without a window.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ov_host/core.h"
#include "ov_views/shell/simple/tables.h"

namespace ov_model::model {
class Model;
}

namespace ov_views::shell::simple {

using ov_host::core::MacroAmounts;
using ov_host::core::Values;

// Changes smaller than this count as none in the lamps and the Revert test.
inline constexpr double kChangeTolerance = 0.000001;

// A macro knob turns over 0..1 and its home is where the look sits: the
// amount runs −1..1 around it. Homes are kept off the ends so that both
// halves of the turn stay usable.
double knob_position(double amount, double home);
double knob_amount(double position, double home);

// The variation this panel applied last.
struct AppliedVariation {
  std::string look_id;
  Values values{};
  std::uint32_t variation = 0;
};

// The variation on screen: the applied one while the base values are still
// exactly what it produced, 0 while they are the look as stored, else none.
std::optional<std::uint32_t> shown_variation(const std::optional<AppliedVariation>& applied,
                                             const ov_model::model::Model& model);
// "ORIGINAL", "VARIATION 07" or "EDITED".
std::string variation_text(std::optional<std::uint32_t> shown);
// (n + step) modulo 100.
std::uint32_t next_variation(std::optional<std::uint32_t> shown, int step);

// The first circuit with any macro away from 0, else Off.
std::size_t inferred_bend(const MacroAmounts& amounts);

struct MacroEdit {
  MacroId macro;
  double amount = 0;
  bool operator==(const MacroEdit&) const = default;
};
// What picking a circuit does: the edits to send, in order, and the knob
// positions kept for a later pick.
struct BendPick {
  std::vector<MacroEdit> edits;
  std::optional<std::array<double, 3>> stash;
};
// The new circuit takes over the knob positions of the one that was on (or
// those stashed when Off was on); every other circuit is silenced. Edits
// that would not move a macro are left out.
BendPick pick_bend(std::optional<std::size_t> chosen, const std::optional<std::array<double, 3>>& stash,
                   std::size_t target, const MacroAmounts& amounts, const MacroAmounts& homes);

// How a parameter knob shows its value.
struct ValueFormat {
  double scale = 1;
  std::string unit;
  int decimals = 0;
};
ValueFormat value_format(ParamId param, const ov_host::core::ParamDesc& desc);
std::string format_value(double value, const ValueFormat& format);
// A macro knob's position as a whole number of 0..100, without a unit.
std::string position_text(double position);

// Any parameter that is no trigger differs from the selected look.
bool look_changed(const ov_model::model::Model& model);
// The selected look's place in the library, from 1, at least two digits.
std::string channel_number(std::size_t index);
// The session look on screen, else the selected library look.
std::string controls_owner_name(const ov_model::model::Model& model);
// The value of a choice as an option, halves away from zero, kept in range.
std::uint32_t choice_option(double value, std::size_t options);
// 1 (Edge Flow) when the value rounds to anything but 0; negatives are 0.
std::size_t feedback_style(double value);

bool comfortable_controls(const ov_model::model::Model& model);
std::string density_help(bool comfortable);

}  // namespace ov_views::shell::simple
