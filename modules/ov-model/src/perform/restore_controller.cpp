// The performance document and rebuilding the controller when a session is
// restored.
#include "document_uses.h"
#include "ov_model/model/model.h"

namespace ov_model::model {

session::PerformDocument& Model::document_mut() {
  auto& document = state.session.perform_document;
  if (!document) {
    document.emplace();
    document->workspace = "live";
  }
  return *document;
}

void Model::restore_perform_controller() {
  perform_controller::Controller rebuilt = perform_controller::Controller::create(clock->now());
  // The host's reported states are not the performance's to reset.
  rebuilt.live = perform.live;
  rebuilt.live_recording = perform.live_recording;
  rebuilt.audio_state = std::move(perform.audio_state);
  perform = std::move(rebuilt);
  perform.restore(state.session.perform);
  perform.playhead = state.session.playhead;

  session::Session& working = state.session;
  if (!working.perform_document) {
    // Sessions from before sequences played their cycling looks in order.
    std::vector<session::PerformStep> steps;
    if (working.cues)
      for (const session::Cue& cue : *working.cues)
        if (cue.cycles.value_or(false)) steps.push_back({session::Id::fresh(), cue.id, std::nullopt, std::nullopt});
    document_mut().steps = std::move(steps);
  }
  const session::PerformStep* current =
      working.selected_cue_id ? step_of(*working.perform_document, *working.selected_cue_id) : nullptr;
  perform.current_step = current ? std::optional(current->id) : std::nullopt;
}

}  // namespace ov_model::model
