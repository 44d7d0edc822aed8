// Events from the engine side, applied in the order the host reported them.
#include "ov_model/model/model.h"
#include "overloaded.h"

namespace ov_model::model {

void Model::host_event(const ov_host::HostEvent& event) {
  source_event(event);
  std::visit(Overloaded{
                 [&](const ov_host::event::FrameTimed& e) {
                   frame_processed(e.gpu_milliseconds);
                   look_picture_shown(e);
                 },
                 // The evaluator keys its events by the pass it ended, with
                 // the time just before the jump back.
                 [&](const ov_host::EvalEvent& e) { close_pass(e.key, e.before_seconds); },
                 [&](const ov_host::MediaEvent& e) { media_event(e); },
                 [&](const ov_host::AudioEvent& e) { perform_audio_event(e); },
                 [&](const ov_host::LiveState& s) {
                   perform.live = s.live;
                   stop_take_if_routing_changed();
                 },
                 [&](const ov_host::OutputState& s) {
                   // A solo or an audition must not reach what the outputs show.
                   if (s.frame_share.enabled || s.display.enabled || s.ndi.enabled || s.camera.enabled)
                     end_inspector_audition();
                 },
                 [&](const ov_host::RecordingState& s) {
                   perform.live_recording = s.recording;
                   if (s.recording) end_inspector_audition();
                 },
                 [&](const ov_host::ScreenSourcesEvent& e) { complete_screen_sources(e); },
                 [](const auto&) {},
             },
             event);
}

}  // namespace ov_model::model
