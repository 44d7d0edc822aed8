// The song's player: where its time stands as the clock moves, what it
// tells of files, and (with a sound server) that the song is heard.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "media_files.h"
#include "orvelune/audio_frame.h"
#include "orvelune/exec/queue.h"
#include "orvelune/media/audio_input.h"
#include "orvelune/media/media_input.h"
#include "orvelune/media/song_player.h"
#include "song_timeline.h"
#include "sound_server_fixture.h"

namespace orvelune::media {
namespace {

using detail::SongTimeline;

std::filesystem::path tone() {
  return test::sharedFile("tone-2s.wav", "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 -af volume=6");
}

TEST(SongTimeline, PlaysThroughAndPausesAtTheEnd) {
  SongTimeline timeline(std::nullopt);
  timeline.setLength(3);
  // A timeline without a rate stands still, so host 10 still reads 0.
  EXPECT_EQ(timeline.timeAt(10), 0);
  // Rate 1 from host 10 puts host 12 at 2. Host 20 would be at 10, past the length of 3, so the
  // time is held at 3 and the rate reads 0.
  timeline.setRate(1, 10);
  EXPECT_EQ(timeline.timeAt(12), 2);
  EXPECT_EQ(timeline.rateAt(12), 1);
  EXPECT_EQ(timeline.timeAt(20), 3);
  EXPECT_EQ(timeline.rateAt(20), 0);
  timeline.seek(1, 20);  // from the end: it stays paused there
  EXPECT_EQ(timeline.timeAt(21), 1);
}

TEST(SongTimeline, LoopsAndStartsWhenScheduled) {
  SongTimeline timeline(SongLoop{4, 12});
  timeline.setLength(30);
  // With a loop the time starts at the loop's start, 4, not at 0.
  EXPECT_EQ(timeline.timeAt(0), 4);
  timeline.setRate(1, 100);
  // The loop begins at 4 and is 8 long. Host 109 is 9 after the start: 4 + 9 = 13 is one past the
  // end at 12, so it wraps to 5. Host 117 gives 21, which wraps twice to 5.
  const struct {
    double host;
    double time;
  } cases[] = {{101, 5}, {107.5, 11.5}, {109, 5}, {117, 5}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(timeline.timeAt(c.host), c.time) << c.host;

  // Waits at the file time until the host time comes.
  timeline.setRate(1, 6, 200.12);
  EXPECT_EQ(timeline.timeAt(200), 6);
  EXPECT_NEAR(timeline.timeAt(201.12), 7, 1e-9);
}

TEST(SongFiles, TellWhatCannotBeTheSong) {
  EXPECT_EQ(songProblem(tone()), SongProblem::None);
  EXPECT_NEAR(songDuration(tone()), 2.0, 0.05);
  const auto silent = test::sharedFile("picture-only.mov", "-f lavfi -i testsrc=size=64x48:rate=10:duration=1");
  EXPECT_EQ(songProblem(silent), SongProblem::NoSound);
  const auto folder = test::freshFolder("song-files");
  EXPECT_EQ(songProblem(folder / "missing.wav"), SongProblem::Unreadable);
}

TEST(SongPlayer, KeepsTimeWithoutASoundServerAndReportsSeeks) {
  // Nothing listens at the socket path in this fresh folder, so no connection to a server can be
  // made through it.
  const auto folder = test::freshFolder("no-server");
  ::setenv("PULSE_SERVER", ("unix:" + (folder / "native").string()).c_str(), 1);
  auto clock = std::make_shared<ManualClock>(50);
  auto main = std::dynamic_pointer_cast<exec::PumpedMainQueue>(exec::mainQueue());
  auto player = soundServerSongPlayers(clock, main)(tone(), std::nullopt);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The main queue is not pumped here, so the status has to change without it.
  while (player->status() == SongPlayer::Status::Unknown && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(player->status(), SongPlayer::Status::ReadyToPlay);
  player->play();
  clock->advance(0.5);
  EXPECT_DOUBLE_EQ(player->currentTime(), 0.5);

  std::vector<bool> landed;
  // The second seek overtakes the first, so the first reports false and the second true, in that
  // order.
  player->seek(1.0, [&](bool finished) { landed.push_back(finished); });
  player->seek(1.5, [&](bool finished) { landed.push_back(finished); });
  main->pumpUntil([&] { return landed.size() == 2; }, std::chrono::seconds(5));
  EXPECT_EQ(landed, (std::vector<bool>{false, true}));
  EXPECT_DOUBLE_EQ(player->currentTime(), 1.5);
  // 1.5 + 5 = 6.5 lies past the end of the two-second tone, so the time stops near 2 and the rate
  // falls to 0.
  clock->advance(5);
  EXPECT_NEAR(player->currentTime(), 2.0, 0.05);
  EXPECT_EQ(player->rate(), 0);
  player.reset();
  ::unsetenv("PULSE_SERVER");
}

TEST(SongPlayer, IsHeardOnTheSoundServer) {
  test::SoundServer server;
  if (!server.running()) {
    GTEST_SKIP() << "No PulseAudio server could be started here, so the song is not played for real: "
                 << server.problem();
  }
  AudioError error;
  auto input = OVLAudioInput::create("null.monitor", &error);
  ASSERT_NE(input, nullptr) << error.message;
  // The sine source peaks at 1/8, so a gain of 6 gives 0.75, above the 0.5 looked for below. One
  // second is enough because the loop keeps it sounding while the test waits.
  const auto looped = test::sharedFile("tone-loop.wav", "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 "
                                                        "-af volume=6");
  auto player = soundServerSongPlayers()(looped, SongLoop{0, 1});
  player->play();
  // A new null sink renders its first block two seconds after it appears.
  auto main = std::dynamic_pointer_cast<exec::PumpedMainQueue>(exec::mainQueue());
  const bool heard = main->pumpUntil(
      [&] {
        // Only the newest frame of the last 0.2 seconds is judged; a null or empty snapshot counts
        // as not heard yet.
        auto track = input->snapshotSeconds(0.2, detail::hostSeconds());
        return track != nullptr && !track->frames.empty() && track->frames.back()[audio_index::kLevel] > 0.5f;
      },
      std::chrono::seconds(30));
  EXPECT_TRUE(heard);
  player.reset();
  input->stop();
}

}  // namespace
}  // namespace orvelune::media
