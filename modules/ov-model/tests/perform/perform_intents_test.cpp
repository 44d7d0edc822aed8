// The performance intents: the frame they share (change flag, unsaved mark),
// the clock and tempo, the named actions, sequence edits, OSC triggers and
// the document, loop and recorded-set intents.
#include <cmath>

#include "ov_model/model/session_files.h"
#include "perform_fixture.h"

namespace ov_model::testing {
namespace {

namespace pi = perform_controller::intent;

// Sends performance intents through dispatch and reads the outcome from the returned change flags,
// the unsaved mark, the undo count and the state of controller, document and host. Tests call
// clean before a send whose effect on the unsaved mark they want to see by itself. Refusals are
// checked as closely as successes, since some raise nothing while others still raise the change
// flag. Many tests set up the controller or document directly and leave only the step under test
// to an intent.
class PerformIntentsTest : public PerformTest {
 protected:
  Changes send(perform_controller::IntentVariant v) { return model->dispatch(intent::Perform{std::move(v)}); }
  // Tests a single bit, since the returned mask can carry other changes too.
  bool performance_raised(Changes c) const { return (c & changes::PERFORMANCE) != 0; }
  // Resets the mark alone. The change serial and undo list run on, so tests compare those with a
  // count taken earlier.
  void clean() { model->state.session_dirty = false; }

