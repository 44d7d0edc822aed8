#include "ov_host/event_queue.h"

#include <gtest/gtest.h>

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
    threads.emplace_back([sender = sender, t] {
      for (int i = 0; i < kEach; ++i) EXPECT_TRUE(sender.send({t, i}));
    });
  }
  std::map<int, int> next;
  std::size_t received = 0;
  while (received < std::size_t(kThreads) * kEach) {
    for (const auto& [thread, i] : receiver.drain()) {
      EXPECT_EQ(i, next[thread]++);
      ++received;
    }
  }
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(receiver.try_receive());
}

TEST(EventQueue, WhatIsSentAfterTheReceiverIsGoneIsDropped) {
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

}  // namespace
}  // namespace ov_host
