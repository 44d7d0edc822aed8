#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ov_views/shell/monitor/transport.h"

namespace ov_views::shell::monitor::transport {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(TimeCode, FieldsAtTheRoundedRate) {
  struct Case {
    double seconds, rate;
    const char* text;
  } cases[] = {
      {65.5, 25, "00:01:05:12"},
      {1.5, 59.94, "00:00:01:30"},  // 59.94 counts 60 frames a second
      {2.5, 23.5, "00:00:02:12"},   // halves round away from zero: 24
      {3.7, kNaN, "00:00:03:00"},   // a rate that is no number counts one frame
      {3.7, kInf, "00:00:03:00"},
      {3.7, 0, "00:00:03:00"},      // never below one frame a second
      {360000, 25, "100:00:00:00"}, // hours are not wrapped
      {86399.99, 30, "23:59:59:29"},
      {-5, 25, "00:00:00:00"},
      {kNaN, 25, "00:00:00:00"},
      {kInf, 25, "00:00:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(time_code(c.seconds, c.rate), c.text) << c.seconds << " at " << c.rate;
}

TEST(Ticks, StepAndCountFollowTheDuration) {
  struct Case {
    double duration, step;
    std::int64_t count;
  } cases[] = {
      {120, 1, 120},    // exactly two minutes keeps one-second marks
      {120.5, 10, 13},  // just past: ten-second marks, rounded up
      {121, 10, 13},
      {0.2, 1, 1},
      {0, 1, 0},
      {-4, 1, 0},
      {kNaN, 1, 0},
  };
  for (const auto& c : cases) {
    const Ticks t = ticks(c.duration);
    EXPECT_EQ(t.step, c.step) << c.duration;
    EXPECT_EQ(t.count, c.count) << c.duration;
  }
}

TEST(Progress, IsClampedAndZeroWithoutADuration) {
  struct Case {
    double time, duration, expected;
  } cases[] = {{5, 10, 0.5}, {15, 10, 1}, {-1, 10, 0}, {1, 0, 0}, {1, -3, 0}, {kNaN, 10, 0}, {1, kNaN, 0}};
  for (const auto& c : cases) EXPECT_EQ(progress(c.time, c.duration), c.expected) << c.time << "/" << c.duration;
}

// The time stays while the bar beside it keeps 48 px: the centre column of
// the full controls at 1100 px has about 180 for them.
TEST(ReadoutsFit, TimeFrom166AndDurationFromItsWidthPlus218) {
  struct Case {
    float width, duration_width;
    bool time, duration;
  } cases[] = {
      {208, 100, true, false}, {180, 100, true, false}, {166, 100, true, false}, {165, 100, false, false},
      {318, 100, true, true},  {317, 100, true, false}, {90, 0, false, false},
  };
  for (const auto& c : cases) {
    const ReadoutsFit fit = readouts_fit(c.width, c.duration_width);
    EXPECT_EQ(fit.time, c.time) << c.width;
    EXPECT_EQ(fit.duration, c.duration) << c.width;
  }
}

TEST(ScrubTarget, PointerFractionOfTheDuration) {
  struct Case {
    double x, left, width, duration, expected;
  } cases[] = {
      {150, 100, 200, 60, 15},  // a quarter in
      {50, 100, 200, 60, 0},    // left of the bar
      {400, 100, 200, 60, 60},  // right of it
      {100.5, 100, 0, 60, 30},  // a bar without width counts one pixel
      {200, 100, 200, 0, 0},    // no duration seeks to the start
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(scrub_target(c.x, c.left, c.width, c.duration), c.expected) << c.x;
}

TEST(ShownTransport, SnapshotWhileSeekingElseTheHostsAnswer) {
  const ov_host::TransportState seeking{4, 10, 25, false, true};
  const ov_host::TransportState settled{4, 10, 25, true, false};
  const ov_host::TransportState host{5, 10, 25, true, false};
  EXPECT_EQ(shown_transport(seeking, host), seeking);
  EXPECT_EQ(shown_transport(settled, host), host);
  EXPECT_EQ(shown_transport(settled, std::nullopt), settled);
  EXPECT_EQ(shown_transport(std::nullopt, host), host);
  EXPECT_EQ(shown_transport(std::nullopt, std::nullopt), ov_host::TransportState{});
}

}  // namespace
}  // namespace ov_views::shell::monitor::transport