  // The host helps to tell triggers apart: two looks can share an address as long as their hosts
  // differ.
  session::OscLookTrigger trigger(const std::string& address, const std::string& host_name = "127.0.0.1") {
    session::OscLookTrigger t;
    t.id = session::Id::fresh();
    t.address = address;
    t.host = host_name;
    return t;
  }
  // Callers append these in rising time, the order the document requires.
  static session::LookEvent event(const session::Id& cue, double time) {
    session::LookEvent e;
    e.id = session::Id::fresh();
    e.cue_id = cue;
    e.time = time;
    e.transition = "cut";
    return e;
  }
  // The list is optional and becomes none when its last trigger leaves, so none reads as empty
  // here.
  std::vector<std::string> addresses(const session::Id& id) {
    std::vector<std::string> out;
    if (cue(id).osc_triggers)
      for (const auto& t : *cue(id).osc_triggers) out.push_back(t.address);
    return out;
  }
};

TEST_F(PerformIntentsTest, FrequentReportsRaiseTheFlagOnlyWhenSomethingMoved) {
  // This tick takes up whatever a new model still has to report; the next one, at the same clock
  // time, then finds nothing to do.
  send(pi::Tick{});
  clean();
  EXPECT_FALSE(performance_raised(send(pi::Tick{})));
  EXPECT_FALSE(model->state.session_dirty);

  const session::Id id = pad("Waiting");
  perform().launch = perform_controller::Launch::Bar;
  // Beat 10.5 lies inside a bar of four, so the launch waits for the bar line at 12, where a tick
  // carries it out.
  at_beat(10.5);
  send(pi::TriggerPad{false, 255, id});
  ASSERT_TRUE(perform().pending_launch);
  clean();
  at_beat(12);
  EXPECT_TRUE(performance_raised(send(pi::Tick{})));
  EXPECT_FALSE(perform().pending_launch);
}

TEST_F(PerformIntentsTest, EditsMarkTheSessionOnceAndRefusedOnesStopAtOnce) {
  const session::Id id = pad("Pad");
  clean();
  // The serial would show a double mark, which the dirty flag, a mere yes or no, would hide.
  const std::uint64_t serial = model->state.change_serial;
  EXPECT_TRUE(performance_raised(send(pi::InsertStep{id, 0})));
  EXPECT_TRUE(model->state.session_dirty);
  EXPECT_EQ(model->state.change_serial, serial + 1);

  // While recording, intents are refused in two ways: RemoveOscTrigger raises nothing, whereas
  // InsertStep raises the flag although the list keeps its one step.
  perform().recording = true;
  clean();
  EXPECT_FALSE(performance_raised(send(pi::RemoveOscTrigger{id, session::Id::fresh()})));
  EXPECT_FALSE(model->state.session_dirty);
  EXPECT_TRUE(performance_raised(send(pi::InsertStep{id, 0})));  // refused, yet the frame runs
  EXPECT_EQ(model->document_mut().steps.size(), 1u);
  perform().recording = false;

  host->failures["load_audio_file"] = HostError{ov_host::HostErrorKind::NativeFailure, "unreadable"};
  clean();
  // The host's refusal stops the load before the session changes: no audio entry, no unsaved mark,
  // only the host's message as the problem.
  EXPECT_FALSE(performance_raised(send(pi::LoadSong{folder / "song.wav"})));
  EXPECT_FALSE(model->state.session_dirty);
  EXPECT_EQ(model->status.problem, "unreadable");
  EXPECT_EQ(model->state.session.audio, std::nullopt);
}

TEST_F(PerformIntentsTest, TapsSetTheTempoFromTheLastFive) {
  struct Tap {
    double at;
    std::optional<double> bpm;  // none: unchanged
  };
  // None of the taps gives 90, so a first tap that wrongly set a tempo would show.
  perform().bpm = 90;
  const double start = clock->time;
  // Taps half a second apart give 60 / 0.5 = 120. The one at 2.6 follows after 0.1 seconds and
  // counts as a bounce. The one at 5.5 comes after a long pause and starts a new series, so the
  // tap at 5.9 is measured from it alone: 60 / 0.4 = 150.
  for (const Tap& tap : {Tap{0, std::nullopt}, Tap{0.5, 120}, Tap{1.0, 120}, Tap{1.5, 120}, Tap{2.0, 120},
                         Tap{2.5, 120}, Tap{2.6, std::nullopt}, Tap{5.5, std::nullopt}, Tap{5.9, 150}}) {
    const double before = perform().bpm;
    clock->time = start + tap.at;
    send(pi::TapTempo{});
    EXPECT_NEAR(perform().bpm, tap.bpm.value_or(before), 1e-9) << "tap at " << tap.at;
    // Every tap, a bounce too, lands on a whole beat.
    EXPECT_DOUBLE_EQ(perform().beat(clock->time), std::round(perform().beat(clock->time))) << "tap at " << tap.at;
  }
  EXPECT_EQ(perform().clock_source, perform_controller::ClockSource::Manual);
}

TEST_F(PerformIntentsTest, RestartBarSnapsToTheNearBarOrStartsTheNext) {
  // Bars have four beats. 7.6 is 0.4 before the line at 8 and 4.3 is 0.3 after the one at 4, so
  // both snap to the near line. 5.2 is too far past 4, so it becomes the start of the next bar, 8.
  for (const auto& [beat, bar] : {std::pair{7.6, 8.0}, std::pair{5.2, 8.0}, std::pair{4.3, 4.0}}) {
    // Worked out anew for each case, because a restart changes which beat a clock time stands for.
    at_beat(beat);
    send(pi::RestartBar{});
    EXPECT_DOUBLE_EQ(perform().beat(clock->time), bar) << "at beat " << beat;
  }
}

TEST_F(PerformIntentsTest, TheHeardTempoPullsTheClockGently) {
  // A small difference closes by a fifth: 120 + 0.2 * (122 - 120) = 120.4. A jump of 10 is taken
  // whole, and a difference of 0.4 is ignored.
  for (const auto& [heard, after] : {std::pair{122.0, 120.4}, std::pair{130.0, 130.0}, std::pair{120.4, 120.0}}) {
    // Put back for each case, since the expected tempos are worked from 120 and not from the
    // result before.
    perform().bpm = 120;
    perform().clock_source = perform_controller::ClockSource::Audio;
    perform().last_heard_beat = 1;
    send(pi::FollowHeardTempo{heard, 2, 0.9});
    EXPECT_NEAR(perform().bpm, after, 1e-9) << "heard " << heard;
  }
}

TEST_F(PerformIntentsTest, TheMidiClockDrivesTheBeatUnclampedButSavesWithinRange) {
  perform().clock_source = perform_controller::ClockSource::Midi;
  send(pi::FollowMidiClock{400, 8, clock->time, true});
  EXPECT_EQ(perform().bpm, 400);
  // The running clock keeps 400 while the snapshot made for saving is cut to 300, which lets the
  // session validate.
  EXPECT_EQ(model::session_snapshot(*model, std::nullopt).perform->bpm, 300);
  EXPECT_TRUE(model::session_snapshot(*model, std::nullopt).validate(model->catalog));

  perform().clock_source = perform_controller::ClockSource::Manual;
  // With the source back on Manual the tempo of 90 is ignored, but the message still ends
  // midi_running.
  send(pi::FollowMidiClock{90, 8, clock->time, false});
  EXPECT_EQ(perform().bpm, 400);
  EXPECT_FALSE(perform().midi_running);
}

TEST_F(PerformIntentsTest, NamedActionsAreExactWords) {
  const session::Id first = pad("First");
  const session::Id second = pad("Second");
  // With Now the pad is selected within the same dispatch; another setting could leave it pending
  // until a bar line.
  perform().launch = perform_controller::Launch::Now;
  // Near misses of real actions: wrong case, a number beyond the two pads, missing or trailing
  // characters. A partial match would launch something or mark the session.
  for (const char* unknown : {"Pad2", "pad3", "pad", "pad+", "pad2x", "pa", "Next"}) {
    clean();
    EXPECT_FALSE(performance_raised(send(pi::PerformAction{unknown}))) << unknown;
    EXPECT_FALSE(model->state.session_dirty) << unknown;
  }
  // Both spellings count pads from 1, so pad+2 is the second pad.
  send(pi::PerformAction{"pad+2"});
  EXPECT_EQ(model->state.session.selected_cue_id, second);
  send(pi::PerformAction{"pad1"});
  EXPECT_EQ(model->state.session.selected_cue_id, first);
  send(pi::PerformAction{"hold"});
  EXPECT_TRUE(perform().program_held);
  send(pi::PerformAction{"record"});
  EXPECT_TRUE(perform().recording);
  send(pi::PerformAction{"record"});
  EXPECT_FALSE(perform().recording);
}

TEST_F(PerformIntentsTest, NextAndPreviousSeekBetweenLookEventsInArrange) {
  const session::Id id = pad("Pad");
  load_movie(20, 30, false, 5);
  auto& document = model->document_mut();
  document.workspace = "arrange";
  for (double t : {2.0, 5.0, 9.0}) document.events.push_back(event(id, t));
  struct Case {
    const char* action;
    double from;
    double to;  // negative: no seek
  };
  // The search leaves out the current time: from 5, where an event lies, next goes to 9 and
  // previous to 2. Nothing follows 9 and nothing comes before 1, so those cases send no seek.
  for (const Case& c : {Case{"next", 5, 9}, Case{"previous", 5, 2}, Case{"next", 9, -1}, Case{"previous", 1, -1}}) {
    model->transport->time = c.from;
    host->seeks.clear();
    send(pi::PerformAction{c.action});
    EXPECT_EQ(host->seeks, c.to < 0 ? std::vector<double>{} : std::vector<double>{c.to}) << c.action << " from " << c.from;
  }
}

TEST_F(PerformIntentsTest, SettingsAreCheckedWhenApplied) {
  // A count of 3 is refused whole, so the driver does not change either.
  send(pi::SetAdvanceBeats{3});
  EXPECT_EQ(perform().advance_beats, 0);
  EXPECT_EQ(perform().driver, perform_controller::AdvanceDriver::Hand);
  // Driver and count are kept in step: choosing Beats with a count of 0 raises it to 1, and
  // setting the count back to 0 returns the driver to Hand.
  send(pi::SetDriver{perform_controller::AdvanceDriver::Beats});
  EXPECT_EQ(perform().advance_beats, 1);
  send(pi::SetAdvanceBeats{0});
  EXPECT_EQ(perform().driver, perform_controller::AdvanceDriver::Hand);

  // NAN leaves the tempo at 120, yet the clock source still ends up as Manual.
  model->dispatch(intent::Perform{perform_controller::Intent::set_manual_tempo(NAN)});
  EXPECT_EQ(perform().clock_source, perform_controller::ClockSource::Manual);
  EXPECT_EQ(perform().bpm, 120);
  // Finite but too large, so it is clamped to 10 and not refused.
  model->dispatch(intent::Perform{perform_controller::Intent::set_hit_gap(1000)});
  EXPECT_EQ(perform().hit_gap, 10);

  perform().clock_source = perform_controller::ClockSource::Audio;
  // The multiplier is already 4 and does not go to 8, yet the tempo still doubles from 120 to 240.
  perform().audio_multiplier = 4;
  send(pi::ScaleTempo{2});
  EXPECT_EQ(perform().audio_multiplier, 4);
  EXPECT_EQ(perform().bpm, 240);
}

TEST_F(PerformIntentsTest, SoundHitsRightAfterAChangeAreDropped) {
  const session::Id a = pad("A");
  const session::Id b = pad("B");
  step(a);
  step(b);
  perform().launch = perform_controller::Launch::Now;
  send(pi::SetDriver{perform_controller::AdvanceDriver::Hits});
  send(pi::SetHitGap{0.2});
  send(pi::SoundHits{{1.0}});
  EXPECT_EQ(perform().hit_count, 0u);
  // The hit at 1.5 counts, being 0.5 after the dropped one and so beyond the gap of 0.2; NAN is
  // skipped without spoiling the rest of the batch.
  send(pi::SoundHits{{1.5, NAN}});
  EXPECT_EQ(perform().hit_count, 1u);
}

// The looks the performance moves on to by itself, hit by hit, are no edit
// of the person's: a session saved before stays saved, also once the sync
// kick of their transition has run out. An edit of the person's counts.
TEST_F(PerformIntentsTest, AnAdvanceOnAHitIsNoEditOfThePersons) {
  const session::Id a = pad("A", "builtin:Clean Slate", {{"noise", 1}});
  const session::Id b = pad("B", "builtin:Clean Slate", {{"noise", 2}});
  step(a);
  step(b);
  load_movie(30, 25, true);
  perform().launch = perform_controller::Launch::Now;
  perform().transition = perform_controller::Transition::SyncKick;
  send(pi::SetDriver{perform_controller::AdvanceDriver::Hits});
  send(pi::SetHitGap{0.2});
  send(pi::SoundHits{{1.0}});  // the first after a change is dropped
  // Saved only after the setup and the dropped hit, so that an unsaved mark found later can come
  // only from what follows.
  model->dispatch(intent::General{intent::general::SaveSession{(folder / "Show.orvelune").string()}});
  ASSERT_FALSE(model->state.session_dirty);
  // The first counted hit shows the first step and the next one the second; they are a second
  // apart, well over the gap.
  for (const auto& [at, shown] : {std::pair{2.0, a}, std::pair{3.0, b}}) {
    send(pi::SoundHits{{at}});
    EXPECT_EQ(model->state.session.selected_cue_id, shown);
    EXPECT_FALSE(model->state.session_dirty) << "the hit at " << at;
  }
  EXPECT_EQ(value("noise"), 2);
  clock->advance(5);
  model->dispatch(intent::General{intent::general::Tick{}});
  EXPECT_FALSE(model->state.session_dirty) << "the sync kick ran out";
  // Shows that the mark still works, so the checks before it do not pass merely because nothing
  // sets it.
  model->dispatch(intent::EditParameter{0.5, find("noise")});
  EXPECT_TRUE(model->state.session_dirty);
}

TEST_F(PerformIntentsTest, MovedStepsLandWhereTheIndexPoints) {
  struct Case {
    std::vector<std::size_t> moved;
    std::size_t index;
    std::vector<std::size_t> order;
  };
  // Steps 2 and 4 moved to index 1 land together behind step 0 and keep their order. Index 5 is
  // the end of a list of five. Moving step 2 to its own place, or moving nothing, leaves the list
  // as it is.
  for (const Case& c : {Case{{2, 4}, 1, {0, 2, 4, 1, 3}}, Case{{2}, 5, {0, 1, 3, 4, 2}},
                        Case{{2}, 2, {0, 1, 2, 3, 4}}, Case{{}, 0, {0, 1, 2, 3, 4}}}) {
    // Only the steps are cleared. The pads of earlier rounds stay in the session, twenty by the
    // last case.
    model->document_mut().steps.clear();
    std::vector<session::Id> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(step(pad("Step " + std::to_string(i))));
    // The set is sorted by id, so the order of the moved steps has to come from the list itself.
    std::set<session::Id> moved;
    for (std::size_t m : c.moved) moved.insert(ids[m]);
    const std::size_t before = undo_steps();
    send(pi::MoveSteps{moved, c.index});
    std::vector<std::size_t> order;
    for (const auto& s : model->document_mut().steps)
      order.push_back(static_cast<std::size_t>(std::find(ids.begin(), ids.end(), s.id) - ids.begin()));
    EXPECT_EQ(order, c.order) << "index " << c.index;
    // A move that changes nothing must add no undo step, or the next undo would appear to do
    // nothing.
    EXPECT_EQ(undo_steps(), before + (order == std::vector<std::size_t>{0, 1, 2, 3, 4} ? 0 : 1));
  }
}

TEST_F(PerformIntentsTest, StepTimingAndMembership) {
  const session::Id id = pad("Pad");
  const session::Id s = step(id);
  // The duration of 75 is clamped to 60.
  send(pi::SetStepTiming{75.0, s, perform_controller::Transition::Glide});
  EXPECT_EQ(model->document_mut().steps[0].duration, 60);
  EXPECT_EQ(model->document_mut().steps[0].transition, "glide");
  // No value here means clearing the step's own timing, not leaving it unchanged.
  send(pi::SetStepTiming{std::nullopt, s, std::nullopt});
  EXPECT_EQ(model->document_mut().steps[0].duration, std::nullopt);
  EXPECT_EQ(model->document_mut().steps[0].transition, std::nullopt);

  const std::size_t before = undo_steps();
  send(pi::SetSequenceMembership{false, id});  // not a member yet: nothing
  EXPECT_EQ(undo_steps(), before);
  // A step added by hand does not make the pad a member, so this appends a second step and selects
  // it. Leaving the sequence then removes both and sets cycles to none, not false.
  send(pi::SetSequenceMembership{true, id});
  EXPECT_EQ(model->document_mut().steps.size(), 2u);
  EXPECT_EQ(perform().selected_step, model->document_mut().steps.back().id);
  send(pi::SetSequenceMembership{false, id});
  EXPECT_TRUE(model->document_mut().steps.empty());  // also the step added by hand
  EXPECT_EQ(cue(id).cycles, std::nullopt);
}

TEST_F(PerformIntentsTest, AnOscAddressLaunchesOneLookAtMostEight) {
  const session::Id a = pad("A");
  const session::Id b = pad("B");
  send(pi::AddOscTrigger{trigger("/go", "studio"), b, std::nullopt});
  send(pi::AddOscTrigger{trigger("/go", "other"), a, std::nullopt});
  EXPECT_EQ(addresses(b), std::vector<std::string>{"/go"});  // another host: no duplicate
  // Same address and same host as the trigger on the other look, so it moves here, and the list it
  // leaves, now empty, becomes none.
  send(pi::AddOscTrigger{trigger("/go", "studio"), a, std::nullopt});
  EXPECT_EQ(cue(b).osc_triggers, std::nullopt);
  EXPECT_EQ(addresses(a), (std::vector<std::string>{"/go", "/go"}));

  // Two triggers and these six make eight, the limit.
  for (int i = 0; i < 6; ++i) send(pi::AddOscTrigger{trigger("/a" + std::to_string(i)), a, std::nullopt});
  ASSERT_EQ(addresses(a).size(), 8u);
  const std::size_t before = undo_steps();
  EXPECT_FALSE(performance_raised(send(pi::AddOscTrigger{trigger("/ninth"), a, std::nullopt})));
  EXPECT_EQ(status(), "This look already has eight external triggers");
  EXPECT_EQ(undo_steps(), before);
  const session::Id last = cue(a).osc_triggers->back().id;
  // Naming an existing trigger replaces it, which works on a full list because the count stays at
  // eight.
  send(pi::AddOscTrigger{trigger("/instead"), a, last});
  EXPECT_EQ(addresses(a).back(), "/instead");
  EXPECT_EQ(addresses(a).size(), 8u);

  send(pi::RemoveOscTrigger{a, session::Id::fresh()});
  // The refused ninth added no step; the replacement and this removal added one each.
  EXPECT_EQ(undo_steps(), before + 2);  // an unknown trigger still makes a step
}

TEST_F(PerformIntentsTest, TheLoopRangeIsStoredOnlyWhenTheSessionCanKeepIt) {
  const std::size_t before = undo_steps();
  // With the last argument true, a negative start or an end before the start is not stored. With
  // it false, the same 4 to 2 is kept, and sending it twice makes one undo step.
  send(pi::SetLoopRange{-1, 5, true});
  send(pi::SetLoopRange{4, 2, true});
  EXPECT_EQ(model->document_mut().loop_range, std::nullopt);
  send(pi::SetLoopRange{4, 2, false});
  send(pi::SetLoopRange{4, 2, false});
  EXPECT_EQ(model->document_mut().loop_range, (session::LoopRange{false, 4, 2}));
  EXPECT_EQ(undo_steps(), before + 1);
  EXPECT_TRUE(model::session_snapshot(*model, std::nullopt).validate(model->catalog));
}

TEST_F(PerformIntentsTest, ReplacingTheDocumentRebuildsTheSequenceFromCyclingLooks) {
  const session::Id one = pad("One");
  // This look does not cycle, so the rebuilt sequence has to pass over it and keep the cue order
  // of the other two.
  pad("Two");
  const session::Id three = pad("Three");
  cue(one).cycles = true;
  cue(three).cycles = true;
  perform().recording = true;
  send(pi::ReplaceDocument{std::nullopt, false});
  EXPECT_FALSE(perform().recording);
  const auto& steps = model->document_mut().steps;
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].cue_id, one);
  EXPECT_EQ(steps[1].cue_id, three);
  EXPECT_EQ(model->document_mut().workspace, "live");

