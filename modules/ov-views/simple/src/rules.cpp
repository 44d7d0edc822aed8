/*
 * Turns model values into what the simple panel shows, and knob movements back into amounts, with
 * functions that keep no state of their own. Positions and macro amounts convert through a home
 * position in both directions, and pick_bend uses both conversions to work out the edits for a
 * change of circuit. The remaining functions derive a label, an option index or a flag from the
 * model, and they answer non-finite values and out-of-range look indexes with a fallback.
 */
#include "ov_views/shell/simple/rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ov_model/model/model.h"
#include "ov_ui/numeric/numeric_text.h"

namespace ov_views::shell::simple {

namespace {

// Keeps home off both ends, since knob_amount divides by h on one side and by 1 - h on the other.
// Both conversions must clamp alike to stay inverses.
double clamp_home(double home) { return std::clamp(home, 0.05, 0.9); }

}  // namespace

// Scales the two sides of home separately, so -1, 0 and 1 reach the bottom, home and the top. With
// home 0.4, an amount of 0.5 gives 0.4 + 0.5 * 0.6 = 0.7 and -0.5 gives 0.2.
double knob_position(double amount, double home) {
  if (!std::isfinite(amount) || !std::isfinite(home)) return home;
  const double a = std::clamp(amount, -1.0, 1.0);
  const double h = clamp_home(home);
  return a >= 0 ? h + a * (1 - h) : h + a * h;
}

double knob_amount(double position, double home) {
  if (!std::isfinite(position) || !std::isfinite(home)) return 0;
  const double p = std::clamp(position, 0.0, 1.0);
  const double h = clamp_home(home);
  return p >= h ? (p - h) / (1 - h) : (p - h) / h;
}

std::optional<std::uint32_t> shown_variation(const std::optional<AppliedVariation>& applied,
                                             const ov_model::model::Model& model) {
  if (model.look_index >= model.looks.size()) return std::nullopt;
  const auto& look = model.looks[model.look_index];
  // The record counts while the look is the same and the base values still equal those saved with
  // it, compared exactly. One edit since then ends the match.
  if (applied && applied->look_id == look.id && applied->values == model.base_values) return applied->variation;
  if (look.values == model.base_values) return 0;
  return std::nullopt;
}

std::string variation_text(std::optional<std::uint32_t> shown) {
  if (!shown) return "EDITED";
  if (*shown == 0) return "ORIGINAL";
  char text[24];
  std::snprintf(text, sizeof text, "VARIATION %02u", unsigned(*shown));
  return text;
}

std::uint32_t next_variation(std::optional<std::uint32_t> shown, int step) {
  const int n = int(shown.value_or(0) % 100);
  // C++ keeps the sign in a remainder, hence the added 100: from 0 a step of -1 gives 99. An
  // edited look counts from 0.
  return std::uint32_t(((n + step) % 100 + 100) % 100);
}

std::size_t inferred_bend(const MacroAmounts& amounts) {
  for (std::size_t i = 1; i < kBends.size(); ++i)
    for (MacroId macro : *kBends[i].macros)
      if (amounts[macro.index()] != 0) return i;
  return kBendOff;
}

// Carries knob positions, not amounts, from one circuit to the next, as homes differ between
// macros. Position 0.7 is amount 0.5 at home 0.4 but becomes 0.4 at home 0.5. Bend macros outside
// the target circuit go to 0.
BendPick pick_bend(std::optional<std::size_t> chosen, const std::optional<std::array<double, 3>>& stash,
                   std::size_t target, const MacroAmounts& amounts, const MacroAmounts& homes) {
  const std::size_t current = chosen.value_or(inferred_bend(amounts));
  std::optional<std::array<double, 3>> positions = stash;
  if (current != kBendOff) {
    positions.emplace();
    for (std::size_t k = 0; k < 3; ++k) {
      const auto index = (*kBends[current].macros)[k].index();
      (*positions)[k] = knob_position(amounts[index], homes[index]);
    }
  }

  BendPick pick;
  // Positions are kept when the bend goes off, so the next circuit chosen can take them up again.
  if (target == kBendOff) pick.stash = positions;
  const auto& macros = kBends[target].macros;
  std::vector<MacroEdit> wanted;
  for (MacroId macro : kBendMacros)
    if (!macros || std::find(macros->begin(), macros->end(), macro) == macros->end()) wanted.push_back({macro, 0});
  if (macros && positions)
    for (std::size_t k = 0; k < 3; ++k)
      wanted.push_back({(*macros)[k], knob_amount((*positions)[k], homes[(*macros)[k].index()])});
  // Written as a negated test so that a NaN difference also counts as an edit.
  for (const MacroEdit& edit : wanted)
    if (!(std::abs(edit.amount - amounts[edit.macro.index()]) <= 0.000000001)) pick.edits.push_back(edit);
  return pick;
}

ValueFormat value_format(ParamId param, const ov_host::core::ParamDesc& desc) {
  if (param == ParamId::intensity || param == ParamId::lookAmount || param == ParamId::feedback)
    return {100, "%", 0};
  const double span = desc.maximum - desc.minimum;
  return {1, "", span >= 100 ? 0 : span >= 10 ? 1 : span >= 2 ? 2 : 3};
}

std::string format_value(double value, const ValueFormat& format) {
  return ov_ui::numeric::fixed(value * format.scale, format.decimals) + format.unit;
}

std::string position_text(double position) {
  if (!std::isfinite(position)) return "0";
  return std::to_string(std::lround(position * 100));
}

bool look_changed(const ov_model::model::Model& model) {
  if (model.look_index >= model.looks.size()) return false;
  const auto& stored = model.current_look().values;
  for (ParamId id : ParamId::all()) {
    if (std::find(model.trigger_params.begin(), model.trigger_params.end(), id) != model.trigger_params.end())
      continue;
    if (std::abs(model.values[id.value()] - stored[id.value()]) > kChangeTolerance) return true;
  }
  return false;
}

std::string channel_number(std::size_t index) {
  char text[24];
  std::snprintf(text, sizeof text, "%02zu", index + 1);
  return text;
}

std::string controls_owner_name(const ov_model::model::Model& model) {
  if (auto cue = model.on_screen_cue()) return cue->name;
  if (model.look_index < model.looks.size()) return model.current_look().name;
  return {};
}

std::uint32_t choice_option(double value, std::size_t options) {
  if (!std::isfinite(value) || options == 0) return 0;
  const double rounded = std::round(value);
  return std::uint32_t(std::clamp(rounded, 0.0, double(options - 1)));
}

std::size_t feedback_style(double value) {
  if (!std::isfinite(value)) return 0;
  return std::round(value) > 0 ? 1 : 0;
}

bool comfortable_controls(const ov_model::model::Model& model) {
  const auto found = model.state.layout.find(ov_prefs::Key::comfortableControls);
  if (found == model.state.layout.end()) return false;
  const bool* on = found->second.get_if<bool>();
  return on && *on;
}

std::string density_help(bool comfortable) {
  return comfortable ? "Comfortable controls · click for Compact" : "Compact controls · click for Comfortable";
}

}  // namespace ov_views::shell::simple
