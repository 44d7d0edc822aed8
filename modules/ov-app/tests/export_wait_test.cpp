/*
 * Runs pump_export on a private queue with made-up tick and activity functions, once to a finish
 * and once to a stall.
 */
#include <gtest/gtest.h>

#include "orvelune/exec/queue.h"
#include "ov_app/windowless_export.h"

namespace ov_app {
namespace {

using namespace std::chrono_literals;

TEST(ExportWaitTest, EndsWhenTheFinishedEventArrives) {
  orvelune::exec::PumpedMainQueue main;
  bool finished = false;
  std::uint64_t activity = 0;
  main.async([&] {
    ++activity;
    // Queued from inside a running task, so the wait must also serve work that arrives while it
    // pumps.
    main.async([&] { finished = true; });
  });
  EXPECT_EQ(pump_export(main, [&] { return !finished; }, [&] { return activity; }, 5s), WaitOutcome::Finished);
}

TEST(ExportWaitTest, GivesUpOnAnExportThatGoesQuiet) {
  orvelune::exec::PumpedMainQueue main;
  std::uint64_t activity = 0;
  // Reports keep it waiting; then nothing comes any more.
  for (int i = 0; i < 5; ++i) main.async([&] { ++activity; });
  // This tick never ends the wait; once the count rests at 5, 100 ms without change does.
  EXPECT_EQ(pump_export(main, [] { return true; }, [&] { return activity; }, 100ms), WaitOutcome::Stalled);
  EXPECT_EQ(activity, 5u);
}

}  // namespace
}  // namespace ov_app
