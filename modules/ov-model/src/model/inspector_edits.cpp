// Edits of the inspector's stage editors: Source B, the feedback drift, the
// ringing bands and their solo, and stages reset to neutral.
#include <algorithm>
#include <cmath>

#include "ov_model/model/file_name.h"
#include "ov_model/model/inspector_order.h"
#include "ov_model/model/model.h"

namespace ov_model::model {
// No path clears Source B. The host acts before anything is stored, so a failed load or clear
// leaves the remembered path and the session as they were.
void Model::set_source_b(const std::optional<std::string>& path) {
  std::optional<std::filesystem::path> file;
  if (path) {
    file = absolute_path(*path);
    if (!file) {
      set_problem(std::string(kEmptyPath));
      return;
    }
  }
  auto done = file ? host->load_source_b(*file) : host->clear_source_b();
  if (!done) {
    set_problem(done.error().message);
    return;
  }
  state.source_b_path = file;
  schedule_session_autosave();
  raise(changes::MEDIA);
  if (file) show_source_b();
}

void Model::set_drift(const std::string& key, double x, bool base) {
  if (key != "feedbackDriftSpeed" && key != "feedbackDriftSmooth" && key != "feedbackDriftDirection") return;
  // An inactive speed control blocks smooth and direction as well.
  if (!std::isfinite(x) || inactive[index(ParamId::feedbackDriftSpeed)]) return;
  const ParamId id = *param(key);
  const ParamDesc& desc = core->descriptor(id);
  const double clamped = std::min(std::max(x, desc.minimum), desc.maximum);
  // Compared after clamping and in the bank the edit will write, so dragging further past a limit
  // already reached leaves no undo step.
  if (std::abs(clamped - value(key, base)) <= 1e-7) return;
  if (base) {
    // The base edit goes underneath the macros and keeps them; edit_parameter folds them into the
    // controls.
    set_base_parameter(id, std::nullopt, clamped);
  } else {
    edit_parameter(id, clamped);
  }
}

void Model::set_ringing_bands(const std::string& label, const std::map<std::string, double>& changes) {
  // Switching off the soloed band ends its solo before the new values go out. For band 2 that
  // means "ring2Enabled" or "ring2Present" set to exactly 0; changes to other bands leave the solo
  // alone.
  if (ringing_solo) {
    const auto switched_off = [&](std::string_view field) {
      const auto found = changes.find(inspector::ringing_key(field, ringing_solo_band));
      return found != changes.end() && found->second == 0;
    };
    if (switched_off("Enabled") || switched_off("Present")) ringing_solo = false;
  }
  record_undo("ringing:" + label);
  begin_pass_if_recording();
  Bank next = values;
  for (const auto& [key, x] : changes) {
    const auto id = param(key);
    // An unknown key or a non-finite number is skipped, and the other changes still apply.
    if (!id || !std::isfinite(x)) continue;
    const ParamDesc& desc = core->descriptor(*id);
    next[index(*id)] = std::min(std::max(x, desc.minimum), desc.maximum);
    record_parameter(*id, std::nullopt, next[index(*id)]);
  }
  // next started from the values with the macros already in them, so it becomes the base and the
  // macros go to 0; otherwise they would count twice.
  base_values = next;
  macros.fill(0);
  if (auto set = try_set_values(next); !set) set_problem(set.error().message);
}

void Model::solo_ringing_band(std::optional<std::uint64_t> band) {
  if (!band) {
    ringing_solo = false;
  } else {
    if (*band < 1 || *band > 3) return;  // only three bands exist
    auto output = host->output_state();
    auto recording = host->recording_state();
    if (!output) set_problem(output.error().message);
    if (!recording) set_problem(recording.error().message);
    const bool outputs_on = output && (output->display.enabled || output->ndi.enabled || output->camera.enabled ||
                                       output->frame_share.enabled);
    // An output or recording state that can't be read counts as on, so the solo is refused.
    if (!output || !recording || outputs_on || recording->recording) {
      // What the outputs show must not change under a solo.
      end_inspector_audition();
      status.status = "Live output · solo is available with output off";
      return;
    }
    const auto on = [&](std::string_view field) { return value(inspector::ringing_key(field, *band), false) != 0; };
    // Band 1 needs only to be enabled; bands 2 and 3 must be present too. Asking for a band that
    // is off ends a running solo.
    ringing_solo = on("Enabled") && (*band == 1 || on("Present"));
    ringing_solo_band = *band;
  }
  // A solo changes neither bank of values and leaves no undo step; the current values are just
  // pushed again.
  if (auto pushed = try_push_values(); !pushed) set_problem(pushed.error().message);
  raise(changes::INTERFACE);
}

void Model::reset_stages_to_neutral(const std::vector<std::string>& stages, const std::string& label) {
  // put_stages returns false when no value differs by more than 1e-6, and the status line then
  // stays as it was.
  if (put_stages(stages, neutral_values, "neutral-stage:" + label)) status.status = "Reset " + label + " to neutral";
}

}  // namespace ov_model::model
