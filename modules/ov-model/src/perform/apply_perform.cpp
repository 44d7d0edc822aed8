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
                 [](auto&) {},
             },
             intent.value);
}

}  // namespace ov_model::model
