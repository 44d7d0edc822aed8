#include "ov_app/desktop/opened_urls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ov_app/desktop/documents.h"

namespace ov_app::desktop {
namespace {

TEST(OpenedUrls, BatchesArriveInOrderUntilTheSenderCloses) {
  auto [sender, receiver] = opened_url_queue();
  int wakes = 0;
  receiver.on_wake([&] { ++wakes; });
  EXPECT_EQ(wakes, 0) << "nothing waits yet";
  EXPECT_TRUE(sender.send({"file:///a.orvelune"}));
  EXPECT_TRUE(sender.send({"/b.orvelune", "orvelune://updates"}));
  EXPECT_EQ(wakes, 2);
  EXPECT_EQ(receiver.try_next(), UrlBatch{"file:///a.orvelune"});
  {
    UrlSender closing = std::move(sender);
  }
  EXPECT_EQ(wakes, 3) << "the close wakes the consumer too";
  EXPECT_FALSE(receiver.ended()) << "a batch is still waiting";
  EXPECT_EQ(receiver.try_next(), (UrlBatch{"/b.orvelune", "orvelune://updates"}));
  EXPECT_EQ(receiver.try_next(), std::nullopt);
  EXPECT_TRUE(receiver.ended());
}

TEST(OpenedUrls, WhatArrivedBeforeTheConsumerListensWakesItAtOnce) {
  auto [sender, receiver] = opened_url_queue();
  sender.send({"/early.orvelune"});
  int wakes = 0;
  receiver.on_wake([&] { ++wakes; });
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(receiver.try_next(), UrlBatch{"/early.orvelune"});
}

TEST(OpenedUrls, ABatchWithoutAReceiverIsDropped) {
  auto [sender, receiver] = opened_url_queue();
  { UrlReceiver gone = std::move(receiver); }
  EXPECT_FALSE(sender.send({"/late.orvelune"}));
}

TEST(OpenedUrls, SendersOnOtherThreadsKeepTheirOwnOrder) {
  auto [sender, receiver] = opened_url_queue();
  std::atomic<int> wakes = 0;
  receiver.on_wake([&] { ++wakes; });
  auto shared = std::make_shared<UrlSender>(std::move(sender));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([shared, t] {
      for (int i = 0; i < 100; ++i) shared->send({std::to_string(t), std::to_string(i)});
    });
  for (auto& thread : threads) thread.join();
  std::vector<int> next(4, 0);
  int taken = 0;
  while (auto batch = receiver.try_next()) {
    const int t = std::stoi(batch->at(0));
    EXPECT_EQ(std::stoi(batch->at(1)), next[t]++);
    ++taken;
  }
  EXPECT_EQ(taken, 400);
  EXPECT_EQ(wakes, 400);
}

TEST(Documents, AStartWithOnlyDocumentsHandsThemOn) {
  const struct {
    std::vector<std::string> args;
    std::optional<UrlBatch> batch;
  } cases[] = {
      {{}, std::nullopt},
      {{"--open", "clip.mov"}, std::nullopt},
      {{"show.orvelune", "--quit-after"}, std::nullopt},
      {{"show.orvelune", "-"}, std::nullopt},
      {{"show.orvelune"}, UrlBatch{"/home/u/show.orvelune"}},
      {{"../other/./show.orvelune"}, UrlBatch{"/home/other/show.orvelune"}},
      {{"/abs/My Show.orvelune"}, UrlBatch{"/abs/My Show.orvelune"}},
      {{"file:///a/My%20Show.orvelune", "orvelune://updates", "Orvelune:plugin"},
       UrlBatch{"file:///a/My%20Show.orvelune", "orvelune://updates", "Orvelune:plugin"}},
      {{"notes:today.orvelune"}, UrlBatch{"/home/u/notes:today.orvelune"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(documents(c.args, "/home/u"), c.batch) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace ov_app::desktop