  // A document the session could not save is refused.
  session::PerformDocument broken;
  broken.workspace = "elsewhere";
  // The refusal leaves the two rebuilt steps in place.
  send(pi::ReplaceDocument{Box<session::PerformDocument>(broken), false});
  EXPECT_EQ(model->document_mut().steps.size(), 2u);
}

TEST_F(PerformIntentsTest, ClearingRecordedMovesOnlyWhenThereAreAny) {
  // Clearing an empty recording leaves this number alone; the replacement and the real clearing
  // later raise it by one each.
  const std::uint64_t generation = model->pass_serial;
  const std::size_t before = undo_steps();
  send(pi::ClearRecordedMoves{});
  EXPECT_EQ(model->pass_serial, generation);
  EXPECT_EQ(undo_steps(), before);

  ov_host::render::Performance moves;
  // A hit names its parameter by index, so the index is looked up by key and does not depend on
  // the order of the parameters.
  moves.hits.push_back({ov_host::render::RecordId::fresh(), 1.5, static_cast<std::uint32_t>(index(find("degaussAt")))});
  send(pi::ReplaceRecordedMoves{Box<ov_host::render::Performance>(moves)});
  EXPECT_EQ(model->performance->hits.size(), 1u);
  send(pi::ClearRecordedMoves{});
  EXPECT_TRUE(model->performance->hits.empty());
  EXPECT_EQ(model->pass_serial, generation + 2);
}

