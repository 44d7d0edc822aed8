/*
 * Checks that an environment given only a main queue gets a working clock and timers, with
 * callbacks that run as the queue is pumped.
 */
#include "orvelune/live/output_environment.h"

#include <gtest/gtest.h>

namespace orvelune::live {
namespace {

TEST(OutputEnvironment, DefaultTimersRunOnTheMainQueue) {
  auto main = std::make_shared<exec::PumpedMainQueue>();
  OVLOutputEnvironment given;
  given.mainQueue = main;
  const OVLOutputEnvironment environment = given.completed();
  EXPECT_GT(environment.clock(), 0);

  int once = 0;
  environment.after(0.02, [&] { ++once; });
  int repeated = 0;
  auto token = environment.repeating(0.02, [&] { ++repeated; });
  ASSERT_TRUE(main->pumpUntil([&] { return once == 1 && repeated >= 3; }, std::chrono::seconds(30)));
  token.reset();
  const int stopped = repeated;
  // The condition never holds, so this pumps for the full 100 ms, about five periods of the
  // repeating timer.
  main->pumpUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(once, 1);
  EXPECT_EQ(repeated, stopped) << "dropping the token stops the timer";
}

}  // namespace
}  // namespace orvelune::live
