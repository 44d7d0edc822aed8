/*
 * Compares the model's working values with the current look and with the neutral values, and
 * derives from that which categories are lit, marked, opened first or collapsed. The tests on
 * single parameters feed the category tests, and differences up to about 1e-6 count as equal.
 * Nothing here changes the model.
 */
#include "ov_views/shell/inspector/comparisons.h"

#include <cmath>

#include "ov_model/model/model.h"

namespace ov_views::shell::inspector {

using ov_model::index;

bool differs_from_look(const Model& model, ParamId id) {
  const double stored = model.current_look().values[index(id)];
  return std::abs(model.values[index(id)] - stored) > 1e-6;
}

bool differs_from_neutral(const Model& model, ParamId id) {
  // The negated form makes a NaN count as changed, which differs_from_look does not.
  return !(std::abs(model.values[index(id)] - model.neutral_values[index(id)]) < 1e-6);
}

bool is_trigger(const Model& model, ParamId id) {
  return model.core->descriptor(id).kind == ov_model::ParamKind::TriggerTime;
}

bool is_inactive(const Model& model, ParamId id) { return model.inactive[index(id)] != 0; }

bool counts_as_changed(const Model& model, ParamId id) {
  return !is_trigger(model, id) && !is_inactive(model, id) && differs_from_neutral(model, id);
}

bool category_lit(const Model& model, const navigation::Category& category) {
  for (const ParamId id : category.params)
    if (counts_as_changed(model, id)) return true;
  return false;
}

// Unlike category_lit, this also counts triggers and inactive parameters.
bool category_marked(const Model& model, const navigation::Category& category) {
  for (const ParamId id : category.params)
    if (differs_from_look(model, id)) return true;
  return false;
}

std::set<std::string> comparison_keys(const Model& model, InspectorFilter filter) {
  // Any filter other than FromNeutral compares with the current look. Inactive parameters stay in
  // the set; only triggers are left out.
  const auto& reference = filter == InspectorFilter::FromNeutral ? model.neutral_values
                                                                 : model.current_look().values;
  std::set<std::string> keys;
  for (const ParamId id : ParamId::all()) {
    if (is_trigger(model, id)) continue;
    if (std::abs(model.values[index(id)] - reference[index(id)]) > 1e-6) keys.emplace(id.key());
  }
  return keys;
}

// The first category in the given order with a changed parameter wins, inactive ones included.
// With no change it is the first category, even one the loop skips, and an empty text when there
// are none.
std::string initial_stage(const Model& model, const std::vector<navigation::Category>& categories) {
  for (const auto& category : categories) {
    if (category.label == "Modulation" || category.label == "General") continue;
    for (const ParamId id : category.params)
      if (!is_trigger(model, id) && differs_from_neutral(model, id)) return category.label;
  }
  return categories.empty() ? std::string() : categories.front().label;
}

// A stored collapse beats everything else. Without one, a single reason, such as holding the
// selected stage, keeps the family open.
bool family_collapsed(const CollapseInputs& in) {
  if (in.stored_collapsed) return true;
  return !in.filtering && !in.expanded_by_user && !in.holds_selected && !in.any_changed;
}

}  // namespace ov_views::shell::inspector
