// The values a session look would put on the program.
#include "ov_model/model/model.h"

namespace ov_model::model {

std::optional<Bank> Model::saved_look_values(const session::Id& id) const {
  const session::Cue* cue = find_cue(id);
  if (!cue) return std::nullopt;
  const perform_controller::PadState s = cue_state(*cue);
  Bank shown{};
  core->apply_macros_into(s.macros, s.values, shown);
  return shown;
}

}  // namespace ov_model::model
