#include "orvelune/media/media_player.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "clips.h"
#include "orvelune/testing/eventually.h"

namespace orvelune::media {
namespace {

using test_support::eventually;

// The frame the player shows at its current time, once it is decoded.
int shownFrame(MediaPlayer& player) {
  const double now = player.currentTime();
  PixelBufferRef picture;
  double display = -1;
  if (!eventually([&] {
        picture = player.copyPixelBufferForItemTime(now, &display);
        // The frame on show covers `now` (at the end, the last frame stays); an
        // earlier frame still waiting to be replaced must not count.
        return picture != nullptr &&
               (display + 0.04 > now + 1e-6 ||
                (now >= player.duration() - 1e-6 && display + 0.04 + 1e-6 > now));
      })) {
    return -1;
  }
  return test::frameIndexOf(*picture);
}

struct Fixture : testing::Test {
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(100);
  std::unique_ptr<MediaPlayer> open(const std::filesystem::path& movie) {
    auto player = std::make_unique<MediaPlayer>(movie, clock);
    EXPECT_TRUE(eventually([&] { return player->status() != MediaPlayer::Status::Unknown; }));
    return player;
  }
};

using MediaPlayerTest = Fixture;

TEST_F(MediaPlayerTest, FollowsTheClockAtItsRate) {
  auto player = open(test::countingClip(2));
  ASSERT_EQ(player->status(), MediaPlayer::Status::ReadyToPlay);
  EXPECT_NEAR(player->duration(), 2.0, 1e-6);
  EXPECT_EQ(shownFrame(*player), 0);
  clock->advance(1);  // paused: the time stands
  EXPECT_EQ(player->currentTime(), 0);

  player->play();
  clock->advance(0.5);
  EXPECT_NEAR(player->currentTime(), 0.5, 1e-9);
  EXPECT_EQ(shownFrame(*player), 12);
  player->setRate(2);
  clock->advance(0.25);
  EXPECT_NEAR(player->itemTimeForHostTime(clock->now()), 1.0, 1e-9);
  EXPECT_EQ(shownFrame(*player), 25);
  player->setRate(-1);  // backwards play is not offered
  EXPECT_EQ(player->rate(), 0);
}

TEST_F(MediaPlayerTest, SeeksExactlyAndTellsWhenDone) {
  auto player = open(test::countingClip(2));
  std::atomic<int> finished{-1};
  player->seek(1.5, [&](bool done) { finished = done; });
  ASSERT_TRUE(eventually([&] { return finished != -1; }));
  EXPECT_EQ(finished, 1);
  double display = 0;
  PixelBufferRef picture = player->copyPixelBufferForItemTime(1.5, &display);
  ASSERT_NE(picture, nullptr);
  EXPECT_DOUBLE_EQ(display, 1.48);
  EXPECT_EQ(test::frameIndexOf(*picture), 37);
  EXPECT_FALSE(player->hasNewPixelBufferForItemTime(1.5));  // already copied
  EXPECT_EQ(player->copyPixelBufferForItemTime(0.5), nullptr);  // behind the seek: not decoded
}

TEST_F(MediaPlayerTest, ASeekBeyondTheEndShowsTheLastFrame) {
  // Asked for at once, before the movie's duration is known.
  auto player = std::make_unique<MediaPlayer>(test::countingClip(2), clock);
  std::atomic<int> finished{-1};
  player->seek(7.5, [&](bool done) { finished = done; });
  ASSERT_TRUE(eventually([&] { return finished != -1; }));
  EXPECT_EQ(finished, 1);
  EXPECT_NEAR(player->currentTime(), 2.0, 1e-9);
  EXPECT_EQ(shownFrame(*player), 49);
}

TEST_F(MediaPlayerTest, PausesAtTheEndOrLoops) {
  auto player = open(test::countingClip(2));
  std::mutex mutex;
  std::vector<double> rates;
  std::atomic<int> ends{0};
  player->addRateObserver([&](double rate) {
    std::lock_guard lock(mutex);
    rates.push_back(rate);
  });
  player->addEndObserver([&] { ++ends; });
  player->play();
  clock->advance(3);
  ASSERT_TRUE(eventually([&] { return ends == 1; }));
  ASSERT_TRUE(eventually([&] { return player->rate() == 0; }));
  EXPECT_NEAR(player->currentTime(), 2.0, 1e-6);
  EXPECT_EQ(shownFrame(*player), 49);  // the last frame stays
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(rates, (std::vector<double>{1, 0}));
  }

