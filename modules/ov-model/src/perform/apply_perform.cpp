// Applying one performance intent: the operation it names, then the frame
// every intent shares — the performance change flag and the unsaved mark with
// its autosave.
#include <algorithm>
#include <cmath>

#include "ov_model/model/file_name.h"
#include "ov_model/model/model.h"
#include "overloaded.h"

namespace ov_model::model {
namespace {

namespace pi = perform_controller::intent;

// What the frequent reports may change; they raise the flag only when
// something here did, so views are not redrawn on every frame.
struct Seen {
  double bpm = 0;
  std::int64_t beat_index = 0;
  double heard_bpm = 0;
  double heard_confidence = 0;
  bool midi_running = false;
  bool program_held = false;
  bool recording = false;
  bool clock_paused = false;
  double last_hit_at = 0;
  // Only whether a glide is running, not how far it has come, so its progress alone does not raise
  // the flag.
  bool glide = false;
  std::uint64_t hit_count = 0;
  // The pending launch is reduced to its beat and cue; both are empty when nothing is pending.
  std::optional<double> pending_beat;
  std::optional<session::Id> pending_cue;
  std::optional<session::Id> current_step;

  // Compares every field. A field added here must also be added to the list in seen, at the same
  // position, because that list is filled in by order.
  bool operator==(const Seen&) const = default;
};

Seen seen(const perform_controller::Controller& c) {
  const auto& pending = c.pending_launch;
  return {c.bpm,
          c.beat_index,
          c.heard_bpm,
          c.heard_confidence,
          c.midi_running,
          c.program_held,
          c.recording,
          c.clock_paused,
          c.last_hit_at,
          c.glide.has_value(),
          c.hit_count,
          pending ? std::optional(pending->beat) : std::nullopt,
          pending ? std::optional(pending->cue) : std::nullopt,
          c.current_step};
}

// True if the variant holds any of the listed types; the fold tests them one after another.
template <class... T>
bool is_one_of(const perform_controller::IntentVariant& v) {
  return (std::holds_alternative<T>(v) || ...);
}

// These intents get special treatment twice in apply_perform: they run with
// program_moves_by_itself set, and they raise the change flag only on a visible difference. An
// intent left off this list counts as an edit and raises the flag each time.
bool reports(const perform_controller::IntentVariant& v) {
  return is_one_of<pi::FollowHeardTempo, pi::FollowMidiClock, pi::SongProgress, pi::SoundHits, pi::SetFileHits,
                   pi::Tick>(v);
}

// Views, selections and reports leave the session as it was saved.
bool leaves_session(const perform_controller::IntentVariant& v) {
  // Includes the reports, so a running clock does not keep scheduling autosaves. Anything not
  // named here is taken as a change to the session.
  return reports(v) ||
         is_one_of<pi::ShowPerformPanel, pi::SetViewFlag, pi::SelectStep, pi::SelectEvents, pi::SelectCue,
                   pi::ConfigureTimelineView, pi::ZoomTimeline, pi::ScrollTimeline, pi::ResetTimelineView,
                   pi::RevealInTimeline, pi::FocusTimeline, pi::SetTimelineStart, pi::SetViewFlagA, pi::SetViewFlagB,
                   pi::SetViewFlagC, pi::SetSongPlaying>(v);
}

}  // namespace

// Remembers what the reports may change, runs the one handler that fits the intent, then raises
// the flag, schedules the autosave and brings the performance provider up to date. Some handlers
// move the document, moves or events out of the intent, so an intent should be applied only once.
void Model::apply_perform(perform_controller::Intent& intent) {
  // Taken before any handler runs, for the comparison at the end.
  const Seen before = seen(perform);
  // What the clock, the sound and the hits move is the performance's own
  // doing, not an edit that would want saving.
  struct ByItself {
    // Refers to the state's flag, while `was` holds its value on entry. The destructor puts that
    // value back on every way out, including the early return and an exception. Restoring the old
    // value rather than false keeps the flag set for an outer call that had set it.
    bool& flag;
    bool was;
    ~ByItself() { flag = was; }
  } by_itself{state.program_moves_by_itself, state.program_moves_by_itself};
  if (reports(intent.value)) state.program_moves_by_itself = true;
  timeline::Viewport& view = perform.viewport;
  // The left edge never shows time before 0 or after the last full span.
  const auto clamp_start = [&](double s) {
    // With a duration of 60 and a span of 20 the last start is 40: a request for 50 gives 40 and
    // one for -3 gives 0. If the span is longer than the duration, the start is 0.
    return std::min(std::max(view.duration - view.span(), 0.0), std::max(s, 0.0));
  };
  // Runs the edit only while the performance may be edited. It answers true either way, so a
  // refused edit still passes through the shared frame.
  const auto editable = [&](auto&& edit) {
    if (can_edit_perform()) edit();
    return true;
  };

  // False: the intent stops at once, without the frame.
  const bool go_on = std::visit(
      Overloaded{
          // Panels, views and the document.
          [&](pi::ShowPerformPanel& i) { return show_perform_drawer(i.panel), true; },
          [&](pi::SetViewFlag& i) { return perform.view_flag_c = i.on, true; },
          [&](pi::SetViewFlagA& i) { return perform.view_flag_a = i.on, true; },
          [&](pi::SetViewFlagB& i) { return perform.view_flag_b = i.on, true; },
          [&](pi::SetViewFlagC& i) { return perform.view_flag_c = i.on, true; },
          [&](pi::ReplaceDocument& i) {
            // An intent without a document passes on an empty optional. The content is moved out,
            // not copied, and the result of replace_document decides whether the frame runs.
            std::optional<session::PerformDocument> document;
            if (i.document) document = std::move(**i.document);
            return replace_document(std::move(document), i.keep_workspace);
          },
          [&](pi::RestoreSettings& i) { return restore_settings(i.settings), true; },
          // The song and the analysed sound.
          [&](pi::LoadSong& i) {
            // The session keeps the song by an absolute path or could not be saved.
            const auto path = absolute_path(i.path.string());
            // A path that cannot be made absolute is reported and ends the intent; load_song is
            // then not called, and its own result decides otherwise.
            if (!path) set_problem(std::string(kEmptyPath));
            return path && load_song(*path);
          },
          [&](pi::SetAudioSource& i) { return select_audio_source(i.source, std::nullopt), true; },
          [&](pi::PlaceSong& i) {
            // One bad number refuses the whole placement, so the in point, out point and offset
            // change together or not at all. The offset may be negative; the two points may not.
            if (!std::isfinite(i.song_in) || !std::isfinite(i.song_out) || !std::isfinite(i.song_offset) ||
                i.song_in < 0 || i.song_out < 0)
              return false;
            set_song_placement({i.song_in, i.song_out, i.song_offset, i.song_in_render});
            return true;
          },
          [&](pi::SetSongPlaying& i) { return set_song_playing(i.playing), true; },
          // Session looks and their OSC triggers.
          [&](pi::AddLibraryLook& i) { return editable([&] { add_library_look(i.look); }); },
          [&](pi::AddOscTrigger& i) { return add_osc_trigger(i.trigger, i.cue, i.replaces); },
          [&](pi::RemoveOscTrigger& i) { return edit_osc_trigger(i.cue, i.trigger, std::nullopt); },
          [&](pi::SetOscTriggerTiming& i) { return edit_osc_trigger(i.cue, i.trigger, i.timing); },
          [&](pi::DropLookInSequence& i) {
            return editable([&] {
              // A document with 511 steps takes one more; at 512 the drop is ignored.
              if (document_mut().steps.size() < 512) drop_look(i.payload, true, i.index, false, 0);
            });
          },
          [&](pi::DropLookOnTimeline& i) {
            return editable([&] {
              // The time is tested first, since an event needs a finite place on the timeline; at
              // 20000 events the drop is ignored.
              if (std::isfinite(i.time) && document_mut().events.size() < 20000)
                drop_look(i.payload, false, 0, true, i.time);
            });
          },
          // Recorded moves.
          [&](pi::ReplaceRecordedMoves& i) { return replace_recorded_moves(std::move(*i.moves)), true; },
          [&](pi::ClearRecordedMoves&) { return clear_recorded_moves(), true; },
          [&](pi::MoveRecordedHit& i) {
            // A time that is not finite leaves the moves as they are, but the intent still counts
            // as handled.
            if (std::isfinite(i.time)) edit_recorded_moves(timeline::moves_edit::MoveHit{i.hit, i.time});
            return true;
          },
          [&](pi::RemoveRecordedHit& i) { return edit_recorded_moves(timeline::moves_edit::RemoveHit{i.hit}), true; },
          [&](pi::MoveRecordedPass& i) {
            if (std::isfinite(i.time)) edit_recorded_moves(timeline::moves_edit::MovePass{i.key, i.pass, i.time});
            return true;
          },
          [&](pi::RemoveRecordedPass& i) {
            return edit_recorded_moves(timeline::moves_edit::RemovePass{i.key, i.pass}), true;
          },
          [&](pi::RemoveRecordedLane& i) { return edit_recorded_moves(timeline::moves_edit::RemoveLane{i.key}), true; },
          // The clock and the tempo.
          [&](pi::SetClockSource& i) {
            // The last heard beat is forgotten only on a real change of source. Choosing the
            // current source again keeps it.
            if (i.source != perform.clock_source) perform.last_heard_beat.reset();
            perform.clock_source = i.source;
            return true;
          },
          [&](pi::PerformAction& i) { return perform_action(i.action); },
          [&](pi::SetManualTempo& i) {
            // Setting a tempo by hand also takes the clock away from whatever source was driving
            // it.
            perform.clock_source = perform_controller::ClockSource::Manual;
            set_tempo(i.bpm);
            return true;
          },
          [&](pi::ScaleTempo& i) { return scale_tempo(i.factor), true; },
          [&](pi::TapTempo&) { return tap_tempo(), true; },
          [&](pi::RestartBar&) { return restart_bar(), true; },
          [&](pi::NudgeBeat& i) {
            // Adds to the anchor, so nudges build up: 0.25 and then -0.25 cancel out. One infinite
            // or NaN value would stay in the sum for good, hence the test.
            if (std::isfinite(i.beats)) perform.beat_anchor += i.beats;
            return true;
          },
          [&](pi::SetOscTempo& i) {
            // NaN fails the first comparison and infinity the second. A rejected tempo leaves the
            // clock source alone as well, so a bad message cannot take over the clock.
            if (i.bpm > 0 && std::isfinite(i.bpm)) {
              perform.clock_source = perform_controller::ClockSource::Osc;
              set_tempo(i.bpm);
            }
            return true;
          },
          [&](pi::OscBeat& i) { return osc_beat(i.beat), true; },
          [&](pi::FollowHeardTempo& i) { return heard_tempo(i.bpm, i.beat, i.confidence); },
          [&](pi::FollowMidiClock& i) { return midi_clock(i.bpm, i.beat, i.time, i.running), true; },
          [&](pi::SongProgress& i) { return song_progress(i.position, i.duration, i.playing, i.ready), true; },
          [&](pi::SoundHits& i) { return sound_hits(i.times), true; },
          [&](pi::SetFileHits& i) {
            // The new list replaces the old one, even if nothing in it is usable. Times of -0.5, 1
            // and 2 leave 1 and 2.
            perform.file_hits.clear();
            for (double t : i.times)
              if (std::isfinite(t) && t >= 0) perform.file_hits.push_back(t);
            return true;
          },
          // Clock and launch settings.
          [&](pi::SetLaunch& i) { return perform.launch = i.launch, true; },
          [&](pi::SetTransition& i) { return perform.transition = i.transition, true; },
          [&](pi::SetOrder& i) { return perform.order = i.order, true; },
          [&](pi::SetGlideBeats& i) {
            // A request for 8 beats becomes 4 and one for 0 becomes 0.25. NaN has to be kept out
            // first, because clamping does not remove it.
            if (std::isfinite(i.beats)) perform.glide_beats = std::clamp(i.beats, 0.25, 4.0);
            return true;
          },
          [&](pi::SetDriver& i) { return set_driver(i.driver), true; },
          [&](pi::SetAdvanceBeats& i) { return set_advance_beats(i.beats), true; },
          [&](pi::SetHitSensitivity& i) {
            if (std::isfinite(i.value)) {
              // Adjusting the sensitivity also turns the gate on; a value that is not finite
              // changes neither.
              perform.hits_gate = true;
              perform.hit_sensitivity = std::clamp(i.value, 0.25, 4.0);
            }
            return true;
          },
          [&](pi::SetHitGap& i) {
            if (std::isfinite(i.seconds)) {
              perform.hits_gate = true;
              // The gap is held between 0.03 and 10 seconds and never reaches 0. As with the
              // sensitivity, setting it turns the gate on.
              perform.hit_gap = std::clamp(i.seconds, 0.03, 10.0);
            }
            return true;
          },
          [&](pi::SetClockPaused& i) {
            perform.clock_paused = i.paused;
            update_perform_pause();
            return true;
          },
          [&](pi::CancelPendingLaunch&) { return perform.pending_launch.reset(), true; },
          [&](pi::Tick&) { return tick_perform(), true; },
          // Pads and the program.
          [&](pi::TriggerPad& i) { return trigger_pad(i.cue, i.timing, i.force), true; },
          [&](pi::LaunchPad& i) {
            // The undo step is recorded before the launch, so it is in place before anything
            // changes.
            record_undo("perform");
            launch_pad(i.cue, i.glide_seconds);
            return true;
          },
          [&](pi::ShowSessionLook& i) { return show_session_look(i.cue), true; },
          [&](pi::Step& i) { return next_step(i.delta), true; },
          [&](pi::FirePad& i) { return fire_pad_held(i.cue), true; },
          [&](pi::HoldProgram&) { return hold_program(), true; },
          [&](pi::ResumeProgram&) { return resume_program(), true; },
          [&](pi::ActivateProgram& i) { return activate_program(i.timeline), true; },
          // The sequence.
          [&](pi::SelectStep& i) {
            // Selecting creates no document.
            static const session::PerformDocument none;
            const auto& document = state.session.perform_document;
            // Without a document the selection works against the shared empty one above, which is
            // const and so stays empty between calls.
            perform.select_step(i.step, document ? *document : none);
            return true;
          },
          [&](pi::SelectCue& i) { return perform.select_cue(i.cue), true; },
          [&](pi::InsertStep& i) { return insert_step(i.cue, i.index), true; },
          [&](pi::MoveSteps& i) { return editable([&] { move_steps(i.steps, i.index); }); },
          [&](pi::RemoveStep& i) { return editable([&] { remove_step(i.step); }); },
          [&](pi::SetStepTiming& i) {
            return editable([&] {
              // A missing duration is valid and is passed on as such; only a given one that is not
              // finite stops the edit.
              if (!i.duration || std::isfinite(*i.duration)) set_step_timing(i.step, i.duration, i.transition);
            });
          },
          [&](pi::SetSequenceMembership& i) {
            return editable([&] { set_sequence_membership(i.cue, i.in_sequence); });
          },
          // The arrange timeline.
          [&](pi::SelectEvents& i) { return select_events(i.events, i.anchor), true; },
          [&](pi::AddEvent& i) { return add_event(i.cue, i.time), true; },
          [&](pi::CommitTimelineEdit& i) { return commit_timeline_edit(i.edit), true; },
          [&](pi::RemoveEvents& i) { return remove_events(i.events), true; },
          [&](pi::SetEventTransition& i) { return set_event_transition(i.event, i.duration, i.transition), true; },
          [&](pi::SplitEvent& i) { return split_event(i.time), true; },
          [&](pi::PasteEvents& i) { return paste_events(std::move(i.events), i.time), true; },
          [&](pi::GenerateHits&) { return generate_hits(), true; },
          [&](pi::CopyOrderToLive&) { return copy_order_to_live(), true; },
          [&](pi::SetLoopRange& i) { return set_loop_range(i.start, i.end, i.enabled), true; },
          [&](pi::SetSnap& i) { return perform.snap = i.snap, true; },
          [&](pi::SeekPerform& i) { return seek_perform(i.time), true; },
          [&](pi::BeginScrub&) { return begin_scrub(), true; },
          [&](pi::EndScrub& i) { return end_scrub(i.flag), true; },
          // The take and the recorded set.
          [&](pi::StartTake& i) { return start_take(i.flag), true; },
          [&](pi::StopTake&) { return stop_take(), true; },
          [&](pi::UseTake&) { return use_take(), true; },
          [&](pi::UseTakeAndRewind&) { return use_take_and_rewind(), true; },
          [&](pi::DiscardTake&) { return discard_take(), true; },
          [&](pi::ClearSet&) { return clear_set(), true; },
          [&](pi::PlaySet&) { return play_set(), true; },
          // Pad editing.
          [&](pi::BeginPadEdit& i) { return begin_pad_edit(i.cue, std::nullopt), true; },
          [&](pi::FinishPadEdit& i) { return finish_pad_edit(i.flag != 0), true; },
          [&](pi::SaveEditAsNew&) { return save_edit_as_new(), true; },
          [&](pi::MakeVariant& i) {
            using Kind = perform_controller::PadOrigin::Kind;
            // The kind arrives as a plain number and is checked before the cast, so a value beyond
            // Event is ignored. A kind added after Event would need this bound moved.
            if (i.kind <= static_cast<std::uint8_t>(Kind::Event)) make_variant({static_cast<Kind>(i.kind), i.id});
            return true;
          },
          [&](pi::UpdatePad& i) { return update_pad(i.cue), true; },
          // The timeline view.
          [&](pi::ConfigureTimelineView& i) { return view.configure(i.a, i.b, i.c), true; },
          [&](pi::ZoomTimeline& i) { return view.zoom_by(i.mode != 0, i.b, i.c, i.a), true; },
          [&](pi::ScrollTimeline& i) {
            // The delta is in units of the view's width. In a view 800 wide with a span of 20, a
            // delta of 100 moves the start by 100 * 20 / 800 = 2.5. The width test prevents a
            // division by zero before the view has been laid out.
            if (std::isfinite(i.delta) && view.width > 0)
              view.start = clamp_start(view.start + i.delta * view.span() / view.width);
            return true;
          },
          [&](pi::ResetTimelineView&) {
            // Zoom and start are reset together, so the view begins at 0 with no old offset left
            // over.
            view.zoom = 1;
            view.start = 0;
            return true;
          },
          [&](pi::RevealInTimeline& i) { return view.reveal(i.time), true; },
          [&](pi::FocusTimeline& i) { return view.focus(i.start, i.end), true; },
          [&](pi::SetTimelineStart& i) {
            if (std::isfinite(i.start)) view.start = clamp_start(i.start);
            return true;
          },
      },
      intent.value);
  // A stopped intent raises no flag here, schedules no autosave and skips the provider check; what
  // its handler already did stays.
  if (!go_on) return;

  // An edit raises the flag every time. A report, such as a tick within the same beat, raises it
  // only if one of the compared values moved.
  if (!reports(intent.value) || seen(perform) != before) raise(changes::PERFORMANCE);
  if (!leaves_session(intent.value)) schedule_session_autosave();
  // Checked after every completed intent, since any of them may have changed whether a provider is
  // needed. The update runs only when the need and what is installed disagree, and a failure is
  // shown without undoing the intent.
  if (performance_provider_needed() != evaluator_installed) {
    if (auto updated = try_update_performance_provider(); !updated) set_problem(updated.error().message);
  }
}

}  // namespace ov_model::model