TEST_F(PerformIntentsTest, RecordedMovesOverAMovieInstallThePreviewEvaluatorAndClearingThemRemovesIt) {
  // The movie has to be there before the moves arrive, since this test is about the evaluator the
  // host runs over a movie.
  load_movie(10, 30, false);
  ov_host::render::Performance moves;
  moves.hits.push_back({ov_host::render::RecordId::fresh(), 1.5, static_cast<std::uint32_t>(index(find("degaussAt")))});
  send(pi::ReplaceRecordedMoves{Box<ov_host::render::Performance>(moves)});
  EXPECT_NE(host->evaluator, nullptr);
  // The host's evaluator and the model's own flag are both checked, since they have to agree after
  // installing and after removal.
  EXPECT_TRUE(model->evaluator_installed);

  send(pi::ClearRecordedMoves{});
  EXPECT_EQ(host->evaluator, nullptr);
  EXPECT_FALSE(model->evaluator_installed);

  // Nothing to change: the host is not asked again.
  host->failures["set_evaluator"] = HostError{ov_host::HostErrorKind::Internal, "must not be called"};
  // A call to the host would fail and leave its text as the problem, so an empty problem shows
  // that none was made.
  send(pi::ClearRecordedMoves{});
  EXPECT_EQ(model->status.problem, std::nullopt);
}

