// Launching pads: the beat grid a press waits for, the transition it plays
// and the glide that moves the program from one look to the next.
#include <algorithm>
#include <cmath>

#include "document_uses.h"
#include "ov_model/model/model.h"

namespace ov_model::model {
namespace {

using perform_controller::Transition;

constexpr double kShortestGlide = 0.01;  // seconds; anything shorter cuts
constexpr double kLaunchGrace = 0.06;    // beats after a grid line that still count as on it

Transition step_transition(const std::optional<std::string>& text, Transition fallback) {
  if (!text) return fallback;
  if (*text == "glide") return Transition::Glide;
  if (*text == "syncKick") return Transition::SyncKick;
  if (*text == "glitch") return Transition::Glitch;
  return Transition::Cut;
}

}  // namespace

void Model::show_pad(const Bank& shown, const MacroAmounts& amounts, std::size_t look) {
  // Parameters looks do not own keep their values across launches.
  std::size_t exempt = 0;
  for (std::size_t i = 0; i < kParameterCount; ++i) {
    if (exempt < trigger_params.size() && index(trigger_params[exempt]) == i) {
      ++exempt;
      continue;
    }
    base_values[i] = shown[i];
  }
  macros = amounts;
  look_index = look;
  look_file.reset();
  apply_macros();
  await_look_picture();
  raise(changes::PERFORMANCE);
}

bool Model::launch_pad(session::Id id, double glide_seconds) {
  if (perform.pad_edit || (performance_armed && media_plays())) return false;
  const session::Cue* cue = find_cue(id);
  if (!cue) return false;
  const perform_controller::PadState pad = cue_state(*cue);
  // A glide of unbounded length would never reach its look.
  if (std::isfinite(glide_seconds) && glide_seconds > kShortestGlide) {
    perform.glide = perform_controller::Glide{base_values, macros,     pad.values,     pad.macros,
                                              id,          pad.look_index, clock->now(), glide_seconds};
    state.session.selected_cue_id = id;
    advance_glide();
    return true;
  }
  perform.glide.reset();
  state.session.selected_cue_id = id;
  show_pad(pad.values, pad.macros, pad.look_index);
  return true;
}

void Model::advance_glide() {
  if (!perform.glide) return;
  const perform_controller::Glide& glide = *perform.glide;
  const double p = std::clamp((clock->now() - glide.start) / glide.duration, 0.0, 1.0);
  if (p >= 1) {
    const perform_controller::Glide done = std::move(*perform.glide);
    perform.glide.reset();
    state.session.selected_cue_id = done.cue;
    show_pad(done.to_values, done.to_macros, done.look_index);
    return;
  }
  // Smoothstep: the glide leaves and arrives without a jolt.
  const double s = p * p * (3 - 2 * p);
  for (std::size_t i = 0; i < kParameterCount; ++i) {
    switch (core->descriptor(param_at(i)).kind) {
      case ParamKind::Number:
        base_values[i] = glide.from_values[i] + s * (glide.to_values[i] - glide.from_values[i]);
        break;
      case ParamKind::Toggle:
      case ParamKind::Choice:
        base_values[i] = p < 0.5 ? glide.from_values[i] : glide.to_values[i];
        break;
      case ParamKind::TriggerTime:
        break;
    }
  }
  for (std::size_t i = 0; i < kMacroCount; ++i)
    macros[i] = glide.from_macros[i] + s * (glide.to_macros[i] - glide.from_macros[i]);
  if (p >= 0.5) {
    look_index = glide.look_index;
    look_file.reset();
  }
  apply_macros();
}

void Model::fire_pad(session::Id cue, const std::optional<session::PerformStep>& step) {
  perform.pending_launch.reset();
  const Transition transition = step ? step_transition(step->transition, perform.transition) : perform.transition;
  // Durations are stored with the session, so a tempo from an external clock
  // counts only within the saved range; the beat clock keeps its own.
  const double tempo = perform.duration_bpm();
  const bool from_tempo = !step || !step->duration;
  const double d = !from_tempo                        ? *step->duration
                   : transition == Transition::Glitch ? 15 / tempo
                                                      : perform.glide_beats * 60 / tempo;
  if (!launch_pad(cue, transition == Transition::Glide ? d : 0)) return;

  if (step) {
    perform.current_step = step->id;
  } else {
    const session::PerformStep* first =
        state.session.perform_document ? step_of(*state.session.perform_document, cue) : nullptr;
    perform.current_step = first ? std::optional(first->id) : std::nullopt;
  }
  if (perform.recording)
    if (const session::Cue* pad = find_cue(cue)) record_take_snapshot(frozen_cue(*pad), cue, transition, d);
  if (workspace() == Workspace::Arrange) perform.program_held = true;
  if (transition == Transition::Glitch) {
    set_glitch_hold(true);
    const double now = clock->now();
    perform.glitch_release = perform.beat(now) + (from_tempo ? 0.25 : d * perform.bpm / 60);
  } else if (transition == Transition::SyncKick) {
    fire(ParamId::syncKickAt);
  }
  perform.next_advance.reset();
}

void Model::trigger_pad(const session::Id& cue, std::uint8_t timing, bool force) {
  if (perform.pad_edit || !find_cue(cue)) return;
  const bool was_pending = perform.pending_launch && perform.pending_launch->cue == cue;
  if (was_pending && !force) return;
  take_picture_from_set();
  update_perform_pause();

  // 255, or anything that is not a launch setting, means the controller's own.
  const auto launch = timing <= static_cast<std::uint8_t>(perform_controller::Launch::FourBars)
                          ? static_cast<perform_controller::Launch>(timing)
                          : perform.launch;
  const double grid = perform_controller::grid_beats(launch);
  if (grid == 0) {
    fire_pad(cue, std::nullopt);
    return;
  }
  const double b = perform.beat(clock->now());
  double line = grid * std::floor(b / grid + 1e-9);
  if (b - line > kLaunchGrace) line += grid;
  if (was_pending || line <= b) {
    fire_pad(cue, std::nullopt);
    return;
  }
  perform.pending_launch = perform_controller::PendingLaunch{line, cue};
}

}  // namespace ov_model::model