  player->setLooping(true);
  player->seek(1.5);
  player->play();
  clock->advance(1.0);  // 2.5 s: half a second into the second pass
  ASSERT_TRUE(eventually([&] { return std::abs(player->currentTime() - 0.5) < 1e-6; }));
  EXPECT_EQ(shownFrame(*player), 12);
  EXPECT_EQ(ends, 1);
}

TEST_F(MediaPlayerTest, PeriodicObserversTickWithItemTime) {
  auto player = open(test::countingClip(2));
  std::mutex mutex;
  std::vector<double> ticks;
  player->addPeriodicObserver(0.5, [&](double time) {
    std::lock_guard lock(mutex);
    ticks.push_back(time);
  });
  auto count = [&] {
    std::lock_guard lock(mutex);
    return ticks.size();
  };
  ASSERT_TRUE(eventually([&] { return count() == 1; }));  // where it starts
  player->play();
  ASSERT_TRUE(eventually([&] { return count() == 2; }));  // playing starts
  clock->advance(0.3);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(count(), 2u);
  clock->advance(0.3);
  ASSERT_TRUE(eventually([&] { return count() == 3; }));
  player->pause();
  ASSERT_TRUE(eventually([&] { return count() == 4; }));  // and stops
  std::lock_guard lock(mutex);
  EXPECT_NEAR(ticks[1], 0.0, 1e-9);
  EXPECT_NEAR(ticks[2], 0.6, 1e-9);
  EXPECT_NEAR(ticks[3], 0.6, 1e-9);
}

TEST_F(MediaPlayerTest, AFileThatCannotPlayFailsWithoutHanging) {
  for (const auto& file : {test::writeFile("broken.mov", std::string(3000, 'z')), test::soundOnlyClip()}) {
    auto player = open(file);
    EXPECT_EQ(player->status(), MediaPlayer::Status::Failed);
    EXPECT_FALSE(player->error().empty());
    std::atomic<int> track{-1}, seek{-1};
    player->loadVideoTrack([&](std::optional<VideoTrackInfo> info) { track = info.has_value(); });
    player->seek(1, [&](bool done) { seek = done; });
    ASSERT_TRUE(eventually([&] { return track != -1 && seek != -1; }));
    EXPECT_EQ(seek, 0);
    EXPECT_EQ(player->copyPixelBufferForItemTime(0), nullptr);
  }
  // Destroyed while opening or decoding.
  MediaPlayer early(test::countingClip(6), clock);
}

// A movie cut short after its index was written declares its whole length;
// the player ends where its pictures do, and the last of them shows there.
TEST_F(MediaPlayerTest, ACutMovieEndsWhereItsPicturesDo) {
  // Pictures that each stand alone and outweigh the index.
  const auto whole = test::makeClip("cut-source", "-f lavfi -i testsrc2=size=64x48:rate=25:duration=10 -c:v mpeg4 "
                                    "-q:v 1 -g 1 -movflags +faststart", ".mp4");
  EXPECT_NEAR(open(whole)->duration(), 10.0, 1e-6);
  for (const double kept : {0.1, 0.5, 0.99}) {
    SCOPED_TRACE(kept);
    auto player = open(test::truncatedCopy(whole, kept, "cut-" + std::to_string(int(kept * 100)) + ".mp4"));
    ASSERT_EQ(player->status(), MediaPlayer::Status::ReadyToPlay);
    const double end = player->duration();
    EXPECT_NEAR(end, 10.0 * kept, 0.1);
    std::atomic<int> finished{-1};
    player->seek(10.0, [&](bool done) { finished = done; });
    ASSERT_TRUE(eventually([&] { return finished != -1; }));
    ASSERT_EQ(finished, 1);
    EXPECT_NEAR(player->currentTime(), end, 1e-9);
    // What shows at the end is a picture of the end, not one from before it.
    double shown = -1;
    ASSERT_TRUE(eventually([&] { return player->copyPixelBufferForItemTime(end, &shown) != nullptr; }));
    EXPECT_GE(shown + 0.04, end - 1e-6);
    EXPECT_LE(shown, end + 1e-6);
  }
}

}  // namespace
}  // namespace orvelune::media
