/*
 * Reads the modulator settings from the model and turns them into route labels and chips.
 * active_routes feeds route_labels_by_stage, whose map category_route_line then joins for one
 * category. badge_chips works apart from that path, for one parameter, and also keeps modulators
 * that are bypassed or have no depth. Modulators count from 1, and destination 0 means no target.
 */
#include "ov_views/shell/inspector/modulation.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "ov_model/model/model.h"

namespace ov_views::shell::inspector {
namespace {

// Modulator 2 with "Depth" reads "mod2Depth"; the flag, not the key, picks the per-look or global
// set.
double read(const ov_model::model::Model& model, bool global, std::uint64_t n, const char* field) {
  return model.modulation_value("mod" + std::to_string(n) + field, global);
}

// Target rounded half away from zero; negative or not a number is none.
std::uint64_t target_index(double target) {
  // 2.5 becomes 3 and 0.4 becomes 0. A NaN fails the comparison and also gives 0, so it never
  // reaches the integer cast.
  const double t = std::round(target);
  return t > 0 ? std::uint64_t(t) : 0;
}

}  // namespace

std::vector<Route> active_routes(const ov_model::model::Model& model) {
  const auto& schema = model.core->schema();
  const auto& destinations = schema.modulation_destination_keys;
  std::vector<Route> routes;
  for (const bool global : {false, true}) {
    for (std::uint64_t n = 1; n <= schema.modulator_count; ++n) {
      if (read(model, global, n, "Enabled") == 0 || read(model, global, n, "Depth") == 0) continue;
      const std::uint64_t t = target_index(read(model, global, n, "Target"));
      // Rejects no target and any index past the end of the table before it is used as a
      // subscript.
      if (t == 0 || t >= destinations.size()) continue;
      const auto id = ov_schema::ParamId::from_key(destinations[t]);
      if (!id) continue;
      routes.push_back({model.core->descriptor(*id).group, (global ? "G" : "M") + std::to_string(n)});
    }
  }
  return routes;
}

std::map<std::string, std::string> route_labels_by_stage(const std::vector<Route>& routes) {
  std::map<std::string, std::string> by_stage;
  for (const Route& route : routes) {
    std::string& line = by_stage[route.stage];
    if (!line.empty()) line += ' ';
    line += route.label;
  }
  return by_stage;
}

std::string category_route_line(const ov_model::model::Model& model, const navigation::Category& category,
                                const std::map<std::string, std::string>& by_stage) {
  // The set drops repeated texts and sorts them, so the line follows text order and not stage
  // order: "M2" and "G1" give "G1 · M2".
  std::set<std::string> texts;
  for (const auto& layout : model.core->schema().stages) {
    if (navigation::category_label(layout.stage) != category.label) continue;
    if (auto found = by_stage.find(layout.stage); found != by_stage.end()) texts.insert(found->second);
  }
  std::string line;
  for (const std::string& text : texts) {
    if (!line.empty()) line += " \u00b7 ";
    line += text;
  }
  return line;
}

const char* chip_state_text(ChipState state) {
  switch (state) {
    case ChipState::Active:
      return "Active";
    case ChipState::ZeroAmount:
      return "Zero amount";
    case ChipState::Bypassed:
      return "Bypassed";
  }
  return "";
}

std::vector<Chip> badge_chips(const ov_model::model::Model& model, std::string_view key) {
  const auto& schema = model.core->schema();
  const auto& destinations = schema.modulation_destination_keys;
  const auto found = std::find(destinations.begin(), destinations.end(), key);
  // The first entry stands for no target, so a key found there gets no chips, just like an unknown
  // key.
  if (key.empty() || found == destinations.end() || found == destinations.begin()) return {};
  const double d = double(found - destinations.begin());
  std::vector<Chip> chips;
  for (const bool global : {false, true}) {
    const char* prefix = global ? "G" : "M";
    for (std::uint64_t n = 1; n <= schema.modulator_count; ++n) {
      if (std::round(read(model, global, n, "Target")) != d) continue;
      Chip chip;
      chip.label = prefix + std::to_string(n);
      // The label counts from 1 but the id and slot count from 0: the chip "M1" has an id ending
      // in "M0".
      chip.id = "inspector/" + std::string(key) + "/route/" + prefix + std::to_string(n - 1);
      chip.slot = std::uint32_t(n - 1);
      chip.global = global;
      // Enabled is tested first, so a modulator that is both off and at zero depth shows as
      // Bypassed.
      chip.state = read(model, global, n, "Enabled") == 0 ? ChipState::Bypassed
                   : read(model, global, n, "Depth") != 0 ? ChipState::Active
                                                           : ChipState::ZeroAmount;
      chips.push_back(std::move(chip));
    }
  }
  return chips;
}

}  // namespace ov_views::shell::inspector
