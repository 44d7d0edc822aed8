// Intent: every change to the application model is one of these values,
// built by its sender and consumed by Model::dispatch. The groups are closed
// sets of their own; the order of the alternatives is the declaration order
// of each group.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "ov_core/result.h"
#include "ov_host/host_error.h"
#include "ov_host/host_event.h"
#include "ov_host/records.h"
#include "ov_host/render.h"
#include "ov_model/model/box.h"
#include "ov_model/model/edit_sources.h"
#include "ov_model/model/oneshot.h"
#include "ov_model/model/bank.h"
#include "ov_model/model/perform_types.h"
#include "ov_model/model/prefs.h"
#include "ov_model/session/session.h"

namespace ov_model {

// The intents are variants of a hundred alternatives: building one names its
// alternative instead of asking overload resolution to find it, and copying,
// moving and destroying them is compiled once, in intent.cpp, instead of in
// every file that passes an intent along.
template <class T, class Variant>
inline constexpr bool is_alternative_of = false;
// Takes the alternatives out of the variant and compares T with each in turn, exactly and without
// conversions. intent::Play is an alternative of IntentVariant, const intent::Play& is not, which
// is why the constructors below strip references and const before they ask.
template <class T, class... Alternatives>
inline constexpr bool is_alternative_of<T, std::variant<Alternatives...>> = (std::is_same_v<T, Alternatives> || ...);

using ov_host::HostError;
using ModulatorSlot = std::uint32_t;  // 0-based

// ---------------------------------------------------------------------------
// The general group: comparison, sessions and recovery, looks, preferences,
// modulators, colours, session looks, MIDI learn and glitch hold.
namespace intent::general {
// An intent without fields says everything by its type: the index of the variant alone tells HoldB
// from ClearB and SwapAB.
struct HoldB {};
struct ClearB {};
struct SwapAB {};
struct SetSplit { bool on = false; };
struct SetSplitPosition { double position = 0.5; };
struct Fire { ParamId param{}; };
struct Tick {};
struct FlushRecovery {};
struct DiscardRecovery {};
// Quitting without saving: the current work's recovery copy goes, and none
// is written after. An earlier run's copy waits on.
struct DiscardUnsavedWork {};
struct RecoverSession {};
struct SaveSession { std::string path; };
struct OpenSession { std::string path; };
// The Box keeps this alternative down to a pointer and a path, so the whole variant stays small.
// Copying it copies the entire session. After a move the Box is null, and reading, comparing or
// copying it then is undefined.
struct RestoreSession { Box<session::Session> session; std::optional<std::string> path; };
struct NewSession {};
struct SaveLook { std::string name; };
struct ExportLook { std::string path; };
struct ImportLook { std::string path; };
struct ApplyLookById { std::string id; };
struct DeleteLook { std::string id; };
struct RenameLook { std::string id; std::string name; };
struct DuplicateLook { std::string id; };
struct StepLook { std::int32_t step = 0; };
struct ApplyVariation { std::uint32_t seed = 0; };
struct RevertLook {};
// intent::ResetParameter has the same field but is another type and sits directly in the model's
// variant. This one reaches the model only inside intent::General.
struct ResetParameter { ParamId param{}; };
struct RestoreStages { std::vector<std::string> stages; std::string label; };
// Nothing here ties the kind of the value to the key. A default-built value is the bool false, so
// key and value have to be set together.
struct SetPreference { prefs::Key key{}; prefs::PrefValue value = prefs::PrefValue::of_bool(false); };
struct TogglePinnedControl { std::string key; };
struct ToggleFavourite { std::string id; };
struct SetModulationScope { bool global = false; };
struct SetModulator { std::string suffix; ModulatorSlot slot = 0; double value = 0; };
struct RemoveModulator { ModulatorSlot slot = 0; bool global = false; };
struct AddModulator { std::optional<std::string> destination; };
struct AddAudioStarter { std::uint8_t kind = 0; };  // 0 glow on bass, 1 ringing on hits, 2 colour on highs
struct MoveModulator { ModulatorSlot slot = 0; };
// ModulatorSlot is only an alias, so slot and shape are both plain 32-bit numbers and the compiler
// accepts them swapped. {2, 0, 5} means slot 2, shape 0, reading 5; {2, 0} leaves the reading
// empty, which is not the same as reading 0.
struct SetModulatorSource { ModulatorSlot slot = 0; std::uint32_t shape = 0; std::optional<std::int32_t> reading; };
struct SetModulatorEnabled { ModulatorSlot slot = 0; bool on = false; };
struct SetAllModulatorsEnabled { bool on = false; };
// The two fields are independent: a sender can give a slot, a scope, both or neither. Slots count
// from 0, so "no slot" has to be the empty optional; 0 is the first slot.
struct ShowModulation { std::optional<ModulatorSlot> slot; std::optional<bool> global; };
// changes maps a parameter key to its new value, so a key occurs at most once and iteration
// follows key order, not the order of keys. The struct does not force the keys of changes to be
// among keys.
struct EditColors {
  std::vector<std::string> keys;
  std::string label;
  std::map<std::string, double> changes;
  bool base = false;
  bool include_inactive = false;
};
// One whole colour: the source names three parameters, and hue, saturation and value are their
// numbers in the order of ColorSource::keys().
struct SetColor { ColorSource source; double hue = 0; double saturation = 0; double value = 0; bool base = false; };
// A palette left out is Colorizer, the enumerator with value 0. A default-built gradient has no
// stops, and gradient_changes gives no values for fewer than two.
struct SetGradient { ColorGradient gradient; PaletteSource palette{}; bool base = false; };
struct ResetColors { std::vector<std::string> keys; bool base = false; };
struct SwapDuotoneColors {};
struct AddCue { std::string name; };
struct AddCurrentLookAsCue {};
struct DuplicateCue { session::Id cue; };
struct RenameCue { session::Id cue; std::string name; };
struct DeleteCue { session::Id cue; };
struct SetMidiLearning { bool on = false; };
struct SetGlitchHold { bool on = false; };
// Has the same field as SetMidiLearning but is a separate alternative, so building one where the
// other is meant still compiles and selects another case.
struct SetMidiLearn { bool on = false; };
}  // namespace intent::general

using ExtensionIntent = std::variant<
    intent::general::HoldB, intent::general::ClearB, intent::general::SwapAB, intent::general::SetSplit,
    intent::general::SetSplitPosition, intent::general::Fire, intent::general::Tick,
    intent::general::FlushRecovery, intent::general::DiscardRecovery, intent::general::RecoverSession,
    intent::general::SaveSession, intent::general::OpenSession, intent::general::RestoreSession,
    intent::general::NewSession, intent::general::SaveLook, intent::general::ExportLook,
    intent::general::ImportLook, intent::general::ApplyLookById, intent::general::DeleteLook,
    intent::general::RenameLook, intent::general::DuplicateLook, intent::general::StepLook,
    intent::general::ApplyVariation, intent::general::RevertLook, intent::general::ResetParameter,
    intent::general::RestoreStages, intent::general::SetPreference, intent::general::TogglePinnedControl,
    intent::general::ToggleFavourite, intent::general::SetModulationScope, intent::general::SetModulator,
    intent::general::RemoveModulator, intent::general::AddModulator, intent::general::AddAudioStarter,
    intent::general::MoveModulator, intent::general::SetModulatorSource, intent::general::SetModulatorEnabled,
    intent::general::SetAllModulatorsEnabled, intent::general::ShowModulation, intent::general::EditColors,
    intent::general::SetColor, intent::general::SetGradient, intent::general::ResetColors,
    intent::general::SwapDuotoneColors, intent::general::AddCue, intent::general::AddCurrentLookAsCue,
    intent::general::DuplicateCue, intent::general::RenameCue, intent::general::DeleteCue,
    intent::general::SetMidiLearning, intent::general::SetGlitchHold, intent::general::SetMidiLearn,
    intent::general::DiscardUnsavedWork>;

// ---------------------------------------------------------------------------
// The sources group: live inputs, outputs, the analysed audio, recording.
namespace intent::sources {
struct DiscoverLiveSources {};
struct RestoreOutputs {};
// Three groups have a SetAudioSource. This one and the audio group's carry the same fields, the
// performance group's has no device. They are unrelated types, so one has to be rebuilt field by
// field to go into another group's variant.
struct SetAudioSource { ov_host::AudioSource source{}; std::optional<std::string> device_uid; };
struct FetchScreenSources {};
struct SetLiveOrientation { bool flip = false; bool mirror = false; };
struct IdentifyDisplay {};
struct InstallCamera {};
struct RemoveCamera {};
struct StartRecording { std::string path; };
}  // namespace intent::sources

using SourceIntent =
    std::variant<intent::sources::DiscoverLiveSources, intent::sources::RestoreOutputs,
                 intent::sources::SetAudioSource, intent::sources::FetchScreenSources,
                 intent::sources::SetLiveOrientation, intent::sources::IdentifyDisplay,
                 intent::sources::InstallCamera, intent::sources::RemoveCamera, intent::sources::StartRecording>;

// ---------------------------------------------------------------------------
// The inspector group: qualifier windows, Source B, drift, ringing bands.
namespace intent::inspector {
// The source decides which window is meant. Its band counts only for ringing windows: a ringing
// window with band 4 fails QualifierSource::exists(), while an FmWindow with band 4 passes.
// Equality still compares the band, so keep it at 1 for the other kinds.
struct EditQualifier { QualifierSource source; std::map<std::string, double> values; std::string key; bool base = false; };
struct SetQualifierRange { QualifierSource source; double from = 0; double to = 1; double softness = 0; bool base = false; };
struct SetQualifierMode { QualifierSource source; std::uint32_t mode = 0; bool base = false; };
struct ResetQualifier { QualifierSource source; bool base = false; };
struct SetSourceB { std::optional<std::string> path; };
struct SetDrift { std::string key; double value = 0; bool base = false; };
struct SetRingingBands { std::string label; std::map<std::string, double> values; };
// Bands count from 1, as in QualifierSource, so 0 is not a band; the absence of a band is the
// empty optional.
struct SoloRingingBand { std::optional<std::uint64_t> band; };
struct ResetStagesToNeutral { std::vector<std::string> stages; std::string label; };
}  // namespace intent::inspector

using InspectorIntent =
    std::variant<intent::inspector::EditQualifier, intent::inspector::SetQualifierRange,
                 intent::inspector::SetQualifierMode, intent::inspector::ResetQualifier,
                 intent::inspector::SetSourceB, intent::inspector::SetDrift, intent::inspector::SetRingingBands,
                 intent::inspector::SoloRingingBand, intent::inspector::ResetStagesToNeutral>;

// ---------------------------------------------------------------------------
// The audio group: the analysed source, the song, its placement and playback.
namespace intent::audio {
struct ClearModulatorFocus {};
struct SetAudioSource { ov_host::AudioSource source{}; std::optional<std::string> device_uid; };
struct SetSong { std::string path; };
// Three bare doubles whose order matters: {2, 10, 5} is in 2, out 10, offset 5. The performance
// group's PlaceSong adds the song-in-render flag, which in this group has an intent of its own,
// SetSongInRender.
struct PlaceSong { double song_in = 0; double song_out = 0; double offset = 0; };
struct SetSongInRender { bool on = false; };
struct ToggleSongPlaying {};
struct RestartSong {};
struct SeekSong { double time = 0; };
}  // namespace intent::audio

using AudioIntent = std::variant<intent::audio::ClearModulatorFocus, intent::audio::SetAudioSource,
                                 intent::audio::SetSong, intent::audio::PlaceSong, intent::audio::SetSongInRender,
                                 intent::audio::ToggleSongPlaying, intent::audio::RestartSong,
                                 intent::audio::SeekSong>;

// ---------------------------------------------------------------------------
// The interface group: commands shared by the palette, the agents and keys.
namespace intent::interface {
struct PreviewLook { std::optional<std::size_t> index; };  // none ends the preview
struct NudgeParameter { ParamId param{}; std::int32_t direction = 0; bool coarse = false; };
struct RevealParameter { ParamId param{}; };
// The session travels along already read, whereas general::OpenSession carries only a path.
// from_recovery stays false unless the sender sets it.
struct OpenSessionDocument { std::string path; Box<session::Session> session; bool from_recovery = false; };
struct ShowProblem { std::string text; };
}  // namespace intent::interface

using InterfaceIntent =
    std::variant<intent::interface::PreviewLook, intent::interface::NudgeParameter,
                 intent::interface::RevealParameter, intent::interface::OpenSessionDocument,
                 intent::interface::ShowProblem>;

// ---------------------------------------------------------------------------
// The services group: outputs, live inputs, recording, exports, the render
// queue, the agents' one-shot requests and the service tick.
using LiveSourcesReply = oneshot::Sender<ov_core::Result<std::vector<ov_host::LiveSource>, HostError>>;
using PreviewImages = std::vector<std::optional<std::vector<std::uint8_t>>>;
using RenderPreviewReply = oneshot::Sender<ov_core::Result<PreviewImages, HostError>>;

namespace intent::services {
struct DismissProblem {};
struct DismissExportNotice {};
// The three options are sent together and none is optional: to change only the codec, the sender
// repeats the current blend and warm-up, or they arrive as 0.
struct SetExportOptions { double loop_blend = 0; double feedback_warmup = 0; std::uint32_t codec = 0; };
struct CancelExport {};
struct SetMenuBarMode { bool on = false; };
struct SetBackgroundRendering { bool on = false; };
// The answer goes back through the sender inside the intent, as a list or a HostError. Replies are
// move-only, which makes ServiceIntent and everything that wraps it move-only too.
struct ListLiveSources { LiveSourcesReply reply; };
struct CameraInstallChanged { ov_host::CameraInstallState state; };
struct MidiClock { double bpm = 0; double beat = 0; bool running = false; };
struct ShowStatus { std::string text; };
struct SetOutputEnabled { bool enabled = false; ov_host::OutputKind kind{}; };
struct ConfigureOutput { ov_host::OutputConfig config; };
struct SetOutputHeight { std::uint32_t height = 0; };
struct SetRecording { bool on = false; };
struct SetRecordingsFolder { std::string path; };
struct SetAudioInputDevice { std::optional<std::string> device_uid; };
struct StartLive { ov_host::LiveSource source; bool as_source_b = false; };
struct StopLive { bool source_b = false; };
// Two levels of failure reach the reply: a HostError stands for the whole request, while a
// successful list may still hold an empty entry for a single picture. Test each entry before
// reading its bytes.
struct RenderPreview { RenderPreviewReply reply; std::uint32_t width = 0; std::uint32_t height = 0; bool with_unprocessed = false; };
struct Explore { std::uint64_t seed = 0; bool mutate = false; };
// Brings its own blend, warm-up and codec, in the same order as SetExportOptions but after the
// destination. overwrite starts as false, so replacing an existing file has to be asked for.
struct StartExport {
  std::string destination;
  double loop_blend = 0;
  double feedback_warmup = 0;
  std::uint32_t codec = 0;
  bool overwrite = false;
  // Off where nobody sees the pictures: each costs a scaled copy and a PNG.
  bool preview = true;
};
// The halves of a job's pair have no names, and both are strings, so sender and receiver must
// agree on their order. The one codec goes with the whole list; jobs with different codecs need
// separate intents.
struct EnqueueRenders { std::vector<std::pair<std::string, std::string>> jobs; std::uint32_t codec = 0; };
struct SetQueuePaused { bool paused = false; };
struct CancelRenders { std::optional<session::Id> job; };  // none: every job
// Names exactly one job. Unlike CancelRenders, it has no form that means every job.
struct RetryRenders { session::Id job; };
struct ClearFinishedRenders {};
struct DismissQueueMessage {};
struct ServiceTick { bool thermal_pressure = false; };
struct StopServices {};
}  // namespace intent::services

using ServiceIntent = std::variant<
    intent::services::DismissProblem, intent::services::DismissExportNotice, intent::services::SetExportOptions,
    intent::services::CancelExport, intent::services::SetMenuBarMode, intent::services::SetBackgroundRendering,
    intent::services::ListLiveSources, intent::services::CameraInstallChanged, intent::services::MidiClock,
    intent::services::ShowStatus, intent::services::SetOutputEnabled, intent::services::ConfigureOutput,
    intent::services::SetOutputHeight, intent::services::SetRecording, intent::services::SetRecordingsFolder,
    intent::services::SetAudioInputDevice, intent::services::StartLive, intent::services::StopLive,
    intent::services::RenderPreview, intent::services::Explore, intent::services::StartExport,
    intent::services::EnqueueRenders, intent::services::SetQueuePaused, intent::services::CancelRenders,
    intent::services::RetryRenders, intent::services::ClearFinishedRenders, intent::services::DismissQueueMessage,
    intent::services::ServiceTick, intent::services::StopServices>;

// ---------------------------------------------------------------------------
// The performance group: panels, the song, session looks and their OSC
// triggers, recorded moves, the clock, launching, the sequence and timeline,
// takes, pad edits and the timeline view. Copies are deep.
namespace perform_controller::intent {
using session::Id;
// Panel, view flag and document
struct ShowPerformPanel { std::string panel; };
struct SetViewFlag { bool on = false; };
// An empty optional carries no document at all, while a filled one with a default Box carries a
// default-built document. The optional must be tested before it is dereferenced.
struct ReplaceDocument { std::optional<Box<session::PerformDocument>> document; bool keep_workspace = false; };
// Has the form that Controller::restore takes, where a missing record puts every setting back to
// its default. Empty therefore does not mean "leave the settings alone" there.
struct RestoreSettings { std::optional<session::PerformSettings> settings; };
// Song and audio source
struct LoadSong { std::filesystem::path path; };
struct SetAudioSource { ov_host::AudioSource source{}; };
struct PlaceSong { double song_in = 0; double song_out = 0; double song_offset = 0; bool song_in_render = false; };
// Session looks and OSC look triggers
struct AddLibraryLook { std::string look; };
struct AddOscTrigger { session::OscLookTrigger trigger; Id cue; std::optional<Id> replaces; };
// Looks and triggers share the one Id type, so the compiler does not notice a swapped pair. The
// cue comes before the trigger, here and in SetOscTriggerTiming, where the timing precedes both.
struct RemoveOscTrigger { Id cue; Id trigger; };
struct SetOscTriggerTiming { session::Timing timing{}; Id cue; Id trigger; };
struct DropLookInSequence { std::string payload; std::size_t index = 0; };
struct DropLookOnTimeline { std::string payload; double time = 0; };
// Recorded moves
struct ReplaceRecordedMoves { Box<ov_host::render::Performance> moves; };
struct ClearRecordedMoves {};
struct MoveRecordedHit { std::uint64_t hit = 0; double time = 0; };
struct RemoveRecordedHit { std::uint64_t hit = 0; };
// A pass is named by its lane's key and its number together; a hit, as in MoveRecordedHit, by its
// number alone.
struct MoveRecordedPass { std::string key; std::uint64_t pass = 0; double time = 0; };
struct RemoveRecordedPass { std::string key; std::uint64_t pass = 0; };
struct RemoveRecordedLane { std::string key; };
// Clock and tempo
struct SetClockSource { ClockSource source{}; };
struct PerformAction { std::string action; };
struct SetManualTempo { double bpm = 0; };
// The factor starts at 0, not at the neutral 1 that ZoomBy starts at, so a default-built value
// does not mean "keep the tempo". The sender has to fill it in.
struct ScaleTempo { double factor = 0; };
struct TapTempo {};
struct RestartBar {};
struct NudgeBeat { double beats = 0; };
struct SetOscTempo { double bpm = 0; };
// Beat 0 is a position of its own; a message that names no beat has the empty optional.
struct OscBeat { std::optional<double> beat; };
struct FollowHeardTempo { double bpm = 0; double beat = 0; double confidence = 0; };
// Like services::MidiClock, but with a time between beat and running, so a braced list written for
// one does not fit the other.
struct FollowMidiClock { double bpm = 0; double beat = 0; double time = 0; bool running = false; };
struct SongProgress { double position = 0; double duration = 0; bool playing = false; bool ready = false; };
struct SoundHits { std::vector<double> times; };
struct SetFileHits { std::vector<double> times; };
// Clock and launch settings
struct SetLaunch { Launch launch{}; };
struct SetTransition { Transition transition{}; };
struct SetGlideBeats { double beats = 0; };
struct SetDriver { AdvanceDriver driver{}; };
// Controller::advance_beats is one of 0 (off), 1, 2, 4, 8, 16 and 32, but the type here accepts
// any number, 3 included. The struct does not keep that rule.
struct SetAdvanceBeats { double beats = 0; };
struct SetOrder { SequenceOrder order{}; };
struct SetHitSensitivity { double value = 0; };
struct SetHitGap { double seconds = 0; };
struct SetClockPaused { bool paused = false; };
// general::Tick is a different type. This one travels inside intent::Perform, the other inside
// intent::General.
struct Tick {};
// Pads and program
struct TriggerPad { bool force = false; std::uint8_t timing = 255; Id cue; };  // 255, or a Launch value
// The glide is in seconds here but in beats in SetGlideBeats: at 120 bpm one beat is 60 / 120 =
// 0.5 seconds. A Glide lasts more than 0.01 seconds, so the default 0 cannot describe one.
struct LaunchPad { Id cue; double glide_seconds = 0; };
struct ShowSessionLook { Id cue; };
struct CancelPendingLaunch {};
struct Step { std::int32_t delta = 0; };
struct FirePad { Id cue; };
struct HoldProgram {};
struct ResumeProgram {};
struct ActivateProgram { bool timeline = false; };
// Selection, sequence and timeline
struct SelectStep { std::optional<Id> step; };
// Replaces nothing by itself: the pair mirrors Controller::selected_events and event_anchor. The
// type does not require the anchor to be one of the events.
struct SelectEvents { std::set<Id> events; std::optional<Id> anchor; };
struct SelectCue { std::optional<Id> cue; };
struct InsertStep { Id cue; std::size_t index = 0; };
// The set drops duplicates and orders the steps by Id, not by their places in the sequence. Their
// relative order has to be taken from the document.
struct MoveSteps { std::set<Id> steps; std::size_t index = 0; };
// Names the step, not its look as InsertStep does, so it picks out one place even when several
// steps show the same look.
struct RemoveStep { Id step; };
// The step stands between two optional fields, each of which can be left out. {2.0, step} gives
// only a duration; {std::nullopt, step, Transition::Cut} gives only a transition.
struct SetStepTiming { std::optional<double> duration; Id step; std::optional<Transition> transition; };
struct AddEvent { Id cue; double time = 0; };
struct CommitTimelineEdit { EditPreview edit; };
struct RemoveEvents { std::set<Id> events; };
// Unlike SetStepTiming, neither value is optional. To change the transition alone, the sender
// repeats the present duration, or it arrives as 0.
struct SetEventTransition { Id event; double duration = 0; Transition transition{}; };
struct SplitEvent { double time = 0; };
// Holds whole events, not their ids, so the paste does not depend on the copied events still being
// in the document.
struct PasteEvents { std::vector<session::LookEvent> events; double time = 0; };
struct GenerateHits {};
struct CopyOrderToLive {};
// A range is sent even when the loop is off, as in {2, 6, false}. Nothing here puts start before
// end.
struct SetLoopRange { double start = 0; double end = 0; bool enabled = false; };
// Uses the numbers of Controller::snap: 0 none, 1 beat, 2 hit. The byte itself accepts values
// beyond 2.
struct SetSnap { std::uint8_t snap = 0; };
struct SeekPerform { double time = 0; };
struct BeginScrub {};
struct EndScrub { bool flag = false; };
// Takes and the recorded set
struct StartTake { bool flag = false; };
struct StopTake {};
struct UseTake {};
struct UseTakeAndRewind {};
struct DiscardTake {};
struct ClearSet {};
struct PlaySet {};
struct SetSequenceMembership { bool in_sequence = false; Id cue; };
// Pad editing
struct BeginPadEdit { Id cue; };
struct FinishPadEdit { std::uint8_t flag = 0; };
struct SaveEditAsNew {};
struct MakeVariant { Id id; std::uint8_t kind = 0; };
struct UpdatePad { Id cue; };
// Timeline view
struct ConfigureTimelineView { double a = 0; double b = 0; double c = 0; };
struct ZoomTimeline { std::uint8_t mode = 0; double a = 0; double b = 0; double c = 0; };
struct ScrollTimeline { double delta = 0; };
struct ResetTimelineView {};
struct RevealInTimeline { double time = 0; };
struct FocusTimeline { double start = 0; double end = 0; };
struct SetTimelineStart { double start = 0; };
// The controller starts with view_flag_a and view_flag_c true and view_flag_b false, while all
// three intents start as false. A default-built SetViewFlagA therefore does not restore the
// initial state.
struct SetViewFlagA { bool on = false; };
struct SetViewFlagB { bool on = false; };
struct SetViewFlagC { bool on = false; };
// States the wanted condition, so sending it twice asks for the same thing.
// audio::ToggleSongPlaying carries no state, and its result depends on the current one.
struct SetSongPlaying { bool playing = false; };
}  // namespace perform_controller::intent

namespace perform_controller {
namespace pi = intent;
using IntentVariant = std::variant<
    pi::ShowPerformPanel, pi::SetViewFlag, pi::ReplaceDocument, pi::RestoreSettings, pi::LoadSong,
    pi::SetAudioSource, pi::PlaceSong, pi::AddLibraryLook, pi::AddOscTrigger, pi::RemoveOscTrigger,
    pi::SetOscTriggerTiming, pi::DropLookInSequence, pi::DropLookOnTimeline, pi::ReplaceRecordedMoves,
    pi::ClearRecordedMoves, pi::MoveRecordedHit, pi::RemoveRecordedHit, pi::MoveRecordedPass,
    pi::RemoveRecordedPass, pi::RemoveRecordedLane, pi::SetClockSource, pi::PerformAction, pi::SetManualTempo,
    pi::ScaleTempo, pi::TapTempo, pi::RestartBar, pi::NudgeBeat, pi::SetOscTempo, pi::OscBeat,
    pi::FollowHeardTempo, pi::FollowMidiClock, pi::SongProgress, pi::SoundHits, pi::SetFileHits, pi::SetLaunch,
    pi::SetTransition, pi::SetGlideBeats, pi::SetDriver, pi::SetAdvanceBeats, pi::SetOrder,
    pi::SetHitSensitivity, pi::SetHitGap, pi::SetClockPaused, pi::Tick, pi::TriggerPad, pi::LaunchPad,
    pi::ShowSessionLook, pi::CancelPendingLaunch, pi::Step, pi::FirePad, pi::HoldProgram, pi::ResumeProgram,
    pi::ActivateProgram, pi::SelectStep, pi::SelectEvents, pi::SelectCue, pi::InsertStep, pi::MoveSteps,
    pi::RemoveStep, pi::SetStepTiming, pi::AddEvent, pi::CommitTimelineEdit, pi::RemoveEvents,
    pi::SetEventTransition, pi::SplitEvent, pi::PasteEvents, pi::GenerateHits, pi::CopyOrderToLive,
    pi::SetLoopRange, pi::SetSnap, pi::SeekPerform, pi::BeginScrub, pi::EndScrub, pi::StartTake, pi::StopTake,
    pi::UseTake, pi::UseTakeAndRewind, pi::DiscardTake, pi::ClearSet, pi::PlaySet, pi::SetSequenceMembership,
    pi::BeginPadEdit, pi::FinishPadEdit, pi::SaveEditAsNew, pi::MakeVariant, pi::UpdatePad,
    pi::ConfigureTimelineView, pi::ZoomTimeline, pi::ScrollTimeline, pi::ResetTimelineView,
    pi::RevealInTimeline, pi::FocusTimeline, pi::SetTimelineStart, pi::SetViewFlagA, pi::SetViewFlagB,
    pi::SetViewFlagC, pi::SetSongPlaying>;

// The performance intent; copies share nothing.
struct Intent {
  // Inside perform_controller the names Intent and IntentVariant mean this group's types and hide
  // the model's. Code in this namespace needs ov_model:: to reach the outer ones.
  IntentVariant value;