TEST_F(PerformIntentsTest, TheTimelineViewStaysWithinTheDuration) {
  struct Case {
    const char* name;
    perform_controller::IntentVariant intent;
    double zoom;
    double start;  // before
    double expected_start;
    double expected_zoom;
  };
  // At zoom 4 a duration of 100 shows 25 at a time, so the start can run from 0 to 75. Scrolling
  // by 50 of a width of 100 moves half of that span: 10 + 12.5 = 22.5. Input that is not finite
  // leaves the start where it was.
  const Case cases[] = {
      {"scroll at full view", pi::ScrollTimeline{50}, 1, 0, 0, 1},
      {"scroll by half the width", pi::ScrollTimeline{50}, 4, 10, 22.5, 4},
      {"scroll before the start", pi::ScrollTimeline{-500}, 4, 10, 0, 4},
      {"scroll past the end", pi::ScrollTimeline{1000}, 4, 10, 75, 4},
      {"scroll by nothing finite", pi::ScrollTimeline{NAN}, 4, 10, 10, 4},
      {"start", pi::SetTimelineStart{40}, 4, 10, 40, 4},
      {"start past the end", pi::SetTimelineStart{90}, 4, 10, 75, 4},
      {"start before zero", pi::SetTimelineStart{-3}, 4, 10, 0, 4},
      {"start not finite", pi::SetTimelineStart{INFINITY}, 4, 10, 10, 4},
      {"reset", pi::ResetTimelineView{}, 4, 10, 0, 1},
  };
  for (const Case& c : cases) {
    auto& view = perform().viewport;
    view.duration = 100;
    view.width = 100;
    view.zoom = c.zoom;
    view.start = c.start;
    clean();
    const Changes raised = send(c.intent);
    EXPECT_DOUBLE_EQ(view.start, c.expected_start) << c.name;
    EXPECT_DOUBLE_EQ(view.zoom, c.expected_zoom) << c.name;
    // The flag rises even in the cases where the view did not move.
    EXPECT_TRUE(performance_raised(raised)) << c.name;
    EXPECT_FALSE(model->state.session_dirty) << c.name;  // a view is no edit
  }
}

