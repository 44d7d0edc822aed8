// The look timeline built from the document, arrange editing, seeking and the
// timeline view.
#include <cmath>

#include "ov_model/model/timeline.h"
#include "ov_model/session/recorded_moves.h"
#include "perform_fixture.h"

namespace ov_model::testing {
namespace {

namespace render = ov_host::render;
using perform_controller::Transition;

// Works on the document's events directly and then has the model rebuild its look timeline, or
// calls the model's editing methods and reads the events back.
class TimelineTest : public PerformTest {
 protected:
  // Loads a paused movie at 30 frames a second, so one frame is 1/30 s. The default length of 10 s
  // is the upper bound that the snapping, pasting and hit tests count on.
  void arrange(double duration = 10) {
    load_movie(duration, 30, false);
    model->document_mut().workspace = "arrange";
  }
  std::vector<session::LookEvent>& events() { return model->document_mut().events; }
  session::LookEvent event(const session::Id& cue, double time, std::string transition = "cut", double duration = 0) {
    session::LookEvent e;
    e.id = session::Id::fresh();
    e.cue_id = cue;
    e.time = time;
    e.transition = std::move(transition);
    e.duration = duration;
    return e;
  }
  // Has the dispatch cycle build the look timeline again.
  void rebuild() {
    // The tests change events behind the model's back, so the dirty flag is set by hand. The
    // intent asks for the opposite of the current armed state, so it is a real change on each
    // call.
    model->performance_dirty = true;
    model->dispatch(intent::SetPerformanceArmed{!model->performance_armed});
  }
  std::vector<double> times() {
    std::vector<double> out;
    for (const auto& e : events()) out.push_back(e.time);
    return out;
  }
};

TEST_F(TimelineTest, TheTimelineFollowsTheDocument) {
  const session::Id a = pad("A", "builtin:Clean Slate", {{"intensity", 0.25}});
  const session::Id b = pad("B", "builtin:Clean Slate", {{"intensity", 0.75}});
  const session::Id gone = pad("Gone");
  rebuild();
  EXPECT_FALSE(model->look_timeline) << "no document";
  // Called for its side effect: it creates the document, which moves the test from "no document"
  // to "a document with no events".
  model->document_mut();
  rebuild();
  EXPECT_FALSE(model->look_timeline) << "nothing on it";

  // The events are out of order on purpose. Sorted by time, with the one for the deleted look left
  // out, they are a at 1, b at 2, a at 2 and b at 4.
  events() = {event(b, 2, "syncKick"), event(a, 1), event(gone, 3), event(a, 2, "glide", 1), event(b, 4, "cut")};
  // This removes the right look because "Gone" was the last pad made.
  model->state.session.cues->pop_back();  // the look of the event at 3 s is deleted
  rebuild();
  const auto timeline = model->look_timeline;
  ASSERT_TRUE(timeline);
  // Without an initial look it starts from the base values, triggers unfired.
  EXPECT_EQ(timeline->base_values[index(ParamId::syncKickAt)], -1);
  ASSERT_EQ(timeline->events.size(), 4u);
  const std::size_t intensity = index(ParamId::intensity);
  EXPECT_EQ(timeline->events[0].to_values[intensity], 0.25);
  // Equal times keep document order; the anchor carries forward.
  EXPECT_EQ(timeline->events[1].to_values[intensity], 0.75);
  EXPECT_EQ(timeline->events[1].transition, render::Transition::SyncKick);
  EXPECT_EQ(timeline->events[2].transition, render::Transition::Glide);
  EXPECT_EQ(timeline->events[2].from_values[intensity], 0.75);
  // The sync kick at 2 s stays the anchor for the later events as well, although the glide and the
  // cut do not fire one themselves. The event at 1 s comes before it and has none.
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(timeline->events[i].trigger, std::optional(2.0));
  EXPECT_FALSE(timeline->events[0].trigger);
  EXPECT_EQ(timeline->trigger_param, index(ParamId::syncKickAt));
}

TEST_F(TimelineTest, TheProgramFollowsTheTimelineAtThePlayhead) {
  const session::Id a = pad("A", "builtin:Clean Slate", {{"intensity", 0.25}});
  const session::Id b = pad("B", "builtin:Clean Slate", {{"intensity", 0.75}});
  arrange();
  events() = {event(a, 1), event(b, 3)};
  rebuild();
  model->dispatch(intent::Perform{perform_controller::intent::SeekPerform{3.5}});
  ASSERT_TRUE(model->look_timeline);
  EXPECT_EQ(host->seeks.back(), 3.5);
  EXPECT_EQ(value("intensity"), 0.75);
  EXPECT_EQ(model->state.session.selected_cue_id, b);
  // The time is set on the model alone, without a seek, so the change of picture and selection can
  // come only from the call that follows.
  model->transport->time = 1.5;
  model->apply_timeline_picture();
  EXPECT_EQ(value("intensity"), 0.25);
  EXPECT_EQ(model->state.session.selected_cue_id, a);
}

TEST_F(TimelineTest, AddingEvents) {
  const session::Id a = pad("A");
  const session::Id b = pad("B");
  arrange();
  perform().transition = Transition::Glide;
  perform().bpm = 120;
  model->add_event(a, 2);
  ASSERT_EQ(events().size(), 1u);
  // At 120 beats a minute a beat lasts 60 / 120 = 0.5 s, which is the glide's length here. The
  // glitch further down gets a quarter of that, 0.125 s.
  EXPECT_EQ(events()[0].duration, 0.5);
  EXPECT_TRUE(model->document_mut().initial);
  EXPECT_EQ(perform().selected_events, std::set{events()[0].id});
  EXPECT_EQ(perform().focused_look, a);
  perform().transition = Transition::Glitch;
  model->add_event(b, 2 + 1e-7);  // lands on the same frame: replaces
  ASSERT_EQ(events().size(), 1u);
  EXPECT_EQ(events()[0].cue_id, b);
  EXPECT_EQ(events()[0].duration, 0.125);

  model->add_event(session::Id::fresh(), 3);  // no such look
  model->add_event(a, NAN);
  EXPECT_EQ(events().size(), 1u);
  // Fills the list to one below the limit with copies of a single event. Their equal ids and times
  // do not matter, as just the count is tested: the add at 5 s reaches 20,000 and the one at 6 s
  // is refused.
  events().resize(19'999, events()[0]);
  model->add_event(a, 5);
  EXPECT_EQ(events().size(), 20'000u);
  model->add_event(a, 6);
  EXPECT_EQ(events().size(), 20'000u);
}

TEST_F(TimelineTest, SnappingToBeatsHitsAndFrames) {
  arrange();
  perform().bpm = 120;
  perform().file_hits = {3.3, 1.2, 1.4};
  struct Case {
    std::uint8_t snap;
    double asked, snapped;
  };
  // Snap 0 rounds to frames and holds the result inside the movie: 1.01 s is frame 30.3, so 30, or
  // 1.0 s. Snap 1 rounds to beats of 0.5 s: 1.3 s is beat 2.6, so 3, or 1.5 s. Snap 2 takes the
  // nearest hit, with the hits given unsorted: 2.9 is 0.4 from 3.3 but 1.5 from 1.4.
  for (const Case& c : {Case{0, 1.01, 1.0}, Case{0, -4, 0}, Case{0, 99, 10}, Case{1, 1.3, 1.5}, Case{1, 1.2, 1.0},
                        Case{2, 1.25, 1.2}, Case{2, 2.9, 3.3}}) {
    SCOPED_TRACE(c.asked);
    perform().snap = c.snap;
    EXPECT_NEAR(model->snap_time(c.asked), c.snapped, 1e-12);
  }
}

TEST_F(TimelineTest, SplittingCarriesTheGlidesOrigin) {
  const session::Id a = pad("A", "builtin:Clean Slate", {{"intensity", 0.2}});
  const session::Id b = pad("B", "builtin:Clean Slate", {{"intensity", 0.8}});
  arrange();
  events() = {event(a, 1), event(b, 2, "glide", 2)};
  // Rebuilds before it samples, so the same question can be asked before and after a split and the
  // answers compared.
  const auto intensity_at = [&](double t) {
    rebuild();
    Bank v{};
    MacroAmounts m{};
    model->look_timeline->state_into(v, m, t);
    return v[index(ParamId::intensity)];
  };
  const double halfway = intensity_at(3.5);
  model->split_event(3);
  ASSERT_EQ(events().size(), 3u);
  // This refers into the event list, so it must not be used after the next split, which inserts an
  // event and may move the others.
  const auto& piece = events()[2];
  EXPECT_EQ(piece.time, 3);
  EXPECT_EQ(piece.transition, "glide");
  ASSERT_TRUE(piece.continuation);
  // The glide runs from 2 to 4 s, so a cut at 3 s leaves 1 s already played. The piece needs that
  // and the values the glide started from; without them it would start a new glide at 3 s.
  EXPECT_EQ(piece.continuation->elapsed, 1);
  ASSERT_TRUE(piece.continuation->from);
  EXPECT_EQ(piece.continuation->from->name, "Transition source");
  EXPECT_EQ(piece.continuation->from->parameters.at("intensity"), 0.2);
  EXPECT_NEAR(intensity_at(3.5), halfway, 1e-9) << "the split changes nothing on screen";

  model->split_event(0.5);  // before the first event: a cut to the initial look
  ASSERT_EQ(events().size(), 4u);
  EXPECT_EQ(events()[0].transition, "cut");
  EXPECT_TRUE(events()[0].snapshot);
  model->split_event(0.5);  // an event is already there
  EXPECT_EQ(events().size(), 4u);
}

TEST_F(TimelineTest, PastingShiftsByWholeFramesAndRefusesWhatCannotBeSaved) {
  const session::Id a = pad("A");
  arrange(10);
  events() = {event(a, 1)};
  const double frame = 1.0 / 30;
  // Pasted at 0.5 s the pair would land on 0.5 and 1 s, and 1 s is taken. Both move on by one
  // frame, which keeps the half second between them.
  model->paste_events({event(a, 5), event(a, 5.5)}, 0.5);  // the second would land on 1 s
  EXPECT_EQ(events().size(), 3u);
  EXPECT_NEAR(times()[0], 0.5 + frame, 1e-9);
  EXPECT_NEAR(times()[2], 1 + frame, 1e-9);
  EXPECT_EQ(perform().selected_events.size(), 2u);

  struct Case {
    const char* name;
    std::vector<session::LookEvent> events;
    double at;
  };
  auto long_event = event(a, 0, "cut", 61);
  auto glide_without_origin = event(a, 0, "glide", 1);
  glide_without_origin.continuation = session::LookContinuation{0.2, std::nullopt};
  // In the cases with two events the first could be pasted by itself, but the count stays at 3: a
  // paste is taken whole or not at all. "Past the end" puts its second event at 8.5 + 2 = 10.5 s
  // of 10, and "same frame" has 0.01 s, a third of a frame, between its events.
  for (const Case& c : {Case{"past the end", {event(a, 0), event(a, 2)}, 8.5},
                        Case{"too long", {event(a, 0), long_event}, 3}, Case{"glide", {glide_without_origin}, 3},
                        Case{"unknown look", {event(session::Id::fresh(), 0)}, 3},
                        Case{"same frame", {event(a, 0), event(a, 0.01)}, 3}}) {
    SCOPED_TRACE(c.name);
    model->paste_events(c.events, c.at);
    EXPECT_EQ(events().size(), 3u);
  }
}

TEST_F(TimelineTest, GeneratingOnHitsCyclesThroughTheLooks) {
  const session::Id a = pad("A");
  const session::Id b = pad("B");
  const session::Id c = pad("C");
  for (const auto& id : {a, b, c}) cue(id).cycles = true;
  arrange();
  // Unsorted, with a duplicate and one beyond the end.
  perform().file_hits = {2, 1, 2, 3, 4, 5 + 1e-9, 12, 5};
  // Sorting, dropping 12 s and merging the repeated 2 and the near-equal 5s leaves five hits.
  // Three looks are dealt out over them in turn, so the fourth hit starts again with the first
  // look.
  model->generate_hits();
  std::vector<session::Id> looks;
  for (const auto& e : events()) looks.push_back(e.cue_id);
  EXPECT_EQ(looks, (std::vector{a, b, c, a, b}));
  EXPECT_EQ(times(), (std::vector<double>{1, 2, 3, 4, 5}));
  EXPECT_EQ(model->document_mut().initial->name, "Timeline start");
  EXPECT_TRUE(model->state.session.validate(model->catalog));
}

TEST_F(TimelineTest, ACommittedDragIsStoredOnlyWhenCurrentAndValid) {
  const session::Id a = pad("A");
  arrange();
  events() = {event(a, 1), event(a, 2)};
  perform_controller::EditPreview drag;
  drag.events_before = events();
  drag.events_after = events();
  drag.events_after[1].time = 3;
  drag.selection_after = {drag.events_after[1].id};

  // The edit records the events it started from. If they no longer match the document, something
  // else changed it during the drag, and storing the result would overwrite that change.
  auto stale = drag;
  stale.events_before[0].time = 0.5;
  model->commit_timeline_edit(stale);
  EXPECT_EQ(times(), (std::vector<double>{1, 2}));

  auto broken = drag;
  broken.events_after[1].time = 1;  // two events at one time
  model->commit_timeline_edit(broken);
  EXPECT_EQ(times(), (std::vector<double>{1, 2}));

  // Counted after both refusals, so the one extra undo step belongs to the accepted drag.
  const auto steps = undo_steps();
  model->commit_timeline_edit(drag);
  EXPECT_EQ(times(), (std::vector<double>{1, 3}));
  EXPECT_EQ(undo_steps(), steps + 1);
  EXPECT_EQ(perform().selected_events, drag.selection_after);
}

TEST_F(TimelineTest, EditingRecordedMoves) {
  arrange();
  auto moves = std::make_shared<render::Performance>();
  render::Lane lane = session::glitch_lane();
  lane.passes.push_back({{{2, 1}, {3, 0}}, render::RecordId::fresh(), false});
  moves->lanes.push_back(lane);
  moves->hits.push_back({render::RecordId::fresh(), 4, 0});
  model->performance = moves;
  // The ids are taken once and used throughout, so an edited pass or hit must keep its id for the
  // later calls to find it.
  const auto pass = lane.passes[0].id.value;
  const auto hit = moves->hits[0].id.value;

  namespace me = timeline::moves_edit;
  // The move stops at the start of the timeline and keeps the shape: points at 2 and 3 s become 0
  // and 1 s, still one second apart.
  model->edit_recorded_moves(me::MovePass{"glitch", pass, -5});
  EXPECT_EQ(model->performance->lanes[0].passes[0].points[0].time, 0);
  EXPECT_EQ(model->performance->lanes[0].passes[0].points[1].time, 1);
  EXPECT_EQ(moves->lanes[0].passes[0].points[0].time, 2) << "the renderer's copy is untouched";
  // The number is a target time and not an offset: an offset of -1 from 4 s would give 3, while
  // the target is raised to 0.
  model->edit_recorded_moves(me::MoveHit{hit, -1});
  EXPECT_EQ(model->performance->hits[0].time, 0);
  model->edit_recorded_moves(me::RemovePass{"glitch", pass});
  EXPECT_TRUE(model->performance->lanes.empty()) << "a lane without passes goes";
  model->edit_recorded_moves(me::RemoveHit{hit});
  EXPECT_TRUE(model->performance->hits.empty());
}

TEST_F(TimelineTest, SeekingTheSong) {
  model->state.session.audio_source = "file";
  model->state.song = folder / "song.wav";
  perform().song_duration = 30;
  perform().playhead = 10;
  struct Case {
    double asked, landed;
  };
  // A seek has to reach three places with the same clamped time: the host, the performance's
  // playhead and the session's saved one.
  for (const Case& c : {Case{-3, 0}, Case{99, 30}, Case{12, 12}}) {
    host->seeks.clear();
    model->seek_perform(c.asked);
    EXPECT_EQ(host->seeks, std::vector<double>{c.landed});
    EXPECT_EQ(perform().playhead, c.landed);
    EXPECT_EQ(model->state.session.playhead, c.landed);
  }
  host->seeks.clear();
  model->seek_perform(NAN);
  EXPECT_TRUE(host->seeks.empty());

  // A recorded pass survives a nudge back and ends on a real jump.
  model->recording_pass = 1;
  model->last_pass = 1;
  perform().playhead = 10;
  model->seek_perform(9.8);
  EXPECT_TRUE(model->recording_pass);
  // The playhead goes back to 10 because the last seek left it at 9.8. From 10 the jump is 0.3 s
  // and ends the pass; from 9.8 it would be 0.1 s, less than the 0.2 s that just survived.
  perform().playhead = 10;
  model->seek_perform(9.7);
  EXPECT_FALSE(model->recording_pass);
}

TEST_F(TimelineTest, ScrubbingResumesWhatPlayed) {
  load_movie(10, 30, true, 4);
  model->begin_scrub();
  EXPECT_FALSE(model->transport->playing);
  model->begin_scrub();  // keeps the first origin
  model->transport->time = 7;
  // Ending with true goes back to where the scrub began, 4 s, and not to the 7 s it reached. The
  // second begin must therefore not replace the origin.
  model->end_scrub(true);
  EXPECT_EQ(host->seeks.back(), 4);
  EXPECT_TRUE(model->awaiting_transport) << "playback resumes when the seek lands";
  EXPECT_FALSE(perform().scrub);
}

TEST_F(TimelineTest, TheViewport) {
  timeline::Viewport v;
  v.configure(600, 10, 30);
  // At zoom 12 the view shows 10 / 12 s, which is 25 frames, each 24 units of the 600 wide.
  EXPECT_EQ(v.max_zoom(), 12);
  // Zoom 4 shows 2.5 s, so the range from 2 to 4 s sits in the middle with 0.25 s on either side.
  // Revealing 9 s then moves the start to 7.5, the furthest it can go with 2.5 s in view.
  v.focus(2, 4);
  EXPECT_DOUBLE_EQ(v.zoom, 4);
  EXPECT_DOUBLE_EQ(v.start, 1.75);
  v.reveal(9);
  EXPECT_DOUBLE_EQ(v.start, 7.5);
  v.reveal(8);  // in view: nothing moves
  EXPECT_DOUBLE_EQ(v.start, 7.5);

  timeline::Viewport z;
  z.configure(600, 10, 30);
  z.zoom_by(false, 2, 5, 0);
  EXPECT_DOUBLE_EQ(z.zoom, 2);
  EXPECT_DOUBLE_EQ(z.start, 2.5);
  z.zoom_by(true, 100, 5, 0.5);
  EXPECT_DOUBLE_EQ(z.zoom, 12);
  z.configure(600, 10, 60);  // the same length keeps the view
  EXPECT_DOUBLE_EQ(z.zoom, 12);
  // A new length resets the view to zoom 1 at the start, and a width or frame rate that is not a
  // number becomes 1.
  z.configure(NAN, 20, NAN);
  EXPECT_EQ(z.width, 1);
  EXPECT_EQ(z.fps, 1);
  EXPECT_EQ(z.zoom, 1);
  EXPECT_EQ(z.start, 0);
}

TEST(Sequence, ReorderingWhileDragging) {
  const session::Id a = session::Id::fresh(), b = session::Id::fresh(), c = session::Id::fresh();
  struct Case {
    session::Id moving;
    std::size_t target;
    std::vector<session::Id> order;
  };
  // The target is a gap in the list before the move: moving a to 2 puts it in front of c, and 3 is
  // the end. A larger target also means the end, and an unknown id leaves the order as it was.
  for (const Case& k : {Case{a, 2, {b, a, c}}, Case{a, 3, {b, c, a}}, Case{c, 0, {c, a, b}}, Case{c, 9, {a, b, c}},
                        Case{session::Id::fresh(), 1, {a, b, c}}}) {
    EXPECT_EQ(timeline::reorder_sequence({a, b, c}, k.moving, k.target), k.order);
  }
  EXPECT_TRUE(timeline::reorder_sequence({}, a, 0).empty());
}

TEST_F(TimelineTest, AudioEvents) {
  model->state.session.audio_source = "file";
  model->state.song = folder / "song.wav";
  ov_host::AudioState heard;
  heard.source = ov_host::AudioSource::File;
  heard.song.path = folder / "song.wav";
  heard.song.duration = 0;
  host->audio = heard;
  model->state.session.song_in = 2;
  model->state.session.song_out = 20;
  perform().pending_song_seek = perform_controller::PendingSongSeek{folder / "song.wav", 50};

  model->perform_audio_event({heard, {}});
  EXPECT_TRUE(perform().pending_song_seek) << "waits for the song";
  host->audio.song.ready = true;
  host->audio.song.duration = 30;
  host->seeks.clear();
  // The song is ready now, so the stored seek to 50 s is carried out. It lands on 20, the song's
  // out point, and not on its length of 30.
  model->perform_audio_event({host->audio, {}});
  EXPECT_FALSE(perform().pending_song_seek);
  EXPECT_EQ(host->seeks, std::vector<double>{20});
  EXPECT_EQ(host->song_playing.back(), false);
  EXPECT_EQ(model->state.session.playhead, 20);

  // An event for a movie that is gone is dropped before the host is asked.
  model->state.session.audio_source = "movie";
  model->state.song.reset();
  ov_host::AudioState old_movie;
  old_movie.media_generation = model->media.generation + 1;
  // If the host were asked, this failure would show up as a problem. That it stays empty shows
  // that the generation was compared first.
  host->failures["audio_state"] = {ov_host::HostErrorKind::Unavailable, "asked"};
  model->status.problem.reset();
  model->perform_audio_event({old_movie, {}});
  EXPECT_FALSE(model->status.problem);
}

}  // namespace
}  // namespace ov_model::testing
