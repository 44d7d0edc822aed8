// The general intent group: each arm calls the model operation it names.
// Arms not handled here change nothing.
#include "ov_model/model/file_name.h"
#include "ov_model/model/model.h"
#include "ov_model/model/session_files.h"
#include "ov_model/recovery_writer/earlier_runs.h"
#include "overloaded.h"

namespace ov_model::model {

namespace general = intent::general;

// Routes the general intents to member functions for comparison, looks, modulators, colours and
// session looks, and to free functions taking the model for session files and recovery. Little is
// decided here: arms mostly unpack the intent's fields, and the few with logic turn an id into an
// index or choose a path. Resetting a parameter in this group returns it to the current look's
// value, whereas the top-level reset uses the neutral value. An intent to restore a session must
// carry one, because its pointer is dereferenced without a test.
void Model::apply_s1(ExtensionIntent& intent) {
  const auto set_midi_learning = [&](bool on) {
    // Shared by two intents, SetMidiLearning and SetMidiLearn, so both set the same flag and raise
    // the same change. The change is raised even when the flag already had that value.
    state.midi_learning = on;
    raise(changes::INTERFACE);
  };
  // The order of the arms does not matter: for a listed type the exact arm beats the generic one
  // at the end, because a non-template overload is preferred when both match equally. The generic
  // arm also means that a new intent compiles without an arm and is then ignored, so adding one
  // takes a deliberate line here.
  std::visit(
      Overloaded{
          // The comparison.
          [&](general::HoldB&) { hold_b(); },
          [&](general::ClearB&) { clear_b(); },
          [&](general::SwapAB&) { swap_ab(); },
          [&](general::SetSplit& i) { set_split(i.on); },
          [&](general::SetSplitPosition& i) { set_split_position(i.position); },
          // Live play.
          [&](general::Fire& i) { fire(i.param); },
          [&](general::SetGlitchHold& i) { set_glitch_hold(i.on); },
          [&](general::SetMidiLearning& i) { set_midi_learning(i.on); },
          [&](general::SetMidiLearn& i) { set_midi_learning(i.on); },
          // Sessions and the recovery copy.
          [&](general::Tick&) { tick_s1(*this); },
          [&](general::FlushRecovery&) { flush_recovery(*this); },
          [&](general::DiscardRecovery&) { discard_recovery(*this, true); },
          [&](general::DiscardUnsavedWork&) { discard_unsaved_work(*this); },
          [&](general::RecoverSession&) {
            // A copy found by waiting_recovery is opened first, and the configured recovery path
            // is used when there is none, so open_session gets a path either way. The final true
            // marks the session as coming from recovery, where the plain open passes false.
            const auto& recovery = state.paths.recovery;
            open_session(*this, recovery_writer::waiting_recovery(recovery).value_or(recovery), true);
          },
          [&](general::SaveSession& i) {
            // Nothing is saved when absolute_path yields no path.
            if (const auto path = absolute_path(i.path)) save_session(*this, *path);
          },
          [&](general::OpenSession& i) { open_session(*this, i.path, false); },
          [&](general::RestoreSession& i) {
            (void)restore_session(*this, *i.session, i.path ? std::optional<std::filesystem::path>(*i.path) : std::nullopt);
          },
          [&](general::NewSession&) { new_session(*this); },
          // Looks.
          [&](general::SaveLook& i) { save_look(i.name); },
          [&](general::ExportLook& i) { export_look(i.path); },
          [&](general::ImportLook& i) { import_look(i.path); },
          [&](general::ApplyLookById& i) {
            // Ids are turned into a position at the moment of use, since positions can shift as
            // looks are added or deleted. An unknown id changes nothing.
            if (const auto found = looks::index_of_id(looks, i.id)) apply_look(*found, true);
          },
          [&](general::DeleteLook& i) { delete_look(i.id); },
          [&](general::RenameLook& i) { rename_look(i.id, i.name); },
          [&](general::DuplicateLook& i) { duplicate_look(i.id); },
          [&](general::StepLook& i) { step_look(i.step); },
          [&](general::ApplyVariation& i) { apply_variation(i.seed); },
          [&](general::RevertLook&) { apply_look(look_index, false); },
          [&](general::ResetParameter& i) { edit_parameter(i.param, current_look().values[index(i.param)]); },
          [&](general::RestoreStages& i) { restore_stages(i.stages, i.label); },
          [&](general::SetPreference& i) { set_layout(i.key, i.value); },
          [&](general::TogglePinnedControl& i) { toggle_preference_item(prefs::Key::pinnedControls, i.key, true); },
          [&](general::ToggleFavourite& i) {
            // Stored by the look's own id, so the entry follows renames.
            const auto found = looks::index_of_id(looks, i.id);
            // When no look matches, the id is used as it was given, so an entry whose look is gone
            // can still be toggled.
            toggle_preference_item(prefs::Key::favouriteLooks, found ? looks[*found].id : i.id, false);
          },
          // Modulators.
          [&](general::SetModulationScope& i) { set_modulation_scope(i.global); },
          [&](general::SetModulator& i) { set_modulator(i.slot, i.suffix, i.value); },
          [&](general::RemoveModulator& i) { remove_modulator(i.slot, i.global); },
          [&](general::AddModulator& i) { add_modulator(i.destination); },
          [&](general::AddAudioStarter& i) { add_audio_starter(i.kind); },
          [&](general::MoveModulator& i) { move_modulator(i.slot); },
          [&](general::SetModulatorSource& i) { set_modulator_source(i.slot, i.shape, i.reading); },
          [&](general::SetModulatorEnabled& i) { set_modulator_enabled(i.slot, i.on); },
          [&](general::SetAllModulatorsEnabled& i) { set_all_modulators_enabled(i.on); },
          [&](general::ShowModulation& i) { show_modulation(i.slot, i.global); },
          // Colours.
          [&](general::EditColors& i) { edit_colors(i.keys, i.changes, i.label, i.base, i.include_inactive); },
          [&](general::SetColor& i) { set_color(i.source, i.hue, i.saturation, i.value, i.base); },
          [&](general::SetGradient& i) { set_gradient(i.palette, i.gradient, i.base); },
          [&](general::ResetColors& i) { reset_colors(i.keys, i.base); },
          [&](general::SwapDuotoneColors&) { swap_duotone_colors(); },
          // Session looks.
          [&](general::AddCue& i) { add_cue(i.name); },
          [&](general::AddCurrentLookAsCue&) { add_cue(unique_session_look_name(current_look().name)); },
          [&](general::DuplicateCue& i) { duplicate_cue(i.cue); },
          [&](general::RenameCue& i) { rename_cue(i.cue, i.name); },
          [&](general::DeleteCue& i) { delete_cue(i.cue); },
          [](auto&) {},
      },
      intent);
}

}  // namespace ov_model::model
