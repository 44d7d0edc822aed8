// Where the song ends, which song time the clock hears on a loop, and where
// Source B is steered.
#include <gtest/gtest.h>

#include <cmath>

#include "song_timing.h"

namespace orvelune::preview {
namespace {

TEST(SongTiming, SongEnd) {
  const struct {
    double length, in, out, end;
  } cases[] = {
      {30, 0, 0, 30},
      {30, 4, 12, 12},
      {30, 4, 3, 30},  // an out point before the in point is the file's end
      {30, 4, 40, 30},
      {0, 4, 0, 1e9},  // length not yet known
  };
  for (const auto& c : cases) EXPECT_EQ(songEnd(c.length, c.in, c.out), c.end) << c.in << " " << c.out;
}

TEST(SongTiming, SongTimeForClockLoopsFromTheInPoint) {
  const struct {
    double clock, expected;
  } cases[] = {{101, 5}, {109, 5}, {107.5, 11.5}, {99, 11}, {100, 4}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(songTimeForClock(c.clock, 4, 12, 100), c.expected) << c.clock;
  // A loop of 0.01 s or less stays at the in point.
  EXPECT_EQ(songTimeForClock(101, 4, 4.01, 100), 4);
}

TEST(SongTiming, DriftLeavesOutWholePasses) {
  EXPECT_NEAR(songLoopDrift(5.1, 5, 8), 0.1, 1e-12);
  EXPECT_NEAR(songLoopDrift(4.1, 11.9, 8), 0.2, 1e-12);  // just past the wrap
  EXPECT_NEAR(songPassStart(109, 100, 8, 4), 104, 1e-12);
}

TEST(SongTiming, SourceBIsSteeredToTheMainMovieOrBackToItsStart) {
  const struct {
    double current;
    std::optional<double> main;
    double target;
    bool seek;
    bool restart;
  } cases[] = {
      {0, 12.5, 2.5, true, false},     // a 5 s Source B under a movie 12.5 s in
      {2.52, 12.5, 2.5, false, false},  // within two frames: left alone
      {2.6, 12.5, 2.5, true, false},
      {0.3, -1, 0, true, false},  // a movie before its start counts as at 0
      {4.99, std::nullopt, 0, true, true},  // within half a frame of its end
      {4.9, std::nullopt, 4.9, false, false},
  };
  for (const auto& c : cases) {
    const auto steering = steerSourceB(c.current, 5, 25, c.main);
    ASSERT_TRUE(steering);
    EXPECT_DOUBLE_EQ(steering->target, c.target) << c.current;
    EXPECT_EQ(steering->seek, c.seek) << c.current;
    EXPECT_EQ(steering->restart, c.restart) << c.current;
  }
  EXPECT_FALSE(steerSourceB(1, std::nan(""), 25, std::nullopt));
  EXPECT_FALSE(steerSourceB(1, 0, 25, 3.0));
}

}  // namespace
}  // namespace orvelune::preview
