// Live play on the program: firing a trigger-time parameter and holding the
// glitch macro, both recorded while a performance records.
#include "ov_model/model/model.h"

namespace ov_model::model {
namespace {

// A fired trigger lets go after this long unless a recording replays it.
constexpr double kTriggerRelease = 4;

}  // namespace

void Model::fire(ParamId id) {
  if (id == ParamId::feedbackResetAt) {
    if (auto reset = host->reset_feedback(); !reset) set_problem(reset.error().message);
    return;
  }
  if (core->descriptor(id).kind != ParamKind::TriggerTime) return;
  const auto parameter = static_cast<std::uint32_t>(index(id));
  record_take_hit(parameter);

  if (is_recording()) {
    // The recording plays the trigger back; firing it now would fire it twice.
    double t = 0;
    if (media.kind == ov_host::MediaKind::Movie) {
      if (auto now = host->transport_state(); !now) {
        set_problem(now.error().message);
      } else if (*now && (*now)->time > 0) {
        t = (*now)->time;
      }
    } else if (perform.playhead > 0) {
      t = perform.playhead;
    }
    record_move_hit(parameter, t);
    return;
  }

  auto fired_at = host->clock_seconds();
  if (!fired_at) {
    set_problem(fired_at.error().message);
    return;
  }
  base_values[index(id)] = *fired_at;
  state.trigger_releases[id] = clock->now() + kTriggerRelease;
  apply_macros();
}

void Model::set_glitch_hold(bool on) {
  prepare_live_tuning();
  if (perform.recording) record_take_glitch(on);
  if (state.glitch_hold == on) return;
  state.glitch_hold = on;
  apply_macros();
  if (is_recording()) {
    record_performance_glitch(on);
    ++pass_serial;
    schedule_session_autosave();
  }
}

}  // namespace ov_model::model
