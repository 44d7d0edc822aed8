// The performance tick and the sequence: the automatic advance on the beat
// grid, the order of steps, a stopped clock and loop wraps.
#include "perform_fixture.h"

namespace ov_model::testing {
namespace {

using perform_controller::AdvanceDriver;
using perform_controller::SequenceOrder;

// Builds steps in the document, puts one on the program by firing it and reads the position back
// as an index, so the tests compare indices instead of ids.
class TickTest : public PerformTest {
 protected:
  // A sequence of `count` steps, the first on the program.
  std::vector<session::Id> sequence(int count) {
    std::vector<session::Id> steps;
    for (int i = 0; i < count; ++i) steps.push_back(step(pad("Step " + std::to_string(i))));
    fire_step(0);
    return steps;
  }
  void fire_step(std::size_t i) {
    const session::PerformStep s = model->document_mut().steps[i];
    model->fire_pad(s.cue_id, s);
  }
  // Finds the program's step by id. The step count stands for "none", so a missing step cannot be
  // mistaken for a valid index. A document must exist before the call.
  std::size_t current() const {
    const auto& steps = model->state.session.perform_document->steps;
    for (std::size_t i = 0; i < steps.size(); ++i)
      if (steps[i].id == model->perform.current_step) return i;
    return steps.size();
  }
};

TEST_F(TickTest, TheSequenceAdvancesOnTheBeatGridAndSkipsMissedIntervals) {
  perform().driver = AdvanceDriver::Beats;
  perform().advance_beats = 4;
  at_beat(10.3);
  sequence(8);
  tick_at(10.3);
  EXPECT_EQ(perform().next_advance, 12);
  tick_at(11.99);
  EXPECT_EQ(current(), 0u);
  tick_at(12.01);
  EXPECT_EQ(current(), 1u);
  tick_at(12.02);
  EXPECT_EQ(perform().next_advance, 16);
  tick_at(25);  // stalled: one step, not three
  EXPECT_EQ(current(), 2u);
  tick_at(25.01);
  EXPECT_EQ(perform().next_advance, 28);

  // With the line cleared, the next tick works it out again. 11.9999995 is close enough to 12 to
  // count as past it, so the result is 16; a result of 12 would advance again almost at once.
  perform().next_advance.reset();
  tick_at(11.9999995);  // a line this close counts as passed
  EXPECT_EQ(perform().next_advance, 16);

  perform().driver = AdvanceDriver::Hand;
  tick_at(30);
  EXPECT_FALSE(perform().next_advance.has_value());
  EXPECT_EQ(current(), 2u);
}

TEST_F(TickTest, OrdersPickTheNextStep) {
  struct Case {
    SequenceOrder order;
    int count;
    std::size_t from;
    std::vector<std::size_t> visits;
  };
  // Ping-pong turns at both ends without playing an end step twice: 0, 1, 2, 1, 0, 1. Random is
  // predictable here because with two steps there is just one other to pick.
  const Case cases[] = {
      {SequenceOrder::Forward, 3, 1, {2, 0, 1}},
      {SequenceOrder::PingPong, 3, 0, {1, 2, 1, 0, 1}},
      {SequenceOrder::Random, 2, 0, {1, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.order));
    // One model serves all the cases, so the steps and the direction left by the previous case are
    // reset before the next sequence is built.
    model->document_mut().steps.clear();
    perform().ping_pong_direction = 1;
    perform().order = c.order;
    sequence(c.count);
    fire_step(c.from);
    for (std::size_t expected : c.visits) {
      model->next_step(+1);
      EXPECT_EQ(current(), expected);
    }
  }
}

TEST_F(TickTest, RandomOrderNeverRepeatsTheCurrentStep) {
  perform().order = SequenceOrder::Random;
  sequence(3);
  std::set<std::size_t> seen;
  for (int i = 0; i < 200; ++i) {
    const std::size_t before = current();
    model->next_step(+1);
    ASSERT_NE(current(), before);
    seen.insert(current());
  }
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(TickTest, PreviousWithoutACurrentStepGoesToTheSecondLast) {
  sequence(5);
  // With the step and the selection both cleared, nothing gives a position. Going back then counts
  // from the last step, index 4 of 5, and lands on 3.
  perform().current_step.reset();
  model->state.session.selected_cue_id.reset();
  model->next_step(-1);
  EXPECT_EQ(current(), 3u);
  model->next_step(-1);
  EXPECT_EQ(current(), 2u);
}

TEST_F(TickTest, CyclingLooksFormTheSequenceOfADocumentWithoutSteps) {
  const session::Id a = pad("A");
  pad("Not cycling");
  const session::Id c = pad("C");
  cue(a).cycles = true;
  cue(c).cycles = true;
  model->next_step(+1);
  EXPECT_EQ(model->state.session.selected_cue_id, a);
  model->next_step(+1);
  EXPECT_EQ(model->state.session.selected_cue_id, c);
  model->next_step(+1);
  EXPECT_EQ(model->state.session.selected_cue_id, a);
}

TEST_F(TickTest, AStoppedTransportStopsTheBeatAndReleasesAGlitch) {
  load_movie(60, 25, true);
  const session::Id id = pad("Glitch");
  perform().transition = perform_controller::Transition::Glitch;
  at_beat(8);
  model->fire_pad(id, std::nullopt);
  ASSERT_TRUE(perform().glitch_release.has_value());

  model->transport->playing = false;
  model->tick_perform();
  EXPECT_FALSE(perform().glitch_release.has_value());
  EXPECT_EQ(perform().beat_index, 8);
  clock->advance(10);
  model->tick_perform();
  EXPECT_EQ(perform().beat_index, 8);

  model->transport->playing = true;
  // This tick picks the clock up again before it moves on. The 10 s spent stopped, 20 beats at
  // 120, must not count, so the next half second leads to beat 9 and not 29.
  model->tick_perform();
  clock->advance(0.5);  // one beat at 120
  model->tick_perform();
  EXPECT_EQ(perform().beat_index, 9);
}

TEST_F(TickTest, ASongLoopWrapsOnceUntilThePlayheadIsBackInside) {
  model->state.session.audio_source = "file";
  perform().song_playing = true;
  perform().song_duration = 60;
  model->document_mut().loop_range = session::LoopRange{true, 10, 20};
  struct Case {
    double playhead;
    bool wraps;
  };
  // At 30 frames a second the loop re-arms inside [9.967, 19.967).
  const Case cases[] = {{19.9, false}, {20, true},   {20.02, false}, {19.97, false}, {9.96, false},
                        {9.97, false}, {12, false}, {20.5, true}};
  // The cases are one continuous run on the same model, so their order matters: 20 wraps, 20.02
  // and 19.97 do not because the loop has not re-armed, 9.97 re-arms it and 20.5 wraps again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.playhead);
    host->seeks.clear();
    perform().playhead = c.playhead;
    model->tick_perform();
    EXPECT_EQ(host->seeks, c.wraps ? std::vector<double>{10} : std::vector<double>{});
  }
  // Unlike the seeks, this count is not cleared between cases: one reset for the wrap at 20 and
  // one for 20.5.
  EXPECT_EQ(host->count("reset_feedback"), 2u);
}

TEST_F(TickTest, AMovieLoopSeeksBackAndPlaysOn) {
  load_movie(60, 25, true, 20.01);
  model->document_mut().loop_range = session::LoopRange{true, 10, 20};
  model->tick_perform();
  EXPECT_EQ(host->seeks, std::vector<double>{10});
  EXPECT_TRUE(model->awaiting_transport);
  model->tick_perform();  // the seek is still in flight
  EXPECT_EQ(host->seeks.size(), 1u);
}

}  // namespace
}  // namespace ov_model::testing
