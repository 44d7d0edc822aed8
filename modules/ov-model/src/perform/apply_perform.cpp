// The performance intents that hand their payload to one operation of the
// performance model. Arms not handled here change nothing.
#include "ov_model/model/model.h"
#include "overloaded.h"

namespace ov_model::model {

namespace pi = perform_controller::intent;

void Model::apply_perform(perform_controller::Intent& intent) {
  std::visit(Overloaded{
                 [&](pi::ShowPerformPanel& i) { show_perform_drawer(i.panel); },
                 [&](pi::Tick&) { tick_perform(); },
                 [&](pi::TriggerPad& i) { trigger_pad(i.cue, i.timing, i.force); },
                 [&](pi::LaunchPad& i) {
                   record_undo("perform");
                   launch_pad(i.cue, i.glide_seconds);
                 },
                 [&](pi::Step& i) { next_step(i.delta); },
                 [&](pi::HoldProgram&) { hold_program(); },
                 [&](pi::ResumeProgram&) { resume_program(); },
                 [&](pi::ActivateProgram& i) { activate_program(i.timeline); },
                 [&](pi::CopyOrderToLive&) { copy_order_to_live(); },
                 [&](pi::BeginPadEdit& i) { begin_pad_edit(i.cue, std::nullopt); },
                 [&](pi::FinishPadEdit& i) { finish_pad_edit(i.flag != 0); },
                 [&](pi::SaveEditAsNew&) { save_edit_as_new(); },
                 [&](pi::MakeVariant& i) {
                   using Kind = perform_controller::PadOrigin::Kind;
                   if (i.kind <= static_cast<std::uint8_t>(Kind::Event))
                     make_variant({static_cast<Kind>(i.kind), i.id});
                 },
                 [&](pi::UpdatePad& i) { update_pad(i.cue); },
                 [&](pi::StartTake& i) { start_take(i.flag); },
                 [&](pi::StopTake&) { stop_take(); },
                 [&](pi::UseTake&) { use_take(); },
                 [&](pi::PlaySet&) { play_set(); },
                 [&](pi::AddEvent& i) { add_event(i.cue, i.time); },
                 [&](pi::SplitEvent& i) { split_event(i.time); },
                 [&](pi::PasteEvents& i) { paste_events(std::move(i.events), i.time); },
                 [&](pi::GenerateHits&) { generate_hits(); },
                 [&](pi::CommitTimelineEdit& i) { commit_timeline_edit(i.edit); },
                 [&](pi::SelectEvents& i) { select_events(i.events, i.anchor); },
                 [&](pi::MoveRecordedHit& i) { edit_recorded_moves(timeline::moves_edit::MoveHit{i.hit, i.time}); },
                 [&](pi::RemoveRecordedHit& i) { edit_recorded_moves(timeline::moves_edit::RemoveHit{i.hit}); },
                 [&](pi::MoveRecordedPass& i) {
                   edit_recorded_moves(timeline::moves_edit::MovePass{i.key, i.pass, i.time});
                 },
                 [&](pi::RemoveRecordedPass& i) {
                   edit_recorded_moves(timeline::moves_edit::RemovePass{i.key, i.pass});
                 },
                 [&](pi::RemoveRecordedLane& i) { edit_recorded_moves(timeline::moves_edit::RemoveLane{i.key}); },
                 [&](pi::SeekPerform& i) { seek_perform(i.time); },
                 [&](pi::BeginScrub&) { begin_scrub(); },
                 [&](pi::EndScrub& i) { end_scrub(i.flag); },
                 [&](pi::ConfigureTimelineView& i) { perform.viewport.configure(i.a, i.b, i.c); },
                 [&](pi::ZoomTimeline& i) { perform.viewport.zoom_by(i.mode != 0, i.a, i.b, i.c); },
                 [&](pi::RevealInTimeline& i) { perform.viewport.reveal(i.time); },
                 [&](pi::FocusTimeline& i) { perform.viewport.focus(i.start, i.end); },
                 [](auto&) {},
             },
             intent.value);
}

}  // namespace ov_model::model
