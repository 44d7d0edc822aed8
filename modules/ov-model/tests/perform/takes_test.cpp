// Takes recorded against the movie, the song or the clock: starting,
// snapshots, limits, routing, review and the replay of what was recorded.
#include <cmath>

#include "ov_model/session/recorded_moves.h"
#include "perform_fixture.h"

namespace ov_model::testing {
namespace {

namespace render = ov_host::render;

// Runs takes against a fake movie, song or clock: a test moves the time by hand, sends edits
// through the same dispatch the controls use, and then reads the recorded lanes, hits and look
// events. While a take runs, its moves collect in the perform state and its look events in the
// document; stopping either promotes them to the model's performance or leaves a take waiting for
// review. Tests with several cases call make() to start each from a new model.
class TakeTest : public PerformTest {
 protected:
  // Also gives the model a media path, which loading the movie through the fixture is followed by
  // here. The frame rate is 30, and the end-of-movie check depends on it.
  void movie(double duration = 10, bool playing = false) {
    load_movie(duration, 30, playing);
    model->media_path = (folder / "clip.mov").string();
  }
  // Sets the state of a loaded and analyzed song by hand, with no audio file read. Tests take
  // single parts of it away again to reach the refusals.
  void song(double duration = 30) {
    model->state.session.audio_source = "file";
    model->state.song = folder / "song.wav";
    perform().song_ready = true;
    perform().song_duration = duration;
  }
  // Goes through dispatch instead of writing the value, because recording has to see the edit.
  void edit(ParamId id, double value) { model->dispatch(intent::EditParameter{value, id}); }
  // Dereferences the optional document, so it must exist by the time this is called.
  const session::PerformDocument& document() { return *model->state.session.perform_document; }
  // Finds a parameter by its kind, so the test does not depend on a particular toggle being in the
  // schema. If none has that kind, a default id comes back.
  static ParamId first_of(ParamKind kind) {
    for (std::size_t i = 0; i < kParameterCount; ++i)
      if (shared_core()->descriptor(param_at(i)).kind == kind) return param_at(i);
    return ParamId{};
  }
};

TEST_F(TakeTest, ARecordedTakeReplaysTheSameValuesAtTheSameTimes) {
  movie();
  // Starting the take also starts the movie, which was loaded paused.
  model->start_take(false);
  ASSERT_TRUE(perform().recording);
  EXPECT_TRUE(model->transport->playing);

  struct Move {
    double time;
    ParamId id;
    double value;
  };
  const ParamId toggle = first_of(ParamKind::Toggle);
  // A toggle is 0 or 1, so 1 minus the base value is a real change. A later move sets it back, so
  // both directions are recorded.
  const double flipped = 1 - model->base_values[index(toggle)];
  const std::vector<Move> moves = {
      {0.5, ParamId::intensity, 0.2}, {1.0, ParamId::intensity, 0.7}, {1.5, toggle, flipped},
      {2.25, ParamId::intensity, 0.4}, {3.0, toggle, 1 - flipped},
  };
  for (const Move& m : moves) {
    // The time is set before the edit, as each move is stamped with the playhead's position at
    // that moment.
    model->transport->time = m.time;
    edit(m.id, m.value);
  }
  model->transport->time = 3.5;
  model->dispatch(intent::General{intent::general::Fire{ParamId::degaussAt}});
  model->transport->time = 4;
  model->stop_take();
  EXPECT_FALSE(perform().recording);
  EXPECT_FALSE(document().take) << "a reviewable take is promoted";

  const std::vector<std::uint32_t> triggers = {static_cast<std::uint32_t>(ParamId::degaussAt.value())};
  // Takes the performance as an argument, so the same checks serve for the recorded one and for
  // the one read back from saved data.
  const auto check = [&](const render::Performance& replay) {
    for (const Move& m : moves) {
      SCOPED_TRACE(m.time);
      Bank out{};
      replay.values_into(false, model->base_values, MacroAmounts{}, 2, triggers, *shared_core(), out, m.time, m.time);
      EXPECT_EQ(out[index(m.id)], m.value);
    }
    Bank out{};
    // A trigger's value is the time it last fired. Read at 3.75, the hit made at 3.5 therefore
    // gives 3.5 and not an on or off state.
    replay.values_into(false, model->base_values, MacroAmounts{}, 2, triggers, *shared_core(), out, 3.75, 3.75);
    EXPECT_EQ(out[index(ParamId::degaussAt)], 3.5);
  };
  check(*model->performance);

  // And again through the saved session.
  session::Session saved = model->state.session;
  // Lanes and hits are converted to their session form, encoded, decoded and restored. The values
  // must still be equal exactly, with no tolerance for rounding.
  saved.lanes = session::recorded_lanes(model->performance->lanes, *shared_core(), true, 4);
  saved.hits = session::recorded_hits(model->performance->hits);
  auto bytes = saved.data(model->catalog);
  ASSERT_TRUE(bytes) << bytes.error().message();
  auto reread = session::Session::decode(*bytes, model->catalog);
  ASSERT_TRUE(reread) << reread.error().message();
  check(session::restored_performance(reread->lanes, reread->hits, *shared_core()));
}

TEST_F(TakeTest, WhyATakeCannotStart) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::string reason;
  };
  // Each setup starts from a state that could record and spoils one thing. For the last frame, a
  // 10 second movie at 30 frames per second has its final frame from 10 - 1/30, about 9.967, so
  // 9.97 is already inside it.
  const std::vector<Case> cases = {
      {"export", [this] { model->services.export_running = true; },
       "Finish editing, rendering or recording before starting a performance"},
      {"no song", [this] { song(), model->state.song.reset(); },
       "Load a song before recording with File audio"},
      {"song loading", [this] { song(), perform().song_ready = false; },
       "Wait for the song to finish loading and analyzing before recording"},
      {"movie loading", [this] { movie(), model->transport.reset(); },
       "Wait for the movie to finish loading"},
      {"seeking", [this] { movie(), model->transport->seeking = true; },
       "Wait for the playhead to settle before recording"},
      {"last frame", [this] { movie(), model->transport->time = 9.97; },
       "Move the playhead before the movie's last frame to record a performance"},
      {"outside loop", [this] {
         // The playhead stands outside the range from 2 to 4, which is enough to refuse the take
         // even though the movie itself is ready.
         movie();
         model->document_mut().loop_range = session::LoopRange{true, 2, 4};
       }, "Move the playhead inside the loop range before recording"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilds the model, so one case's trouble does not reach the next. The setups look up the
    // model when they run, so they act on the new one.
    make();
    c.setup();
    EXPECT_EQ(model->start_take_unavailable_reason(), c.reason);
    // Asking for the reason and trying to start must agree: the attempt reports the same text and
    // leaves recording off.
    model->start_take(false);
    EXPECT_FALSE(perform().recording);
    EXPECT_EQ(status(), c.reason);
  }

  make();
  movie();
  model->start_take(false);
  model->stop_take();
  // The take just stopped was promoted and is no longer waiting, so an empty one is put there by
  // hand.
  model->document_mut().take.emplace();
  model->start_take(false);
  EXPECT_EQ(status(), "Review or discard the previous set before recording another performance");
  EXPECT_FALSE(perform().recording);
  // With true the start goes ahead although a take is waiting; with false, as above, it is
  // refused.
  model->start_take(true);
  EXPECT_TRUE(perform().recording);
}

TEST_F(TakeTest, SnapshotsAreSharedAndCapped) {
  model->start_take(false);  // against the clock
  ASSERT_TRUE(perform().recording);
  const session::Id a = pad("A");
  const auto snapshot = [&](int n) {
    // The number goes into the name, so equal numbers make equal looks and a new number makes a
    // distinct one.
    session::Cue look = model->current_cue("Look " + std::to_string(n));
    model->record_take_snapshot(look, a, perform_controller::Transition::Glide, 0.5);
  };
  snapshot(0);
  snapshot(0);  // the same instant: replaces the first event
  clock->advance(0.5);
  snapshot(0);
  const auto& take = *document().take;
  // Three calls leave two events, as the second call fell on the same instant as the first. Both
  // events show the same look, so they share one stored snapshot.
  ASSERT_EQ(take.events.size(), 2u);
  EXPECT_EQ(take.snapshots->size(), 1u);
  EXPECT_EQ(take.events[1].time, 0.5);
  EXPECT_EQ(take.events[1].transition, "glide");

  // Numbers 1 to 255 join the one already stored and make 256, which is still allowed. The next
  // distinct look would be the 257th and ends the take.
  for (int n = 1; n < 256; ++n) {
    // The clock must move between calls, or each event would replace the one before it.
    clock->advance(0.01);
    snapshot(n);
  }
  EXPECT_TRUE(perform().recording);
  clock->advance(0.01);
  snapshot(256);
  EXPECT_FALSE(perform().recording);
  EXPECT_EQ(status(), "Recording stopped at 256 distinct look snapshots");
  EXPECT_TRUE(model->state.session.validate(model->catalog));
}

// Fills the running take up to a limit directly, then makes one ordinary change through dispatch.
// The take must stop by itself with a text that names the limit.
TEST_F(TakeTest, RecordingStopsBeforeTheSetBecomesUnsaveable) {
  struct Case {
    const char* name;
    std::function<void()> fill;
    std::function<void()> act;
    std::string text;
  };
  const auto fire = [this] { model->dispatch(intent::General{intent::general::Fire{ParamId::degaussAt}}); };
  const auto move = [this] { edit(ParamId::intensity, 0.123); };
  // Fills the hits to the limit exactly, so one more trigger is too many.
  const auto many_hits = [](render::Performance& p) {
    p.hits.assign(session::kMaxHits, {render::RecordId::fresh(), 0.1, static_cast<std::uint32_t>(ParamId::degaussAt.value())});
  };
  // Leaves room for a single point below the limit, and the edit that follows is already enough to
  // end the take.
  const auto many_points = [](render::Performance& p) {
    render::Lane lane = session::glitch_lane();
    lane.passes.push_back({std::vector<render::Point>(session::kMaxPoints - 1, {0.1, 0}), render::RecordId::fresh(), false});
    p.lanes.push_back(std::move(lane));
  };
  const std::vector<Case> cases = {
      {"take hits", [&] { many_hits(perform().take_moves); }, fire,
       "Recording stopped at 100000 recorded hits"},
      {"take points", [&] { many_points(perform().take_moves); }, move,
       "Recording stopped at 200000 recorded points"},
      {"take controls", [&] {
         for (std::size_t i = 0; i < session::kMaxLanes; ++i) {
           render::Lane lane = session::glitch_lane();
           // Each lane needs its own key to count as a separate control. With all 1024 taken, the
           // edited parameter has no lane and cannot get one.
           lane.key = "k" + std::to_string(i);
           perform().take_moves.lanes.push_back(lane);
         }
       }, move, "Recording stopped at 1024 recorded controls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make();
    movie();
    model->start_take(false);
    // Filled after the start, since the moves being filled belong to the take that is running.
    c.fill();
    c.act();
    EXPECT_FALSE(perform().recording);
    EXPECT_EQ(status(), c.text);
  }

  // Armed recording of the moves is disarmed the same way.
  make();
  movie(10, true);
  model->dispatch(intent::SetPerformanceArmed{true});
  auto full = std::make_shared<render::Performance>();
  many_hits(*full);
  // Swapped in after arming, so the next trigger meets a performance that is already full. The
  // size checked below shows that the extra hit was not stored.
  model->performance = full;
  fire();
  EXPECT_FALSE(model->performance_armed);
  EXPECT_EQ(model->performance->hits.size(), session::kMaxHits);
  EXPECT_EQ(status(), "Recording stopped at 100000 recorded hits");
}

TEST_F(TakeTest, RoutingAndReview) {
  // A take on live video keeps its controls but cannot be reviewed.
  perform().live = true;
  movie();
  model->start_take(false);
  model->stop_take();
  ASSERT_TRUE(document().take);
  // The take stays in the document, but using it only explains why it cannot be reviewed.
  model->use_take();
  EXPECT_EQ(status(), "This set contains controls only. Incoming live footage was not recorded.");

  // Moving the song while recording ends the take and keeps it.
  make();
  song();
  model->start_take(false);
  ASSERT_TRUE(perform().recording);
  EXPECT_EQ(host->song_playing, std::vector<bool>{true});
  // Changing the offset alone stops nothing; the next tick compares the route with the one the
  // take started on and ends it.
  model->state.session.song_offset = 2;
  model->tick_perform();
  EXPECT_FALSE(perform().recording);
  EXPECT_EQ(status(), "Recording stopped because the picture or audio route changed. The set was kept.");
  ASSERT_TRUE(document().take);
  EXPECT_EQ(model->take_review_unavailable_reason(),
            "Restore the movie, song and audio placement used for this set before reviewing it.");
  // With the old offset back, the placement matches the take again, so it can be used: it leaves
  // the document and becomes the recorded set.
  model->state.session.song_offset = 0;
  model->use_take();
  EXPECT_FALSE(document().take);
  EXPECT_TRUE(model->has_recorded_set());
}

// A pad clicked during a take changes the look on screen, and the take keeps
// that change: over a live input it is reviewed as one look change, not 0.
TEST_F(TakeTest, APadClickedDuringATakeIsALookChangeOfIt) {
  const session::Id verse = pad("Verse", "builtin:VHS Tape");
  perform().live = true;
  model->sources.live.live = true;
  model->start_take(false);
  ASSERT_TRUE(perform().recording);
  // The event is stamped from the start of the take, so a click 1.5 seconds in is stored at 1.5
  // whatever the clock read before.
  clock->time += 1.5;
  model->dispatch(intent::Perform{perform_controller::IntentVariant{perform_controller::intent::ShowSessionLook{verse}}});
  clock->time += 1;
  model->stop_take();
  ASSERT_TRUE(document().take);
  // Only the click counts as a look change. The look already showing when the take started adds no
  // event of its own.
  ASSERT_EQ(document().take->events.size(), 1u);
  EXPECT_EQ(document().take->events[0].cue_id, verse);
  EXPECT_DOUBLE_EQ(document().take->events[0].time, 1.5);
}

// An armed edit shows at once but belongs to the recorded pass, so disarming must return the
// control to its earlier value while the pass keeps the move.
TEST_F(TakeTest, DisarmingMidPassGivesTheBaseValuesBack) {
  movie(10, true);
  const double before = value("intensity");
  model->dispatch(intent::SetPerformanceArmed{true});
  model->transport->time = 1;
  edit(ParamId::intensity, before + 0.25);
  EXPECT_EQ(value("intensity"), before + 0.25);
  ASSERT_TRUE(model->recording_pass);
  // Puts the last evaluated time ahead of the edit at 1. The pass is closed at this time, so its
  // final point lies at 2 and repeats the held value.
  eval->last_evaluated_time = 2;
  model->dispatch(intent::SetPerformanceArmed{false});
  EXPECT_EQ(value("intensity"), before);
  EXPECT_FALSE(model->recording_pass);
  ASSERT_EQ(model->performance->lanes.size(), 1u);
  const auto& pass = model->performance->lanes[0].passes.at(0);
  // A pass left open would still count as being recorded, so disarming has to close it as well as
  // clear the model's own mark.
  EXPECT_FALSE(pass.open);
  EXPECT_EQ(pass.points.back().time, 2);
  EXPECT_EQ(pass.points.back().value, before + 0.25);
}

}  // namespace
}  // namespace ov_model::testing
