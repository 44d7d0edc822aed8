// The A/B comparison: holding the working look as the B side, dropping it,
// swapping the two, and the wipe between them.
#include <algorithm>
#include <cmath>

#include "ov_model/model/model.h"

namespace ov_model::model {

void Model::hold_b() {
  state.compare_values = without_triggers(values);
  state.compare_label = current_look().name + (is_look_dirty() ? " (tweaked)" : "");
  set_compare();
  set_split(true);
}

void Model::clear_b() {
  state.compare_values.reset();
  state.compare_label.reset();
  set_compare();
}

void Model::swap_ab() {
  if (!state.compare_values) return;
  record_undo("swap");
  const Bank working = values;
  base_values = *state.compare_values;
  macros.fill(0);
  apply_macros();
  state.compare_values = working;
  set_compare();
}

void Model::set_split_position(double position) {
  if (!std::isfinite(position) || position == state.split_position) return;
  state.split_position = std::clamp(position, 0.0, 1.0);
  if (state.split_on)
    if (auto placed = host->set_wipe_position(state.split_position); !placed) set_problem(placed.error().message);
  raise(changes::INTERFACE);
}

}  // namespace ov_model::model
