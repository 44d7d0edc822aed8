// Applying one intent. Arms not handled here change nothing.
#include <algorithm>
#include <cmath>

#include "ov_model/model/file_name.h"
#include "ov_model/model/model.h"
#include "overloaded.h"

namespace ov_model::model {

// Dispatches an intent by its type: simple ones change the model or ask the host here, and the
// grouped ones go on to a function of their own. Host refusals become problem text, and a state
// field that mirrors the host changes only once the host has agreed. Callers that need an answer
// get it through the reply carried by the intent. Gestures bracket edits by raising and lowering a
// depth in the undo history, so a begin should be matched by an end.
void Model::apply(Intent intent) {
  std::visit(Overloaded{
                 [&](intent::BeginGesture& i) {
                   // Recorded before the depth goes up, so record_undo still sees the depth
                   // outside this gesture, which is 0 for an outermost one.
                   record_undo(i.key);
                   ++undo.gesture_depth;
                 },
                 [&](intent::EndGesture&) {
                   // An end without a begin leaves the depth at 0 instead of taking it below. The
                   // key is cleared at each end, inner ones included.
                   if (undo.gesture_depth > 0) --undo.gesture_depth;
                   undo.last_key.clear();
                 },
                 [&](intent::SetBaseParameter& i) { set_base_parameter(i.param, i.key, i.value); },
                 [&](intent::ReplaceValues& i) { apply_values(i.name, *i.values); },
                 [&](intent::ResetParameter& i) { edit_parameter(i.param, neutral_values[index(i.param)]); },
                 [&](intent::ChooseLook& i) { apply_named_look(i.name, true); },
                 [&](intent::ApplyLookJson& i) { apply_look_json(i.json, i.name); },
                 [&](intent::Undo&) { undo_or_redo(false); },
                 [&](intent::Redo&) { undo_or_redo(true); },
                 [&](intent::OpenMedia& i) { i.reply.send(open_media(i.path)); },
                 [&](intent::Play&) {
                   // Play is a toggle underneath, so the test keeps a repeated Play from toggling
                   // again. Without a transport nothing happens.
                   if (transport && !transport->playing) toggle_play();
                 },
                 [&](intent::Pause&) { pause(); },
                 [&](intent::TogglePlay&) { toggle_play(); },
                 [&](intent::Seek& i) { seek(i.time); },
                 [&](intent::Transport& i) { apply_transport(i.intent); },
                 [&](intent::SetShowsOriginal& i) {
                   // An unchanged value returns before the host is asked. Otherwise the flag moves
                   // only after the host accepts, so a refusal leaves it as it was.
                   if (i.on == shows_original) return;
                   if (auto shown = host->set_shows_original(i.on); !shown) {
                     set_problem(shown.error().message);
                   } else {
                     shows_original = i.on;
                   }
                 },
                 [&](intent::SetZoom& i) { set_zoom(host->set_zoom(i.zoom, i.x, i.y)); },
                 [&](intent::ZoomBy& i) { set_zoom(host->zoom_by(i.factor, i.x, i.y)); },
                 [&](intent::PanBy& i) { set_zoom(host->pan_by(i.dx, i.dy)); },
                 [&](intent::ResetZoom&) { set_zoom(host->set_zoom(1, 0.5, 0.5)); },
                 [&](intent::ExportStill& i) { i.reply.send(export_still(i.path, i.overwrite)); },
                 [&](intent::EndRecordedPass& i) { close_pass(i.pass, i.time); },
                 [&](intent::SetPerformanceArmed& i) { set_performance_armed(i.on); },
                 [&](intent::EngineEvent& i) { host_event(i.event); },
                 [&](intent::SetMacro& i) { set_macro(i.index, i.value, i.key); },
                 [&](intent::FinishLaunch&) { launch_finished = true; },
                 [&](intent::EditParameter& i) { edit_parameter(i.param, i.value); },
                 [&](intent::PickLook& i) { apply_named_look(i.name, false); },
                 [&](intent::ResetToDefaultLook&) {
                   apply_named_look("Orvelune", false);
                   // Has to come after the look is applied, so that whatever applying it recorded
                   // is dropped too. The gesture depth and last key start over with the rest of
                   // the history.
                   undo = undo::UndoHistory{};  // a fresh start: nothing to undo into
                 },
                 [&](intent::General& i) { apply_s1(i.intent); },
                 [&](intent::Inspector& i) { apply_inspector(i.intent); },
                 [&](intent::Sources& i) { apply_sources(i.intent); },
                 [&](intent::Services& i) { apply_services(i.intent); },
                 [&](intent::Audio& i) { apply_audio(i.intent); },
                 [&](intent::Interface& i) { apply_interface(i.intent); },
                 [&](intent::Perform& i) { apply_perform(i.intent); },
                 [](auto&) {},
             },
             intent.value);
}

// There is no catch-all arm in this visit, so a new transport intent does not compile until it is
// handled here.
void Model::apply_transport(TransportIntent& intent) {
  std::visit(Overloaded{
                 [&](intent::transport::StepFrames& i) { step_frames(i.frames); },
                 [&](intent::transport::GoToStart&) { seek(0); },
                 [&](intent::transport::SetLoop& i) {
                   // Setting the value already in force neither schedules an autosave nor raises a
                   // change.
                   if (!transport || i.on == state.session.looping) return;
                   state.session.looping = i.on;
                   schedule_session_autosave();
                   raise(changes::TRANSPORT);
                 },
             },
             intent);
}

// Stores the state the host answered with and not the numbers requested. On an error the previous
// zoom stays.
void Model::set_zoom(const ov_host::HostResult<ov_host::ZoomState>& answer) {
  if (answer) {
    zoom = *answer;
  } else {
    set_problem(answer.error().message);
  }
}

// The outcome goes two ways: returned to the caller for its reply, and shown as a problem or a
// saved message. The busy refusal is the exception, since it is only returned.
ov_core::Result<void, HostError> Model::export_still(const std::string& path, bool overwrite) {
  if (services.export_running)
    return ov_core::err(HostError{ov_host::HostErrorKind::Busy, "An export is already running."});
  // Starts out as the refusal for movies. Only the branch for other media replaces it, so a movie
  // takes the failure path below like any host error.
  ov_host::HostResult<ov_host::ExportedStill> written =
      ov_core::err(HostError{ov_host::HostErrorKind::Unsupported, "Use Export Movie for a movie."});
  // Cleared first, so a failed export does not keep the flag of an earlier one.
  services.export_presentation.drawn_smaller = false;
  if (media.kind != ov_host::MediaKind::Movie) {
    // Both run before the host renders the still. A movie, which is refused, leaves the audition
    // and the triggers alone.
    end_inspector_audition();
    clear_live_triggers();
    written = host->export_still(path, overwrite);
  }
  if (!written) {
    // A destination refused before anything rendered says so alone, as the
    // command line does.
    const bool refused = written.error().kind == ov_host::HostErrorKind::InvalidArgument;
    set_problem(refused ? written.error().message : "Render failed: " + written.error().message);
    return ov_core::err(written.error());
  }
  services.export_presentation.drawn_smaller = written->drawn_smaller;
  tell_written("Saved " + file_name(path) + (written->drawn_smaller ? " at lower detail to save memory" : ""));
  return {};
}

void Model::set_macro(std::uint32_t index, double value, const std::optional<std::string>& key) {
  // Remote controls build these from numbers they received.
  if (!std::isfinite(value) || index >= kMacroCount) return;
  // The undo entry and the recorded pass are both started before the amount changes. Without a key
  // the entry is named by index, for example "m:2" for macro 2.
  perform.glide.reset();
  prepare_live_tuning();
  record_undo(key ? *key : "m:" + std::to_string(index));
  begin_pass_if_recording();
  // The finite check above matters here, because std::clamp hands a NaN through unchanged. A value
  // of 1.7 is stored as 1, and the recorded lane gets that 1 as well.
  macros[index] = std::clamp(value, -1.0, 1.0);
  if (auto applied = try_apply_macros(); !applied) set_problem(applied.error().message);
  record_macro(index, std::nullopt, macros[index]);
}

void Model::apply_values(const std::string& name, const Bank& bank) {
  // One infinite or NaN entry refuses the whole bank, before any value has changed.
  if (!std::all_of(bank.begin(), bank.end(), [](double v) { return std::isfinite(v); })) {
    set_problem("Could not apply " + name + ": every value must be finite");
    return;
  }
  Bank normalised{};
  core->apply_macros_into(MacroAmounts{}, bank, normalised);
  // Raised before the key is built, so two replacements in a row never share one: after serial 7
  // the key is "values:8".
  ++edit_serial;
  replace_values(normalised, "values:" + std::to_string(edit_serial), name);
}

}  // namespace ov_model::model
