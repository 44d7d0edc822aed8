/*
 * Checks timers, spawned tasks and posts from other threads, along with what happens to a Task
 * that is cancelled, moved or dropped. All but the last test install a ScopedFakeScheduler, where
 * work runs only when the test calls advance() or run_ready(). The last uses the real event loop.
 */
#include "ov_ui/tasks.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QThread>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ov_ui/update.h"
#include "ov_ui_testing/fake_scheduler.h"

namespace ov_ui {
namespace {

using namespace std::chrono_literals;
using ov_ui_testing::ScopedFakeScheduler;

TEST(Tasks, TimersFireAtTheirDeadlinesOnTheFakeClock) {
  ScopedFakeScheduler clock;
  const double start = now();
  std::vector<std::pair<std::string, double>> fired;
  auto once = after(250ms, [&] { fired.emplace_back("once", now() - start); });
  auto tick = every(100ms, [&] { fired.emplace_back("tick", now() - start); });
  clock->advance(249ms);
  // The ticks at 100 and 200 ms. The next 101 ms reach 350 ms, which adds the one-off at 250 and
  // the tick at 300. Each callback sees its own deadline as now(), not the end of the advance.
  EXPECT_EQ(fired.size(), 2u);
  EXPECT_TRUE(once.active());
  clock->advance(101ms);
  ASSERT_EQ(fired.size(), 4u);
  EXPECT_EQ(fired[2].first, "once");
  EXPECT_NEAR(fired[2].second, 0.25, 1e-9);
  EXPECT_EQ(fired[3].first, "tick");
  EXPECT_NEAR(fired[3].second, 0.3, 1e-9);
  EXPECT_FALSE(once.active());
  EXPECT_TRUE(tick.active());
}

TEST(Tasks, APeriodThatIsNotWholeMillisecondsKeepsItsRate) {
  ScopedFakeScheduler clock;
  int ticks = 0;
  auto tick = every(8'333'333ns, [&] { ++ticks; });
  clock->advance(1s);
  // 120 periods come to 999,999,960 ns, just inside the second. Rounded to 8 ms, the period would
  // give 125 ticks.
  EXPECT_EQ(ticks, 120);
}

TEST(Tasks, DroppingOrCancellingATaskStopsIt) {
  ScopedFakeScheduler clock;
  int runs = 0;
  {
    auto dropped = every(10ms, [&] { ++runs; });
  }
  // Declared before it is assigned so that the callback can refer to it and cancel its own task
  // while running.
  Task self_cancelling;
  self_cancelling = every(10ms, [&] {
    ++runs;
    self_cancelling.cancel();
  });
  auto moved_from = after(10ms, [&] { ++runs; });
  Task moved_to = std::move(moved_from);
  EXPECT_FALSE(moved_from.active());
  // Assigning an empty Task drops the timer that was moved here, so the single run comes from the
  // self-cancelling task.
  moved_to = Task();
  clock->advance(100ms);
  EXPECT_EQ(runs, 1);
}

TEST(Tasks, ACallbackIsAnUpdateOfItsOwn) {
  ScopedFakeScheduler clock;
  std::vector<std::string> log;
  auto task = spawn([&] {
    defer([&] { log.push_back("deferred"); });
    log.push_back("callback");
  });
  clock->run_ready();
  EXPECT_EQ(log, (std::vector<std::string>{"callback", "deferred"}));
}

TEST(Tasks, OtherThreadsPostToTheUiThread) {
  ScopedFakeScheduler clock;
  std::thread::id ran_on;
  std::thread worker([&] { post([&] { ran_on = std::this_thread::get_id(); }); });
  worker.join();
  clock->run_ready();
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST(Tasks, TheEventLoopRunsTimersTasksAndPosts) {
  int spawned = 0;
  int ticks = 0;
  std::atomic<bool> posted_on_ui_thread = false;
  auto task = spawn([&] { ++spawned; });
  auto tick = every(2ms, [&] { ++ticks; });
  auto cancelled = after(1ms, [&] { ADD_FAILURE() << "a cancelled timer ran"; });
  cancelled.cancel();
  std::thread worker([&] { post([&] { posted_on_ui_thread = QThread::currentThread() == qApp->thread(); }); });
  worker.join();
  // Waits for at most two seconds, returning once all three kinds of work have been seen.
  EXPECT_TRUE(QTest::qWaitFor([&] { return spawned == 1 && ticks >= 3 && posted_on_ui_thread; }, 2000));
  EXPECT_FALSE(task.active());
}

}  // namespace
}  // namespace ov_ui
