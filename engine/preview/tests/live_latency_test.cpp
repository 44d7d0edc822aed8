// The live path's latency statistics: the middle and the 95th percentile of
// the newest 240 samples, with implausible samples left out.
#include <gtest/gtest.h>

#include "live_latency.h"

namespace orvelune::preview {
namespace {

TEST(LiveLatency, MiddleAndPeakOfTheSamples) {
  const struct {
    std::vector<double> milliseconds;
    double latency;
    double peak;
  } cases[] = {
      {{}, 0, 0},
      {{10, 20, 30, 40, 50}, 30, 50},
      {{40, 10, 30, 20}, 30, 40},  // the upper of the two middle ones
      {{25}, 25, 25},
  };
  for (const auto& c : cases) {
    LiveLatency latency;
    for (const double ms : c.milliseconds) latency.recordLatency(ms / 1000);
    EXPECT_DOUBLE_EQ(latency.latencyMilliseconds(), c.latency);
    EXPECT_DOUBLE_EQ(latency.latencyPeakMilliseconds(), c.peak);
    EXPECT_EQ(latency.latencySamples(), std::int64_t(c.milliseconds.size()));
  }
}

TEST(LiveLatency, KeepsOnlyPlausibleSamplesAndTheNewest240) {
  LiveLatency latency;
  for (const double seconds : {0.0, -0.01, 2.0, 2.5}) {
    latency.recordLatency(seconds);
    latency.recordArrival(seconds);
  }
  EXPECT_EQ(latency.latencySamples(), 0);
  EXPECT_EQ(latency.arrivalMilliseconds(), 0);

  latency.recordLatency(1.9);
  for (int i = 0; i < 240; ++i) latency.recordLatency(0.01);
  EXPECT_EQ(latency.latencySamples(), 240);
  // The 241st sample took the first one's place.
  EXPECT_DOUBLE_EQ(latency.sortedLatencies().back(), 0.01);

  latency.recordArrival(0.004);
  latency.recordArrival(0.002);
  latency.recordArrival(0.003);
  EXPECT_DOUBLE_EQ(latency.arrivalMilliseconds(), 3);
  latency.reset();
  EXPECT_EQ(latency.latencySamples(), 0);
  EXPECT_EQ(latency.arrivalMilliseconds(), 0);
}

}  // namespace
}  // namespace orvelune::preview
