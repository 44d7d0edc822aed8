// Edits of the look's values: one control moved by the user (the macros
// folded into the controls), a control set underneath the macros, stages put
// back to the current look, and the comparison wipe.
#include <algorithm>
#include <cmath>

#include "ov_model/model/model.h"

namespace ov_model::model {

double Model::value(std::string_view key, bool from_base) const {
  const auto id = param(key);
  if (!id) return 0;
  return (from_base ? base_values : values)[index(*id)];
}

void Model::edit_parameter(ParamId id, double x) {
  const std::size_t p = index(id);
  if (!std::isfinite(x) || x == values[p]) return;
  perform.glide.reset();
  prepare_live_tuning();
  // Trigger times are fired, not edited: they leave no undo step.
  if (core->descriptor(id).kind != ParamKind::TriggerTime) record_undo("p:" + std::string(id.key()));
  begin_pass_if_recording();

  Bank next = values;
  next[p] = x;
  const bool folds = std::any_of(macros.begin(), macros.end(), [](double amount) { return amount != 0; });
  if (!folds) {
    record_parameter(id, std::nullopt, x);
  } else if (is_recording() || perform.recording) {
    // The recording replays the fold as a jump of every moved control and
    // every macro back to 0 at one instant.
    const double t = performance_time();
    for (std::size_t q = 0; q < kParameterCount; ++q) {
      if (next[q] == base_values[q]) continue;
      record_parameter(param_at(q), t, base_values[q]);
      record_parameter(param_at(q), t, next[q]);
    }
    for (std::uint32_t m = 0; m < kMacroCount; ++m) {
      if (macros[m] == 0) continue;
      record_macro(m, t, macros[m]);
      record_macro(m, t, 0);
    }
  } else {
    record_parameter(id, std::nullopt, x);
  }

  if (auto set = try_set_values(next); !set) set_problem(set.error().message);
  base_values = next;
  if (folds) {
    macros.fill(0);
    status.status = "Macro adjustments incorporated into the controls";
  }
}

void Model::set_base_parameter(ParamId id, const std::optional<std::string>& undo_key, double x) {
  if (!std::isfinite(x)) return;
  perform.glide.reset();
  prepare_live_tuning();
  record_undo(undo_key ? *undo_key : "p:" + std::string(id.key()));
  begin_pass_if_recording();
  const ParamDesc& desc = core->descriptor(id);
  // Raised to the minimum first, so a maximum below the minimum wins.
  double& base = base_values[index(id)];
  base = std::min(std::max(x, desc.minimum), desc.maximum);
  apply_macros();
  record_parameter(id, std::nullopt, base);
}

bool Model::put_stages(const std::vector<std::string>& stages, const Bank& source, const std::string& undo_key) {
  std::vector<ParamId> put;
  bool differs = false;
  for (ParamId id : ParamId::all()) {
    const ParamDesc& desc = core->descriptor(id);
    if (desc.kind == ParamKind::TriggerTime || std::find(stages.begin(), stages.end(), desc.group) == stages.end())
      continue;
    put.push_back(id);
    differs = differs || std::abs(values[index(id)] - source[index(id)]) > 1e-6;
  }
  if (!differs) return false;

  record_undo(undo_key);
  begin_pass_if_recording();
  Bank next = values;
  for (ParamId id : put) {
    next[index(id)] = source[index(id)];
    record_parameter(id, std::nullopt, next[index(id)]);
  }
  base_values = next;
  macros.fill(0);
  if (auto set = try_set_values(next); !set) set_problem(set.error().message);
  return true;
}

void Model::restore_stages(const std::vector<std::string>& stages, const std::string& label) {
  const looks::Look& look = current_look();
  if (put_stages(stages, look.values, "restore-stage:" + label))
    status.status = "Restored " + label + " to " + look.name;
}

void Model::set_compare() {
  const Bank* compare = state.compare_values ? &*state.compare_values : nullptr;
  if (auto sent = host->set_compare_parameter_values(compare); !sent) set_problem(sent.error().message);
  raise(changes::INTERFACE);
}

void Model::set_split(bool on) {
  if (state.split_on == on) return;
  state.split_on = on;
  if (auto placed = host->set_wipe_position(on ? state.split_position : -1.0); !placed)
    set_problem(placed.error().message);
  raise(changes::INTERFACE);
}

}  // namespace ov_model::model