  // A variant starts with its first alternative, so a default-built intent is a ShowPerformPanel
  // with an empty panel name, not an empty intent. Putting another type first in IntentVariant
  // changes that.
  Intent() = default;
  template <class T>
    requires is_alternative_of<std::remove_cvref_t<T>, IntentVariant>
  Intent(T&& v) : value(std::in_place_type<std::remove_cvref_t<T>>, std::forward<T>(v)) {}
  // The template above refuses a whole variant, since a variant is not one of its own
  // alternatives. This constructor takes it and keeps whichever alternative it holds.
  Intent(IntentVariant value);  // implicit: tables and generators hold bare variants
  // Copies are deep because Box copies its contents. Each alternative of this group must stay
  // copyable: a move-only field, such as a reply, would make the variant impossible to copy.
  Intent(const Intent&);
  // noexcept lets a growing std::vector move its intents; without it the vector would copy them,
  // documents and recorded moves included. The moved-from intent may hold a null Box, so only
  // assign to it or destroy it.
  Intent(Intent&&) noexcept;
  Intent& operator=(const Intent&);
  Intent& operator=(Intent&&) noexcept;
  // A declared destructor suppresses the implicit move members. If the two moves above were
  // removed, moving an intent would still compile but would silently make deep copies.
  ~Intent();

