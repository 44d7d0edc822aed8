// What the dispatch cycle and undo read of the performance: whether the clock
// runs, whether recording is under way, the bypass reasons.
#include "ov_model/model/evaluators.h"
#include "ov_model/model/model.h"

namespace ov_model::model {

bool Model::clock_running() const { return media_plays(); }

bool Model::is_recording() const { return performance_armed && clock_running(); }

bool Model::clock_paused() const {
  if (perform.clock_paused || perform.pad_edit) return true;
  if (media.kind == ov_host::MediaKind::Movie) return !transport || !transport->playing;
  return state.session.audio_source == "file" && !perform.song_playing;
}

bool Model::can_advance() const {
  if (workspace() == Workspace::Arrange) return perform.recording && !perform.hold_in_take;
  return !perform.program_held;
}

PerformanceBypass Model::performance_bypass() const {
  const auto& document = state.session.perform_document;
  const bool arranged = workspace() == Workspace::Arrange;
  const bool has_timeline = document && (document->initial || !document->events.empty());
  PerformanceBypass bypass;
  bypass.take_recording = perform.recording;
  bypass.pad_edit_open = perform.pad_edit.has_value();
  bypass.program_held_in_arrange = arranged && perform.program_held;
  bypass.timeline_outside_arrange = has_timeline && !arranged;
  bypass.nothing_recorded = performance->lanes.empty() && performance->hits.empty() && !has_timeline;
  return bypass;
}

// Operations of the performance model that the cycle and the edits call.
// Each acts only while a take records, a pass runs or a performance plays.

double Model::performance_time() {
  // Never negative; an undefined position counts as the start.
  const auto at_least_zero = [](double t) { return t > 0 ? t : 0; };
  if (media.kind != ov_host::MediaKind::Movie && state.session.audio_source == "file")
    return at_least_zero(perform.playhead);
  auto transport_now = host->transport_state();
  if (!transport_now) {
    set_problem(transport_now.error().message);
    return 0;
  }
  return *transport_now ? at_least_zero((*transport_now)->time) : 0;
}

void Model::set_performance_armed(bool on) {
  performance_armed = on;
  // Disarming closes the pass where the evaluator last was.
  if (!on) end_performance_pass(eval_state->last_evaluated_time.load(std::memory_order_relaxed));
  if (auto updated = try_update_performance_provider(); !updated) set_problem(updated.error().message);
}

bool Model::performance_provider_needed() const {
  const auto& document = state.session.perform_document;
  const bool has_media = media.kind == ov_host::MediaKind::Movie || state.session.audio_source == "file";
  const bool has_set = !performance->lanes.empty() || !performance->hits.empty() || performance_armed ||
                       (document && (document->initial || !document->events.empty()));
  return has_media && has_set;
}

ov_host::HostResult<void> Model::try_update_performance_provider() {
  auto invalidated = host->invalidate_preview();
  std::shared_ptr<PreviewEvaluator> evaluator;
  if (performance_provider_needed())
    evaluator = std::make_shared<PreviewEvaluator>(render_snapshot, eval_state, core);
  const bool wanted = evaluator != nullptr;
  auto installed = host->set_evaluator(std::move(evaluator));
  if (installed) evaluator_installed = wanted;
  if (!invalidated) return invalidated;
  return installed;
}

}  // namespace ov_model::model
