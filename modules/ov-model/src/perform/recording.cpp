// Control moves recorded into the take and into the recorded moves, and the
// passes of the recorded moves: begun by the first edit during playback,
// ended by anything that stops, seeks or restarts it.
#include "ov_model/model/lane_recording.h"
#include "ov_model/model/model.h"
#include "ov_model/model/render_snapshot.h"
#include "ov_model/session/recorded_moves.h"

namespace ov_model::model {

namespace render = ov_host::render;

// Does nothing without a take, so callers may pass every move here. The point is stamped with the
// take's own time, not with the performance time that record_move uses.
void Model::record_take_point(const render::Lane& lane, double value) {
  if (!perform.recording) return;
  if (auto full = perform::recording_full(perform.take_moves, lane.key, false)) {
    // The take ends before the message is set, so the reason it stopped is the last status written
    // here.
    end_take(std::nullopt);
    status.status = std::move(*full);
    return;
  }
  perform::record(perform.take_moves.lanes, lane, value, current_take_time());
  raise(changes::PERFORMANCE);
}

// The recorded moves' counterpart of record_take_point. A full recording disarms the performance
// and drops this move; without a given time the performance time is used.
void Model::record_move(const render::Lane& lane, double value, std::optional<double> time) {
  if (!is_recording()) return;
  if (auto full = perform::recording_full(*performance, lane.key, false)) {
    set_performance_armed(false);
    status.status = std::move(*full);
    return;
  }
  const double stamp = time ? *time : performance_time();
  // The moves are copied, changed and swapped in whole, so anyone still holding the previous
  // pointer keeps an unchanged recording.
  auto moves = std::make_shared<render::Performance>(*performance);
  perform::record(moves->lanes, lane, value, stamp);
  performance = std::move(moves);
  ++pass_serial;
  // Only the first move of a pass gets here. It opens the pass under a new number, which stays
  // until end_performance_pass. A failed preview reset is reported but does not stop the
  // recording.
  if (!recording_pass) {
    if (auto invalidated = host->invalidate_preview(); !invalidated) set_problem(invalidated.error().message);
    recording_pass = ++last_pass;
  }
}

void Model::record_take_hit(std::uint32_t parameter) {
  if (!perform.recording) return;
  if (auto full = perform::recording_full(perform.take_moves, {}, true)) {
    end_take(std::nullopt);
    status.status = std::move(*full);
    return;
  }
  perform.take_moves.hits.push_back({render::RecordId::fresh(), current_take_time(), parameter});
}

// Unlike record_move this does not check is_recording, so the caller has to. It opens no pass
// either, and schedules the autosave itself because no later pass end is sure to do it.
void Model::record_move_hit(std::uint32_t parameter, double time) {
  if (auto full = perform::recording_full(*performance, {}, true)) {
    set_performance_armed(false);
    status.status = std::move(*full);
    return;
  }
  auto recorded = std::make_shared<render::Performance>(*performance);
  recorded->hits.push_back({render::RecordId::fresh(), time, parameter});
  performance = std::move(recorded);
  ++pass_serial;
  schedule_session_autosave();
}

// Trigger times are left out because they are recorded as hits, not as lanes. The take and the
// recorded moves are independent: each callee checks its own state, so one move can land in both,
// in one or in neither.
void Model::record_parameter(ParamId id, std::optional<double> time, double value) {
  if (core->descriptor(id).kind == ParamKind::TriggerTime) return;
  if (!perform.recording && !is_recording()) return;
  const render::Lane lane = session::parameter_lane(*core, id);
  record_take_point(lane, value);
  record_move(lane, value, time);
}

void Model::record_macro(std::uint32_t index, std::optional<double> time, double amount) {
  if (!perform.recording && !is_recording()) return;
  const auto lane = session::macro_lane(*core, index);
  if (!lane) return;
  record_take_point(*lane, amount);
  record_move(*lane, amount, time);
}

void Model::record_take_glitch(bool on) {
  if (!perform.recording) return;
  record_take_point(session::glitch_lane(), on ? 1 : 0);
  // The closing point alone would leave the lane open, so it is also closed at the time of
  // release.
  if (!on) perform::close_lanes(perform.take_moves.lanes, "glitch", current_take_time());
}

void Model::record_performance_glitch(bool on) {
  if (!is_recording()) return;
  // The time is read once, so the last point and the end of the lane fall on the same moment.
  const double t = performance_time();
  record_move(session::glitch_lane(), on ? 1 : 0, t);
  if (on || !has_open_pass(*performance)) return;
  auto moves = std::make_shared<render::Performance>(*performance);
  perform::close_lanes(moves->lanes, "glitch", t);
  performance = std::move(moves);
}

// Must run before the edit changes any value, since it saves the look that end_performance_pass
// puts back. Later calls in the same pass return early and keep that first copy.
void Model::begin_pass_if_recording() {
  if (!is_recording() || held_base_values) return;
  held_base_values = base_values;
  held_macros = macros;
  if (!recording_pass) {
    if (auto invalidated = host->invalidate_preview(); !invalidated) set_problem(invalidated.error().message);
    recording_pass = ++last_pass;
  }
}

// Closes the lanes, restores the look and retires the pass number. Each part checks its own state,
// so a call with nothing open changes nothing.
void Model::end_performance_pass(double time) {
  if (has_open_pass(*performance)) {
    auto moves = std::make_shared<render::Performance>(*performance);
    perform::close_lanes(moves->lanes, std::nullopt, time);
    performance = std::move(moves);
    ++pass_serial;
    schedule_session_autosave();
  }
  if (held_base_values) {
    // The moves of the pass live on in the lanes; the look goes back.
    base_values = *std::exchange(held_base_values, std::nullopt);
    macros = held_macros.value_or(macros);
    held_macros.reset();
    state.glitch_hold = false;
    // Runs after both the base values and the macros are back, since it works from the restored
    // amounts.
    apply_macros();
  }
  if (recording_pass) {
    // The number is reported as closed before it is cleared, and the next pass gets a higher one
    // from last_pass.
    eval_state->raise_highest_closed(*recording_pass);
    recording_pass.reset();
  }
}

}  // namespace ov_model::model