  // Built for tables of tuning controls; checked only when applied.
  static Intent set_manual_tempo(double bpm);
  // The three factories share one signature, a double in and an Intent out, so a single function
  // pointer type fits them all.
  static Intent set_hit_sensitivity(double value);
  static Intent set_hit_gap(double seconds);

  Intent clone() const;
};
}  // namespace perform_controller

// ---------------------------------------------------------------------------
// The model intent.
using MediaReply = oneshot::Sender<ov_core::Result<ov_host::MediaInfo, HostError>>;
using StillReply = oneshot::Sender<ov_core::Result<void, HostError>>;

namespace intent::transport {
// A count of frames, where Seek takes a time. It is signed, so both directions can be expressed.
struct StepFrames { std::int32_t frames = 0; };
struct GoToStart {};
struct SetLoop { bool on = false; };
}  // namespace intent::transport

using TransportIntent = std::variant<intent::transport::StepFrames, intent::transport::GoToStart,
                                     intent::transport::SetLoop>;

namespace intent {
// Only the start names a key. EndGesture carries none and cannot say which gesture it closes, so
// the two have to be sent as a pair, in this order.
struct BeginGesture { std::string key; };
struct SetBaseParameter { ParamId param{}; double value = 0; std::optional<std::string> key; };
// A Bank holds one value for each parameter in table order, so this cannot express a partial
// change. The Box keeps the bank's full size out of the variant.
struct ReplaceValues { std::string name; Box<Bank> values; };
struct ResetParameter { ParamId param{}; };
struct EndGesture {};
struct ChooseLook { std::string name; };  // also remembered among the recent looks
// Both fields are strings, so swapping them compiles: the JSON text comes first, the name second.
struct ApplyLookJson { std::string json; std::string name; };
struct Undo {};
struct Redo {};
struct OpenMedia { std::string path; MediaReply reply; };
struct Play {};
struct Pause {};
struct TogglePlay {};
struct Seek { double time = 0; };
struct Transport { TransportIntent intent; };
struct SetShowsOriginal { bool on = false; };
// zoom is the level itself, while ZoomBy carries a multiplier. Starting from level 2, a SetZoom of
// 3 asks for 3 and a ZoomBy of 3 asks for 6. The default 1 means no change only in ZoomBy.
struct SetZoom { double x = 0.5; double y = 0.5; double zoom = 1; };
struct ZoomBy { double x = 0.5; double y = 0.5; double factor = 1; };
struct PanBy { double dx = 0; double dy = 0; };
struct ResetZoom {};
// Success has no value to send back, so the reply's result is either empty or a HostError.
// overwrite comes after the reply and starts as false.
struct ExportStill { std::string path; StillReply reply; bool overwrite = false; };
// Pass 0 is an ordinary number. EvalState uses the largest 64-bit value as its mark for "no pass",
// so that one cannot name a pass.
struct EndRecordedPass { std::uint64_t pass = 0; double time = 0; };
struct EngineEvent { ov_host::HostEvent event; };
// The index is a plain number and not a MacroId, so the type does not keep it below kMacroCount.
struct SetMacro { std::uint32_t index = 0; double value = 0; std::optional<std::string> key; };
struct SetPerformanceArmed { bool on = false; };
struct FinishLaunch {};  // launch intents are done: autosave may start
// The value comes first here but second in SetBaseParameter: SetBaseParameter{id, 0.5} corresponds
// to EditParameter{0.5, id}.
struct EditParameter { double value = 0; ParamId param{}; };
struct PickLook { std::string name; };  // not remembered among the recent looks
struct ResetToDefaultLook {};
// The constructor of Intent accepts only direct alternatives, so a group's intent has to be
// wrapped first. Play{} converts by itself, but firing a parameter needs
// General{general::Fire{id}}; a bare general::Fire is refused at compile time.
struct General { ExtensionIntent intent; };
// Holds the group's own Intent class, not a bare variant. The inner intent can be copied before it
// is wrapped; the model intent around it can only be moved.
struct Perform { perform_controller::Intent intent; };
struct Inspector { InspectorIntent intent; };
struct Sources { SourceIntent intent; };
struct Services { ServiceIntent intent; };
struct Audio { AudioIntent intent; };
struct Interface { InterfaceIntent intent; };
}  // namespace intent

using IntentVariant = std::variant<
    intent::BeginGesture, intent::SetBaseParameter, intent::ReplaceValues, intent::ResetParameter,
    intent::EndGesture, intent::ChooseLook, intent::ApplyLookJson, intent::Undo, intent::Redo, intent::OpenMedia,
    intent::Play, intent::Pause, intent::TogglePlay, intent::Seek, intent::Transport, intent::SetShowsOriginal,
    intent::SetZoom, intent::ZoomBy, intent::PanBy, intent::ResetZoom, intent::ExportStill,
    intent::EndRecordedPass, intent::EngineEvent, intent::SetMacro, intent::SetPerformanceArmed,
    intent::FinishLaunch, intent::EditParameter, intent::PickLook, intent::ResetToDefaultLook, intent::General,
    intent::Perform, intent::Inspector, intent::Sources, intent::Services, intent::Audio, intent::Interface>;

// One change of the model, moved into Model::dispatch.
struct Intent {
  // After a move the same alternative is still selected, but its contents may be gone, for example
  // a null Box. The index alone does not show that an intent has been used up.
  IntentVariant value;

  template <class T>
    requires is_alternative_of<std::remove_cvref_t<T>, IntentVariant>
  Intent(T&& v) : value(std::in_place_type<std::remove_cvref_t<T>>, std::forward<T>(v)) {}
  // The variant contains move-only replies, so a named one must be handed over with std::move;
  // passing it as it is does not compile.
  Intent(IntentVariant value);  // implicit: tables and generators hold bare variants
  // Declaring the move members also deletes copying. To send the same change twice, build it
  // twice.
  Intent(Intent&&) noexcept;  // replies are move-only
  // The overwritten intent's contents are given up, including a reply it still holds. Use that
  // reply before assigning.
  Intent& operator=(Intent&&) noexcept;
  ~Intent();
};

}  // namespace ov_model
