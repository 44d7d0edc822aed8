// The banks the host is given: the program, the preview with its idle
// floors and ringing solo, and the comparison; replacing the working bank and
// re-applying the macros.
#include <algorithm>

#include "ov_model/model/inspector_order.h"
#include "ov_model/model/model.h"

namespace ov_model::model {
namespace {

// While the idle card shows without a picture, these keep enough tape
// character for the card to read as a picture on a screen.
struct Floor {
  std::string_view key;
  double value;
};
// These are lower bounds, not fixed values: a tapeWear of 0.1 is raised to 0.45, while 0.7 stays
// 0.7.
constexpr Floor kIdleFloors[] = {{"tapeFormat", 1.0}, {"tapeWear", 0.45}, {"tracking", 0.18}, {"dropouts", 0.3},
                                 {"headSwitch", 0.6}, {"timebase", 0.35}, {"noise", 0.02}};

}  // namespace

// Works on a copy, so neither the floors nor the solo reach the working values, which
// try_push_values gives the program as they are.
Bank Model::shown_bank(const Bank& bank) const {
  Bank shown = bank;
  if (media.kind == ov_host::MediaKind::None && !sources.live.live && idle_card_shown) {
    for (const Floor& floor : kIdleFloors)
      if (auto id = param(floor.key)) shown[index(*id)] = std::max(shown[index(*id)], floor.value);
  }
  if (ringing_solo) {
    // The soloed band keeps its own Enabled value, so soloing a band that is switched off does not
    // switch it on.
    for (std::uint64_t band = 1; band <= 3; ++band)
      if (band != ringing_solo_band)
        if (auto id = param(inspector::ringing_key("Enabled", band))) shown[index(*id)] = 0;
  }
  return shown;
}

// A host query that fails counts as a no, and the preview then falls back to the working values.
bool Model::can_audition_looks() {
  auto output = host->output_state();
  auto recording = host->recording_state();
  if (!output || !recording) return false;
  const bool output_on = output->display.enabled || output->ndi.enabled || output->frame_share.enabled ||
                         output->camera.enabled;
  return !output_on && !recording->recording;
}

// The preview is pushed even when the program push failed; the program's error is then the one
// returned. pushed_preview keeps the last bank the host accepted, so it must be compared before
// the new one is moved in.
ov_host::HostResult<void> Model::try_push_values() {
  auto program = host->set_program_parameter_values(values);
  const Bank& source = audition && can_audition_looks() ? audition->values : values;
  Bank shown = shown_bank(source);
  auto preview = host->set_parameter_values(shown);
  preview_push_changed = preview && shown != pushed_preview;
  if (preview) pushed_preview = std::move(shown);
  if (!program) return program;
  return preview;
}

// The new bank is kept even if the host refuses it. While program_moves_by_itself is set, as
// tick_s1 does for a trigger running out, the change makes no work to save.
ov_host::HostResult<void> Model::try_set_values(const Bank& bank) {
  values = bank;
  audition.reset();
  if (!state.program_moves_by_itself) schedule_session_autosave();
  auto pushed = try_push_values();
  core->inactive_flags(values, &state.global_values, inactive);
  return pushed;
}

ov_host::HostResult<void> Model::try_apply_macros() {
  MacroAmounts amounts = macros;
  // Set on a copy of the amounts, so letting go of the hold brings the user's own amount back.
  if (state.glitch_hold) amounts[2] = 1.0;
  Bank applied{};
  core->apply_macros_into(amounts, base_values, applied);
  return try_set_values(applied);
}

void Model::apply_macros() {
  if (auto applied = try_apply_macros(); !applied) set_problem(applied.error().message);
}

// Undo is recorded first, while the old bank is still in place. The macros go to zero, so the base
// is pushed without applying them, and the old problem is cleared before the push so that a new
// failure stays visible.
void Model::replace_values(const Bank& bank, const std::string& undo_key, const std::string& name) {
  record_undo(undo_key);
  base_values = bank;
  for (ParamId id : trigger_params) base_values[index(id)] = -1.0;
  macros.fill(0);
  status.problem.reset();
  if (auto set = try_set_values(base_values); !set) set_problem(set.error().message);
  await_look_picture();
  status.status = "Applied look · " + name;
}

void Model::schedule_session_autosave() {
  if (!launch_finished || state.autosave_suspended) return;
  state.session_dirty = true;
  // tick_s1 compares this serial with the one a copy was submitted under, so a copy finished after
  // a newer edit does not mark the session clean.
  ++state.change_serial;
  raise(changes::SESSION);
  // Also while an earlier run's copy waits: it lies aside, out of this copy's way.
  state.autosave_at = clock->now() + 2;
}

void Model::end_inspector_audition() {
  // Read before the fields are cleared; without an audition or solo the host is not called.
  const bool active = ringing_solo || audition.has_value();
  ringing_solo = false;
  ringing_solo_band = 0;
  audition.reset();
  if (!active) return;
  if (auto pushed = try_push_values(); !pushed) set_problem(pushed.error().message);
  if (auto cleared = host->clear_audition_history(); !cleared) set_problem(cleared.error().message);
  raise(changes::INTERFACE);
}

std::optional<double> Model::working_value(std::string_view key) const {
  if (auto id = param(key)) return values[index(*id)];
  return std::nullopt;
}

}  // namespace ov_model::model
