/*
 * Checks the channel between threads: order is kept per sender, sends fail once the receiver is
 * gone, and the wake callback runs once per batch. Each test makes its own channel and reads it
 * from the test thread.
 */
#include "ov_host/event_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>

#include "ov_host/host_event.h"

namespace ov_host {
namespace {

TEST(EventQueue, SendersOnManyThreadsKeepTheirOrder) {
  auto [sender, receiver] = unbounded_channel<std::pair<int, int>>();
  constexpr int kThreads = 4;
  constexpr int kEach = 5000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The init capture gives each thread its own copy of the sender.
    threads.emplace_back([sender = sender, t] {
      for (int i = 0; i < kEach; ++i) EXPECT_TRUE(sender.send({t, i}));
    });
  }
  std::map<int, int> next;
  std::size_t received = 0;
  // Polls until the full count has arrived, so a lost item would make this loop run forever
  // instead of failing.
  while (received < std::size_t(kThreads) * kEach) {
    for (const auto& [thread, i] : receiver.drain()) {
      // A missing map entry starts at 0, the first number of each thread. Order between threads is
      // left open.
      EXPECT_EQ(i, next[thread]++);
      ++received;
    }
  }
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(receiver.try_receive());
}

TEST(EventQueue, WhatIsSentAfterTheReceiverIsGoneIsDropped) {
  // Declared outside the block so that the sender's copy outlives the receiver, which is destroyed
  // at the closing brace.
  std::optional<HostEventSender> kept;
  {
    auto [sender, receiver] = unbounded_channel<HostEvent>();
    EXPECT_TRUE(sender.send(event::FrameTimed{4.5}));
    const auto first = receiver.try_receive();
    ASSERT_TRUE(first);
    EXPECT_EQ(std::get<event::FrameTimed>(*first).gpu_milliseconds, 4.5);
    kept = sender;
  }
  EXPECT_FALSE(kept->send(MediaEvent{}));
}

// The receiver drains everything at a wake, so only a send into an empty
// queue needs one; a drained queue wakes again at its next send.
TEST(EventQueue, WakesOncePerBatch) {
  std::atomic<int> wakes = 0;
  auto [sender, receiver] = unbounded_channel<int>([&] { ++wakes; });
  sender.send(1);
  sender.send(2);
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(receiver.drain(), (std::vector<int>{1, 2}));
  sender.send(3);
  EXPECT_EQ(wakes, 2);
}

}  // namespace
}  // namespace ov_host