TEST_F(PerformIntentsTest, ZoomingKeepsTheAnchorWhereTheFractionSays) {
  auto& view = perform().viewport;
  view.configure(100, 100, 30);
  // mode, fraction, factor, anchor
  send(pi::ZoomTimeline{1, 0.5, 4, 50});
  EXPECT_DOUBLE_EQ(view.zoom, 4);
  // At zoom 4 the span is 25 and the anchor sits halfway across it, so the start is 50 - 12.5 =
  // 37.5.
  EXPECT_DOUBLE_EQ(view.start, 50 - 0.5 * view.span());
}

TEST_F(PerformIntentsTest, SnapFileHitsAndViewFlagsAreStoredAsGiven) {
  send(pi::SetSnap{2});
  EXPECT_EQ(perform().snap, 2);
  clean();
  send(pi::SetFileHits{{0.5, -1, NAN, 2.25, INFINITY, 0}});
  // Negative and non-finite times are dropped. Zero is kept, and the rest stay in the order given,
  // unsorted.
  EXPECT_EQ(perform().file_hits, (std::vector<double>{0.5, 2.25, 0}));
  EXPECT_FALSE(model->state.session_dirty);
  EXPECT_FALSE(performance_raised(send(pi::SetFileHits{{0.5, 2.25, 0}})));  // a report that changed nothing seen

  send(pi::SetViewFlagA{false});
  send(pi::SetViewFlagB{true});
  // The intent without a letter sets view_flag_c. None of the three marks the session as unsaved.
  send(pi::SetViewFlag{false});
  EXPECT_FALSE(perform().view_flag_a);
  EXPECT_TRUE(perform().view_flag_b);
  EXPECT_FALSE(perform().view_flag_c);
  EXPECT_FALSE(model->state.session_dirty);
}

