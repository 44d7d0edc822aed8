/*
 * Exercises the queues, groups and timers with real threads and short real delays. Tasks posted to
 * a PumpedMainQueue run only inside pump or pumpUntil, on the test's own thread, so a test can
 * check state between pumps and let those tasks write plain variables. What worker threads share
 * is atomic, or read only once their queue or thread has finished. Waits that depend on another
 * thread's work get five seconds and end early on success, while waits meant to run out are kept
 * to tens of milliseconds.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "orvelune/exec/group.h"
#include "orvelune/exec/queue.h"
#include "orvelune/exec/timer.h"

namespace orvelune::exec {
namespace {

using namespace std::chrono_literals;

TEST(PumpedMainQueue, RunsOnlyWhenPumpedInPostingOrder) {
  PumpedMainQueue queue;
  std::vector<int> ran;
  queue.async([&] { ran.push_back(1); });
  queue.async([&] {
    ran.push_back(2);
    queue.async([&] { ran.push_back(3); });  // waits for the next pump
  });
  EXPECT_TRUE(ran.empty());
  // pump returns how many tasks it ran, counting only those waiting when it began: 2 here, then 1
  // for the nested task.
  EXPECT_EQ(queue.pump(), 2u);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(queue.pump(), 1u);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(PumpedMainQueue, TheMakingThreadIsTheMainThread) {
  PumpedMainQueue queue;
  EXPECT_TRUE(queue.isCurrent());
  // Starts as true so that the check passes only if the other thread really stored false.
  bool elsewhere = true;
  std::thread([&] { elsewhere = queue.isCurrent(); }).join();
  EXPECT_FALSE(elsewhere);
}

TEST(PumpedMainQueue, PumpUntilWaitsForWorkFromOtherThreads) {
  PumpedMainQueue queue;
  // A plain bool is enough: the poster only queues the lambda, which runs inside pumpUntil on this
  // thread.
  bool done = false;
  std::thread poster([&] {
    std::this_thread::sleep_for(20ms);
    queue.async([&] { done = true; });
  });
  EXPECT_TRUE(queue.pumpUntil([&] { return done; }, 5s));
  poster.join();
  EXPECT_FALSE(queue.pumpUntil([] { return false; }, 10ms));
}

TEST(MainQueue, DefaultsToAPumpedQueueAndCanBeReplaced) {
  // The main queue is shared by the whole process, so it is kept here and put back at the end for
  // whatever runs next.
  auto original = mainQueue();
  ASSERT_NE(dynamic_cast<PumpedMainQueue*>(original.get()), nullptr);
  auto replacement = std::make_shared<PumpedMainQueue>();
  setMainQueue(replacement);
  EXPECT_EQ(mainQueue(), replacement);
  setMainQueue(original);
}

TEST(SerialQueue, RunsTasksInOrderOffTheCallingThreadOneAtATime) {
  std::vector<int> ran;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::thread::id worker;
  {
    SerialQueue queue("test.serial");
    for (int i = 0; i < 50; ++i) {
      queue.async([&, i] {
        // fetch_add returns the count before adding, so anything but 0 means another task is
        // between its add and its subtract.
        if (running.fetch_add(1) != 0) overlapped = true;
        worker = std::this_thread::get_id();
        ran.push_back(i);
        running.fetch_sub(1);
      });
    }
  }  // destruction drains the pending tasks
  // Fatal on purpose: the loop below indexes up to ran[49].
  ASSERT_EQ(ran.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(ran[i], i);
  EXPECT_FALSE(overlapped);
  EXPECT_NE(worker, std::this_thread::get_id());
}

TEST(SerialQueue, SyncWaitsAndRunsInPlaceFromItsOwnThread) {
  SerialQueue queue("test.sync");
  int value = 0;
  queue.sync([&] {
    EXPECT_TRUE(queue.isCurrent());
    queue.sync([&] { value = 7; });  // would deadlock if it waited
  });
  EXPECT_EQ(value, 7);
  EXPECT_FALSE(queue.isCurrent());
}

TEST(Group, WaitWithTimeoutAndNotifyAfterTheLastLeave) {
  SerialQueue worker("test.group");
  PumpedMainQueue main;
  Group group;
  std::atomic<bool> release{false};
  std::atomic<int> finished{0};
  group.async(worker, [&] {
    while (!release) std::this_thread::sleep_for(1ms);
    ++finished;
  });
  // The worker is serial, so this waits behind the held task and finished stays 0 until release,
  // then reaches 2.
  group.async(worker, [&] { ++finished; });
  bool notified = false;
  group.notify(main, [&] { notified = true; });

  EXPECT_FALSE(group.waitFor(30ms));  // the first task is still held
  EXPECT_EQ(main.pump(), 0u);
  release = true;
  EXPECT_TRUE(group.waitFor(5s));
  EXPECT_EQ(finished, 2);
  // Pumps until the notification arrives instead of once, as it need not be posted yet when
  // waitFor returns.
  EXPECT_TRUE(main.pumpUntil([&] { return notified; }, 5s));

  bool immediate = false;
  group.notify(main, [&] { immediate = true; });  // nothing outstanding
  main.pump();
  EXPECT_TRUE(immediate);
  group.leave();  // unmatched: ignored
  EXPECT_TRUE(group.waitFor(0ms));
}

TEST(Timer, OneShotRepeatingAndCancel) {
  PumpedMainQueue main;
  int shots = 0;
  Timer once(main, [&] { ++shots; });
  once.start(5ms);
  EXPECT_TRUE(main.pumpUntil([&] { return shots == 1; }, 5s));
  EXPECT_FALSE(main.pumpUntil([&] { return shots > 1; }, 30ms));

  int ticks = 0;
  Timer repeating(main, [&] { ++ticks; });
  repeating.start(1ms, 2ms);
  EXPECT_TRUE(main.pumpUntil([&] { return ticks >= 3; }, 5s));
  repeating.cancel();
  // Runs happen only inside a pump on this thread, so ticks cannot move between the cancel and
  // this copy.
  const int atCancel = ticks;
  main.pumpUntil([] { return false; }, 20ms);  // posted runs are dropped too
  EXPECT_EQ(ticks, atCancel);

  int restarted = 0;
  Timer replaced(main, [&] { ++restarted; });
  replaced.start(10ms);
  replaced.start(20ms);  // replaces the first schedule
  EXPECT_TRUE(main.pumpUntil([&] { return restarted == 1; }, 5s));
  EXPECT_FALSE(main.pumpUntil([&] { return restarted > 1; }, 40ms));
}

TEST(Timer, DestroyingTheTimerStopsItsRuns) {
  PumpedMainQueue main;
  std::atomic<int> ticks{0};
  {
    Timer timer(main, [&] { ++ticks; });
    timer.start(0ms, 1ms);
    // Lets runs fall due while nobody pumps, so that the count is still 0 when the timer goes.
    std::this_thread::sleep_for(10ms);
  }
  main.pump();  // runs posted before destruction find no timer
  EXPECT_EQ(ticks, 0);
}

}  // namespace
}  // namespace orvelune::exec
