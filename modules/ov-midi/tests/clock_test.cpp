/*
 * Drives a Clock with hand-made timing clocks and transport messages and checks the tempo, beat
 * and running state it derives from them. Times are plain seconds passed in with each event, so no
 * test waits or reads a real clock. The fixture gives each test a fresh Clock, and its helper
 * sends evenly spaced ticks and returns the time of the last one, from which the tests place what
 * follows.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ov_midi/clock.h"

namespace ov_midi::clock {
namespace {

constexpr double kTick120 = 1.0 / 48;  // timing-clock interval at 120 beats per minute

class ClockTest : public ::testing::Test {
 protected:
  // `count` timing clocks from `source`, `interval` apart, the first at `from`.
  double ticks(int count, double from, double interval = kTick120, std::int32_t source = 1) {
    double t = from;
    for (int i = 0; i < count; ++i, t += interval) clock.receive({t, 0, kTimingClock}, source);
    // The loop leaves t one interval past the last tick, so this steps back to it: 3 ticks from 10
    // at 0.5 apart end with t at 11.5 and give 11.
    return t - interval;
  }

  Clock clock;
};

TEST_F(ClockTest, SteadyClockGivesItsTempoAtTheSeventhTick) {
  // Six ticks give five intervals, one too few for a tempo; the seventh tick brings the sixth
  // interval, and with it both the tempo and the running state.
  ticks(6, 10);
  EXPECT_EQ(clock.tempo, 0);
  EXPECT_FALSE(clock.running);
  clock.receive({10 + 6 * kTick120, 0, kTimingClock}, 1);
  EXPECT_NEAR(clock.tempo, 120, 1e-9);
  EXPECT_TRUE(clock.running);
  ticks(40, 10 + 7 * kTick120);
  EXPECT_NEAR(clock.tempo, 120, 1e-9);
  EXPECT_TRUE(clock.running);
}

TEST_F(ClockTest, JitteredClockIsFollowedClosely) {
  std::mt19937 random(7);
  // A millisecond either way, as a busy USB device shows.
  std::uniform_real_distribution<double> jitter(-0.001, 0.001);
  // Each tick strays from its own ideal time, so errors do not add up, but a single interval can
  // be off by almost 2 ms in 20.8, about 10 percent. The tolerance of 1.5 beats therefore asks for
  // smoothing.
  for (int i = 0; i < 200; ++i) clock.receive({10 + i * kTick120 + jitter(random), 0, kTimingClock}, 1);
  EXPECT_NEAR(clock.tempo, 120, 1.5);
  EXPECT_TRUE(clock.running);
}

TEST_F(ClockTest, TempoChangeIsApproachedGradually) {
  const double last = ticks(60, 10);
  clock.receive({last + 1.0 / 60, 0, kTimingClock}, 1);  // 150 beats per minute from here
  ticks(60, last + 2.0 / 60, 1.0 / 60);
  // Sixty-one intervals at the new rate still leave the tempo between the two; the 200 after them
  // bring it within 0.01.
  EXPECT_GT(clock.tempo, 120);
  EXPECT_LT(clock.tempo, 150);
  ticks(200, last + 62.0 / 60, 1.0 / 60);
  EXPECT_NEAR(clock.tempo, 150, 0.01);
}

TEST_F(ClockTest, BeatCountsTicksWithoutAStart) {
  ticks(25, 10);
  EXPECT_DOUBLE_EQ(clock.beat, 1.0);  // the 25th tick anchors beat 24/24
  EXPECT_EQ(clock.ticks, 25);
  EXPECT_NEAR(clock.beat_time, 10 + 24 * kTick120, 1e-9);
}

TEST_F(ClockTest, StopFreezesTheBeatAndContinueResumesIt) {
  const double last = ticks(12, 10);
  clock.receive({last + 0.001, 0, kStop}, 1);
  EXPECT_FALSE(clock.running);
  const double beat = clock.beat;
  const std::int64_t counted = clock.ticks;
  const double later = ticks(12, last + kTick120);
  EXPECT_EQ(clock.beat, beat);
  EXPECT_EQ(clock.ticks, counted);
  EXPECT_EQ(clock.last_tick, later);
  EXPECT_GT(clock.tempo, 0);
  EXPECT_FALSE(clock.running);

  clock.receive({later + 0.001, 0, kContinue}, 1);
  clock.receive({later + kTick120, 0, kTimingClock}, 1);
  // Tick n stands at beat (n - 1) / 24, so the 13th counted tick, the first after Continue, is at
  // 12 / 24 = 0.5; the 12 heard while stopped are left out.
  EXPECT_DOUBLE_EQ(clock.beat, counted / 24.0);
  EXPECT_TRUE(clock.running);
}

TEST_F(ClockTest, StartAfterSilenceWaitsForANewTempo) {
  const double last = ticks(12, 10);
  clock.receive({last + 2, 0, kStart}, 1);
  EXPECT_FALSE(clock.running);
  EXPECT_EQ(clock.beat, 0);
  clock.receive({last + 2 + kTick120, 0, kTimingClock}, 1);  // more than a second after the last
  EXPECT_TRUE(clock.intervals.empty());
  EXPECT_EQ(clock.tempo, 0);
  EXPECT_FALSE(clock.running);
  ticks(6, last + 2 + 2 * kTick120);
  EXPECT_TRUE(clock.running);
}

TEST_F(ClockTest, StartWhileTickingRestartsTheBeat) {
  const double last = ticks(30, 10);
  clock.receive({last + 0.005, 0, kStart}, 1);
  EXPECT_TRUE(clock.running);
  EXPECT_EQ(clock.ticks, 0);
  EXPECT_EQ(clock.beat, 0);
  EXPECT_EQ(clock.beat_time, last + 0.005);
}

TEST_F(ClockTest, LongGapClearsTheTempo) {
  const double last = ticks(12, 10);
  clock.receive({last + 1.5, 0, kTimingClock}, 1);
  EXPECT_EQ(clock.tempo, 0);
  EXPECT_TRUE(clock.intervals.empty());
  EXPECT_FALSE(clock.running);
}

TEST_F(ClockTest, SlowIntervalIsNotMeasuredButMovesTheLastTick) {
  const double last = ticks(3, 10);
  clock.receive({last + 0.1, 0, kTimingClock}, 1);
  EXPECT_EQ(clock.intervals.size(), 2u);
  EXPECT_EQ(clock.last_tick, last + 0.1);
}

TEST_F(ClockTest, RepeatedTimeDoesNothing) {
  const double last = ticks(3, 10);
  const Clock before = clock;
  clock.receive({last, 0, kTimingClock}, 1);
  EXPECT_EQ(clock, before);
}

TEST_F(ClockTest, SongPositionSetsTheBeatOnly) {
  ticks(30, 10);
  clock.receive({11, 16, kSongPosition}, 1);
  // Song position counts sixteenth notes of 6 ticks: 16 * 6 = 96 ticks, and 96 / 24 = 4 beats.
  EXPECT_EQ(clock.ticks, 96);
  EXPECT_EQ(clock.beat, 4);
  EXPECT_EQ(clock.beat_time, 11);
  EXPECT_TRUE(clock.running);
}

TEST_F(ClockTest, FollowedSourceKeepsTheClockWhileItTicks) {
  ticks(12, 10, kTick120, 1);
  // These ticks end at about 10.230, within a second of source 1's last at 10.229, so none of them
  // counts.
  ticks(12, 10.001, kTick120, 2);
  EXPECT_EQ(clock.source, 1);
  EXPECT_EQ(clock.intervals.size(), 11u);
  // Silent for more than a second: the other source takes over.
  clock.receive({13, 0, kTimingClock}, 2);
  EXPECT_EQ(clock.source, 2);
  EXPECT_TRUE(clock.intervals.empty());
}

TEST_F(ClockTest, SelectedSourceIsTheOnlyOneHeard) {
  clock.select(2);
  ticks(12, 10, kTick120, 1);
  EXPECT_FALSE(clock.source);
  EXPECT_EQ(clock.ticks, 0);
  ticks(12, 20, kTick120, 2);
  EXPECT_EQ(clock.source, 2);
}

TEST_F(ClockTest, SelectionChangeResets) {
  ticks(12, 10);
  clock.select(0);  // the same selection changes nothing
  EXPECT_EQ(clock.ticks, 12);
  clock.select(5);
  Clock expected;
  expected.selected = 5;
  EXPECT_EQ(clock, expected);
}

TEST_F(ClockTest, UnpluggedSourceIsForgotten) {
  ticks(12, 10, kTick120, 1);
  const std::vector<std::int32_t> still = {1, 3};
  clock.update_sources(still);
  EXPECT_EQ(clock.source, 1);
  const std::vector<std::int32_t> gone = {3};
  clock.update_sources(gone);
  EXPECT_EQ(clock, Clock{});
  // 10.3 is only about 0.07 s after source 1's last tick, so source 3 is taken because the old one
  // was forgotten, not because it fell silent.
  clock.receive({10.3, 0, kTimingClock}, 3);
  EXPECT_EQ(clock.source, 3);
}

TEST_F(ClockTest, ReadingExtrapolatesOnlyWhileFresh) {
  const double last = ticks(25, 10);
  const Reading moving = clock.read(last + 0.25);
  EXPECT_TRUE(moving.running);
  EXPECT_NEAR(moving.beat, clock.beat + 0.5, 1e-9);
  // A full second after the last tick the reading is stale and falls back to the anchor's beat,
  // instead of the two beats further that extrapolation would give.
  const Reading stale = clock.read(last + 1.0);
  EXPECT_FALSE(stale.running);
  EXPECT_EQ(stale.beat, clock.beat);
  // A reading before the anchor does not go back.
  EXPECT_EQ(clock.read(last - 0.5).beat, clock.beat);
}

}  // namespace
}  // namespace ov_midi::clock