TEST_F(PerformIntentsTest, RemovingEventsKeepsTheRestOfTheSelection) {
  const session::Id id = pad("Pad");
  auto& events = model->document_mut().events;
  for (double t : {1.0, 2.0, 3.0}) events.push_back(event(id, t));
  // The ids are copied out first, because removing events shifts the elements that the events
  // reference sees.
  const session::Id a = events[0].id, b = events[1].id, c = events[2].id;
  send(pi::SelectEvents{{a, b}, a});

  const std::size_t before = undo_steps();
  // An id that matches no event changes neither the undo list nor the selection.
  send(pi::RemoveEvents{{session::Id::fresh()}});
  EXPECT_EQ(undo_steps(), before);
  EXPECT_EQ(perform().selected_events, (std::set<session::Id>{a, b}));

  // One of these is selected and is the anchor, the other is not selected; what remains of the
  // selection is the second event.
  send(pi::RemoveEvents{{a, c}});
  ASSERT_EQ(model->document_mut().events.size(), 1u);
  EXPECT_EQ(model->document_mut().events[0].id, b);
  EXPECT_EQ(perform().selected_events, std::set<session::Id>{b});
  EXPECT_EQ(perform().event_anchor, b);  // the removed anchor passes on
  EXPECT_EQ(undo_steps(), before + 1);

  // While recording the removal is refused and the event stays.
  perform().recording = true;
  send(pi::RemoveEvents{{b}});
  EXPECT_EQ(model->document_mut().events.size(), 1u);
}

