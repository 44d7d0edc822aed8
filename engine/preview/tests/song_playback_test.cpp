// The song in the renderer against a player the test steers: when the player
// loops the placement, where a user's seek lands, and seeks cut short.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "clips.h"
#include "orvelune/media/song_player.h"
#include "orvelune/media/video_source.h"
#include "renderer_fixture.h"

namespace orvelune::preview {
namespace {

using testing::pumpUntil;
using testing::RendererTest;
namespace clips = media::test;

struct Seek {
  double target;
  std::function<void(bool)> done;
};

class SteeredPlayer final : public media::SongPlayer {
 public:
  Status status() const override { return Status::ReadyToPlay; }
  double currentTime() const override { return time; }
  double rate() const override { return rate_; }
  void setRate(double rate) override { rate_ = rate; }
  void setRate(double rate, double itemSeconds, double) override {
    rate_ = rate;
    time = itemSeconds;
  }
  void seek(double itemSeconds, std::function<void(bool)> done) override {
    seeks->push_back({itemSeconds, std::move(done)});
  }
  double time = 0;
  double rate_ = 0;
  std::vector<Seek>* seeks = nullptr;
};

class SongPlaybackTest : public RendererTest {
 protected:
  void SetUp() override {
    adjustOptions = [this](RendererOptions& options) {
      options.songPlayers = [this](const std::filesystem::path&, std::optional<media::SongLoop> loop) {
        loops.push_back(loop);
        auto player = std::make_unique<SteeredPlayer>();
        player->seeks = &seeks;
        current = player.get();
        return std::unique_ptr<media::SongPlayer>(std::move(player));
      };
    };
    RendererTest::SetUp();
    const auto tone = clips::makeClip("song tone", "-f lavfi -i \"sine=frequency=440:duration=0.5\"", ".wav");
    Error error;
    ASSERT_TRUE(renderer->loadAudioFileAtURL(tone, &error)) << error.message;
    ASSERT_TRUE(pumpUntil([&] { return renderer->audioFileDuration() > 0; }));
  }

  std::vector<std::optional<media::SongLoop>> loops;
  std::vector<Seek> seeks;
  SteeredPlayer* current = nullptr;
};

TEST_F(SongPlaybackTest, ThePlayerLoopsOnlyAPlacementLongerThanAnInstant) {
  ASSERT_TRUE(loops.back());
  EXPECT_DOUBLE_EQ(loops.back()->start, 0);
  EXPECT_NEAR(loops.back()->end, 0.5, 0.01);
  const struct {
    double in, out;
    bool loops;
  } cases[] = {{0.2, 0.24, false}, {0.2, 0.26, true}, {0.2, 0, true}};
  for (const auto& c : cases) {
    renderer->setAudioFileIn(c.in, c.out, 0);
    renderer->rebuildSongPlayer();
    EXPECT_EQ(loops.back().has_value(), c.loops) << c.out;
  }
}

TEST_F(SongPlaybackTest, AUserSeekLandsWithinThePlacement) {
  renderer->setAudioFileIn(0.1, 0.4, 0);
  renderer->rebuildSongPlayer();
  const struct {
    double asked, landed;
  } cases[] = {{10, 0.39}, {-1, 0.1}, {0.25, 0.25}};
  for (const auto& c : cases) {
    renderer->seekAudioFileToTime(c.asked);
    ASSERT_FALSE(seeks.empty());
    EXPECT_NEAR(seeks.back().target, c.landed, 1e-9) << c.asked;
    EXPECT_TRUE(renderer->audioFileSeeking());
  }
}

TEST_F(SongPlaybackTest, ASeekCutShortIsNotTakenForTheLanding) {
  renderer->seekAudioFileTo(0.1);
  renderer->seekAudioFileTo(0.3);
  ASSERT_EQ(seeks.size(), 2u);
  // The player stands where the first seek went when its late report comes.
  current->time = 0.1;
  seeks[0].done(false);
  testing::pumpFor(std::chrono::milliseconds(50));
  EXPECT_TRUE(renderer->audioFileSeeking());

  // Hits wait for the landing, and a restart asked meanwhile stays asked.
  const std::uint64_t generation = renderer->performHitGeneration();
  EXPECT_TRUE(renderer->performHits(0.5, 0.2, true).empty());
  EXPECT_EQ(renderer->performHitGeneration(), generation);

  current->time = 0.3;
  seeks[1].done(true);
  ASSERT_TRUE(pumpUntil([&] { return !renderer->audioFileSeeking(); }));
}

// Under a movie the player is only restarted when it strays, and then left
// alone for a while.
class SongUnderAMovieTest : public SongPlaybackTest {
 protected:
  void SetUp() override {
    SongPlaybackTest::SetUp();
    if (HasFatalFailure()) return;
    Error error;
    ASSERT_TRUE(renderer->loadVideoAtURL(clips::countingClip(10), &error)) << error.message;
    media::MediaPlayer& movie = renderer->video()->player();
    ASSERT_TRUE(pumpUntil([&] { return movie.status() == media::MediaPlayer::Status::ReadyToPlay; }));
    ASSERT_TRUE(renderer->setAudioSource(3, std::nullopt, &error));
    renderer->rebuildSongPlayer();
    ASSERT_FALSE(loops.back());
    movie.play();
  }
  // Sets the song player that far from the movie and lets the song follow.
  void strayBy(double seconds) {
    const double movie = renderer->video()->player().currentTime();
    // The song starts on the movie's time line a little before now.
    renderer->setAudioFileIn(0, 0, movie - 0.2);
    current->time = 0.2 + seconds;
    current->rate_ = 1;
    restarts = 0;
    const double before = current->time;
    renderer->advanceAudioFileAt(0);
    if (current->time != before) ++restarts;
  }
  int restarts = 0;
};

TEST_F(SongUnderAMovieTest, ThePlayerIsRestartedOnlyWhenItStrays) {
  strayBy(0.02);
  EXPECT_EQ(restarts, 0);
  strayBy(0.3);
  EXPECT_EQ(restarts, 1);
  // Straying again at once is left alone.
  strayBy(0.3);
  EXPECT_EQ(restarts, 0);
}

}  // namespace
}  // namespace orvelune::preview
