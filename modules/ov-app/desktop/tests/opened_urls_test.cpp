/*
 * Checks the URL queue and the sorting of command-line documents. The queue tests count wakes
 * beside the batches taken, because a consumer relies on both: a wake tells it to look, and an
 * empty queue tells it to stop. The document tests run tables of arguments against a fixed folder,
 * and the last one makes real files, since readability is asked of the disk.
 */
#include "ov_app/desktop/opened_urls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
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
  // Each send wakes once, even though the first batch has not been taken yet.
  EXPECT_EQ(wakes, 2);
  EXPECT_EQ(receiver.try_next(), UrlBatch{"file:///a.orvelune"});
  {
    // The moved handle closes the queue at the end of this block. The emptied original has no
    // state left, so its own destruction wakes nobody.
    UrlSender closing = std::move(sender);
  }
  EXPECT_EQ(wakes, 3) << "the close wakes the consumer too";
  EXPECT_FALSE(receiver.ended()) << "a batch is still waiting";
  EXPECT_EQ(receiver.try_next(), (UrlBatch{"/b.orvelune", "orvelune://updates"}));
  // An empty answer alone could also mean a pause; only ended() tells that no more will come.
  EXPECT_EQ(receiver.try_next(), std::nullopt);
  EXPECT_TRUE(receiver.ended());
}

TEST(OpenedUrls, WhatArrivedBeforeTheConsumerListensWakesItAtOnce) {
  auto [sender, receiver] = opened_url_queue();
  sender.send({"/early.orvelune"});
  int wakes = 0;
  receiver.on_wake([&] { ++wakes; });
  // The wake comes from on_wake itself, as the send happened before there was a callback.
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(receiver.try_next(), UrlBatch{"/early.orvelune"});
}

// Destroying the receiver marks the queue, and send reports this as false instead of storing a
// batch nobody can take.
TEST(OpenedUrls, ABatchWithoutAReceiverIsDropped) {
  auto [sender, receiver] = opened_url_queue();
  { UrlReceiver gone = std::move(receiver); }
  EXPECT_FALSE(sender.send({"/late.orvelune"}));
}

TEST(OpenedUrls, SendersOnOtherThreadsKeepTheirOwnOrder) {
  auto [sender, receiver] = opened_url_queue();
  // The wake runs on the sending thread and outside the queue's lock, so several threads may count
  // at the same moment.
  std::atomic<int> wakes = 0;
  receiver.on_wake([&] { ++wakes; });
  auto shared = std::make_shared<UrlSender>(std::move(sender));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([shared, t] {
      // Each batch holds the thread's number and a running index, which lets the order be checked
      // per thread.
      for (int i = 0; i < 100; ++i) shared->send({std::to_string(t), std::to_string(i)});
    });
  for (auto& thread : threads) thread.join();
  std::vector<int> next(4, 0);
  int taken = 0;
  while (auto batch = receiver.try_next()) {
    const int t = std::stoi(batch->at(0));
    // The threads may interleave in any way, but each one's indexes must come out as 0, 1, 2 and
    // so on.
    EXPECT_EQ(std::stoi(batch->at(1)), next[t]++);
    ++taken;
  }
  EXPECT_EQ(taken, 400);
  // 400 sends give 400 wakes. The shared pointer still holds the sender here, so no closing wake
  // is added.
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
    // Relative paths are joined to /home/u and then tidied as text: "../other/./show.orvelune"
    // becomes /home/u/../other/./show.orvelune and ends as /home/other/show.orvelune. These files
    // need not exist.
    EXPECT_EQ(documents(c.args, "/home/u"), c.batch) << ::testing::PrintToString(c.args);
  }
}

// A window shows one file at a time; the application's pages go with it.
TEST(Documents, OfSeveralFilesTheFirstOpensAndTheOthersAreNamed) {
  // In the last case a page comes before the first picture and does not take its place: a.png
  // still opens, both pages go along, and only b.png is named.
  const struct {
    UrlBatch batch;
    UrlBatch opened;
    std::vector<std::string> not_opened;
  } cases[] = {
      {{"/p/a.png"}, {"/p/a.png"}, {}},
      {{"/p/a.png", "/p/b.mov", "file:///p/c.orvelune"}, {"/p/a.png"}, {"b.mov", "c.orvelune"}},
      {{"orvelune://updates", "/p/a.png", "Orvelune:plugin", "/p/b.png"},
       {"orvelune://updates", "/p/a.png", "Orvelune:plugin"},
       {"b.png"}},
  };
  for (const auto& c : cases) {
    const OneFileAtATime split = one_file_at_a_time(c.batch);
    EXPECT_EQ(split.opened, c.opened) << ::testing::PrintToString(c.batch);
    EXPECT_EQ(split.not_opened, c.not_opened) << ::testing::PrintToString(c.batch);
  }
  EXPECT_EQ(not_opened_text({"b.mov", "c.orvelune"}), "Not opened: b.mov, c.orvelune. Orvelune opens one file at a time.");
}

TEST(Documents, APathNobodyCanOpenIsToldBeforeItIsHandedOn) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "documents-unreadable";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "card.png") << "x";
  const std::string card = (folder / "card.png").string();
  const std::string missing = (folder / "missing.png").string();
  // The file URL points nowhere and still passes, because only plain paths are looked up.
  EXPECT_EQ(unreadable_document({card, "orvelune://updates", "file:///nowhere.orvelune"}), std::nullopt);
  // The readable card comes first, so the search must go on past it to reach the missing file.
  EXPECT_EQ(unreadable_document({card, missing}), "cannot open " + missing + ": No such file or directory");
  EXPECT_EQ(unreadable_document({folder.string()}), "cannot open " + folder.string() + ": Is a directory");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace ov_app::desktop