TEST_F(PerformIntentsTest, AnEventTransitionIsClampedAndEndsItsContinuation) {
  const session::Id id = pad("Pad");
  auto& events = model->document_mut().events;
  events.push_back(event(id, 1));
  // From here on this id hides the helper of the same name, so events have to be made before this
  // line.
  const session::Id event = events[0].id;
  // Set by hand so that the new transition has a continuation to clear.
  events[0].continuation = session::LookContinuation{0.5, std::nullopt};
  struct Case {
    double duration;
    double stored;
  };
  // Durations are held to 0 to 60: 90 becomes 60, -2 becomes 0 and 1.5 is kept.
  for (const Case& c : {Case{90, 60}, Case{-2, 0}, Case{1.5, 1.5}}) {
    send(pi::SetEventTransition{event, c.duration, perform_controller::Transition::SyncKick});
    EXPECT_DOUBLE_EQ(model->document_mut().events[0].duration, c.stored);
  }
  EXPECT_EQ(model->document_mut().events[0].transition, "syncKick");
  EXPECT_EQ(model->document_mut().events[0].continuation, std::nullopt);
  // A NAN duration refuses the whole intent, so its Cut is not stored either.
  send(pi::SetEventTransition{event, NAN, perform_controller::Transition::Cut});
  EXPECT_EQ(model->document_mut().events[0].transition, "syncKick");
}

TEST_F(PerformIntentsTest, ClearingTheSetInArrangeHoldsTheProgramInLive) {
  const std::size_t before = undo_steps();
  send(pi::ClearSet{});
  EXPECT_EQ(undo_steps(), before);  // nothing recorded: nothing to clear

  const session::Id id = pad("Pad");
  auto& document = model->document_mut();
  // Set directly, so that the return to live and the hold can come only from the clearing; all of
  // it makes one undo step.
  document.workspace = "arrange";
  document.events.push_back(event(id, 1));
  send(pi::ClearSet{});
  EXPECT_TRUE(model->document_mut().events.empty());
  EXPECT_EQ(model->document_mut().workspace, "live");
  EXPECT_TRUE(perform().program_held);
  EXPECT_EQ(undo_steps(), before + 1);
}

TEST_F(PerformIntentsTest, HostRefusalsBecomeTheProblemText) {
  // Failures are keyed by the name of the host call. The controller must not report a playing song
  // when the host refused to start it.
  host->failures["set_audio_file_playing"] = HostError{ov_host::HostErrorKind::NativeFailure, "no output"};
  send(pi::SetSongPlaying{true});
  EXPECT_FALSE(perform().song_playing);
  EXPECT_EQ(model->status.problem, "no output");

  clean();
  // The negative first value is refused before the session is marked.
  EXPECT_FALSE(performance_raised(send(pi::PlaceSong{-1, 0, 0, false})));
  EXPECT_FALSE(model->state.session_dirty);
  send(pi::PlaceSong{0, 0, 0, true});  // zero is no negative
  EXPECT_TRUE(model->state.session.song_in_render);
}

TEST_F(PerformIntentsTest, ASongIsKeptByAnAbsolutePath) {
  clean();
  EXPECT_FALSE(performance_raised(send(pi::LoadSong{""})));
  EXPECT_EQ(model->status.problem, "The file path is empty");
  EXPECT_FALSE(model->state.session_dirty);

  // A relative path is made absolute before it is kept; otherwise its meaning would depend on the
  // working directory at the time of loading.
  send(pi::LoadSong{"song.wav"});
  ASSERT_TRUE(model->state.song);
  EXPECT_TRUE(model->state.song->is_absolute());
  EXPECT_EQ(model->state.session.audio_source, "file");
  EXPECT_TRUE(model::session_snapshot(*model, std::nullopt).validate(model->catalog));
}

}  // namespace
}  // namespace ov_model::testing
