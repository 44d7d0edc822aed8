// The inspector, audio and interface groups, applied by the model itself.
#include <algorithm>
#include <cmath>

#include "ov_model/model/model.h"
#include "ov_model/model/session_files.h"
#include "overloaded.h"

namespace ov_model::model {

namespace inspector_intent = intent::inspector;
namespace interface = intent::interface;

// Three visitors translate panel actions into model operations, and nudging turns a key step into
// a parameter edit. Some arms go back through apply with another intent, so that the work is done
// by the arm that already handles it. The inspector and audio visitors list every alternative and
// stop compiling when one is added, while the interface visitor ignores those it does not list.
// Song playback flags follow the host: they change after it accepts a call, not before.
void Model::apply_inspector(InspectorIntent& intent) {
  std::visit(Overloaded{
                 [&](inspector_intent::EditQualifier& i) { edit_qualifier(i.source, i.values, i.key, i.base); },
                 [&](inspector_intent::SetQualifierRange& i) {
                   set_qualifier_range(i.source, i.from, i.to, i.softness, i.base);
                 },
                 [&](inspector_intent::SetQualifierMode& i) { set_qualifier_mode(i.source, i.mode, i.base); },
                 [&](inspector_intent::ResetQualifier& i) { reset_qualifier(i.source, i.base); },
                 [&](inspector_intent::SetSourceB& i) { set_source_b(i.path); },
                 [&](inspector_intent::SetDrift& i) { set_drift(i.key, i.value, i.base); },
                 [&](inspector_intent::SetRingingBands& i) { set_ringing_bands(i.label, i.values); },
                 [&](inspector_intent::SoloRingingBand& i) { solo_ringing_band(i.band); },
                 [&](inspector_intent::ResetStagesToNeutral& i) { reset_stages_to_neutral(i.stages, i.label); },
             },
             intent);
}

void Model::apply_interface(InterfaceIntent& intent) {
  std::visit(Overloaded{
                 [&](interface::PreviewLook& i) { preview_look(i.index); },
                 [&](interface::NudgeParameter& i) { nudge_parameter(i.param, i.direction, i.coarse); },
                 [&](interface::RevealParameter& i) {
                   // Passing no index ends any look preview before the control is revealed.
                   preview_look(std::nullopt);
                   // Parameters of the "Modulation" group are shown in the modulation view. The
                   // others are revealed by switching the interface mode, which goes through the
                   // preference arm and so is handled like a change by the user.
                   if (core->descriptor(i.param).group == "Modulation") {
                     apply(intent::General{intent::general::ShowModulation{}});
                   } else {
                     // The full interface shows every stage.
                     apply(intent::General{intent::general::SetPreference{
                         prefs::Key::uiMode, prefs::PrefValue::of_string(std::string(prefs::kFullInterfaceMode))}});
                   }
                 },
                 [&](interface::OpenSessionDocument& i) {
                   open_session_document(*this, *i.session, i.path, i.from_recovery);
                 },
                 [&](interface::ShowProblem& i) {
                   set_problem(i.text);
                   raise(changes::TEXTS);
                 },
                 [](auto&) {},
             },
             intent);
}

void Model::apply_audio(AudioIntent& intent) {
  namespace audio = intent::audio;
  std::visit(Overloaded{
                 [&](audio::ClearModulatorFocus&) {
                   // The exchange clears the focus and hands back the old one in a single step, so
                   // the change is raised only if there was a focus to clear.
                   if (std::exchange(state.focus_modulator, std::nullopt)) raise(changes::INTERFACE);
                 },
                 [&](audio::SetAudioSource& i) { set_session_audio_source(i.source, i.device_uid); },
                 [&](audio::SetSong& i) { set_song(i.path); },
                 [&](audio::PlaceSong& i) {
                   // Autosave is scheduled after the song is placed, so the new placement is what
                   // there is to save.
                   place_song(i.song_in, i.song_out, i.offset);
                   schedule_session_autosave();
                   raise(changes::PERFORMANCE);
                 },
                 [&](audio::SetSongInRender& i) {
                   // The choice is kept twice, as a preference and in the session.
                   persist_pref(prefs::Key::songInRender, prefs::PrefValue::of_bool(i.on));
                   const session::Session& s = state.session;
                   // The three stored numbers are passed along unchanged with the new flag,
                   // because placement is set as a whole. The session's own flag is written only
                   // afterwards.
                   set_song_placement({s.song_in, s.song_out, s.song_offset, i.on});
                   state.session.song_in_render = i.on;
                   schedule_session_autosave();
                   raise(changes::PERFORMANCE);
                 },
                 [&](audio::ToggleSongPlaying&) {
                   // The host is asked for the opposite of the current flag, and the flag flips
                   // only if it agrees. A failed call therefore leaves the next toggle asking for
                   // the same thing again.
                   if (auto told = host->set_audio_file_playing(!perform.song_playing); !told) {
                     set_problem(told.error().message);
                   } else {
                     perform.song_playing = !perform.song_playing;
                     raise(changes::TRANSPORT);
                   }
                 },
                 [&](audio::RestartSong&) {
                   // Dropped before the restart, so a seek still waiting does not outlive it. It
                   // is gone even if the host then refuses.
                   perform.pending_song_seek.reset();
                   if (auto restarted = host->restart_audio_file(); !restarted) {
                     set_problem(restarted.error().message);
                   } else {
                     perform.song_playing = true;
                     raise(changes::TRANSPORT);
                   }
                 },
                 [&](audio::SeekSong& i) { seek_song(i.time); },
             },
             intent);
}

void Model::nudge_parameter(ParamId id, std::int32_t direction, bool coarse) {
  // Only the sign counts: a direction of 5 steps as far as 1, and 0 gives no step.
  const double step = direction > 0 ? 1 : direction < 0 ? -1 : 0;
  const ParamDesc& desc = core->descriptor(id);
  const double now = values[index(id)];
  double next = now;
  switch (desc.kind) {
    // Direction plays no part for a toggle: 0 becomes 1 and any other value becomes 0.
    case ParamKind::Toggle: next = now == 0 ? 1 : 0; break;
    // A fine step is a hundredth of the range and a coarse one a tenth. For a range of 0 to 2 that
    // is 0.02 or 0.2.
    case ParamKind::Number: next = now + step * (desc.maximum - desc.minimum) / 100 * (coarse ? 10 : 1); break;
    // Rounding first keeps the result on a whole choice: 2.4 stepped up gives 3. Coarse makes no
    // difference here.
    case ParamKind::Choice: next = std::round(now) + step; break;
    case ParamKind::TriggerTime: return;
  }
  // Limits the result to the range, so stepping a choice up from a maximum of 5 computes 6 and
  // lands on 5 again.
  apply(intent::EditParameter{std::min(std::max(next, desc.minimum), desc.maximum), id});
}

}  // namespace ov_model::model
