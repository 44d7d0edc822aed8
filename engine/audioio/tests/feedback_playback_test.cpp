/*
 * Checks how feedback sounds are spread over ten players, how a refusing output is reported, and
 * how loud a sound arrives at a real server. The player tests replace the output with a recorder
 * and time with a clock moved by hand, so each end time is exact. The last two use the real sound
 * server output, once with no server to reach and once recording what the server's null sink
 * plays.
 */
#include "orvelune/media/feedback_playback.h"

#include <pulse/error.h>
#include <pulse/simple.h>
#include <gtest/gtest.h>

#include <cmath>

#include "sound_server_fixture.h"

namespace orvelune::media {
namespace {

// The playback takes ownership of the output, so everything worth checking sits in a State that
// the test shares and can still read and change.
class FakeOutput final : public FeedbackOutput {
 public:
  struct State {
    bool running = false;
    bool startFails = false;
    std::string reason;
    int starts = 0;
    std::vector<std::pair<std::size_t, std::size_t>> plays;  // player, samples
  };
  explicit FakeOutput(std::shared_ptr<State> state) : state_(std::move(state)) {}
  bool running() const override { return state_->running; }
  bool start(std::string* reason) override {
    // Counted before the outcome is known, so refused attempts are included.
    ++state_->starts;
    if (state_->startFails) {
      *reason = state_->reason;
      return false;
    }
    state_->running = true;
    return true;
  }
  void play(std::size_t player, std::shared_ptr<const std::vector<float>> samples) override {
    state_->plays.emplace_back(player, samples->size());
  }

 private:
  std::shared_ptr<State> state_;
};

// Members are initialised in this order, and playback uses the two before it, so it has to stay
// last. The clock starts at 100 s.
struct Pool {
  std::shared_ptr<FakeOutput::State> output = std::make_shared<FakeOutput::State>();
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(100);
  FeedbackPlayback playback{std::make_unique<FakeOutput>(output), clock};
};

TEST(FeedbackPlayback, ElevenOverlappingSoundsReuseTheOneEndingFirst) {
  Pool pool;
  const std::vector<float> second(48000, 0.25f);
  std::vector<std::size_t> players;
  for (int i = 0; i < 11; ++i) {
    const FeedbackResult result = pool.playback.play(second);
    ASSERT_EQ(result.outcome, FeedbackResult::Played);
    players.push_back(result.player);
    pool.clock->advance(0.1);
  }
  // Each sound lasts 1 s and they begin 0.1 s apart, so the first ten overlap. At the eleventh the
  // clock is at about 101, where player 0 ends: 0 is right whether it counts as just free or as
  // the earliest to end.
  EXPECT_EQ(players, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
  EXPECT_EQ(pool.output->starts, 1);
  EXPECT_EQ(pool.output->plays.back(), (std::pair<std::size_t, std::size_t>{0, 48000}));
}

TEST(FeedbackPlayback, APlayerIsFreeTheMomentItsSoundEnds) {
  Pool pool;
  const std::vector<float> second(48000, 0.0f);
  ASSERT_EQ(pool.playback.play(second).player, 0u);
  // 48000 samples last 1 s, so a sound begun at 100 ends at 101. At 100.999 player 0 is still busy
  // and player 1 is taken; at exactly 101.0 player 0 is free again.
  EXPECT_DOUBLE_EQ(pool.playback.busyUntil()[0], 101.0);
  pool.clock->set(100.999);
  EXPECT_EQ(pool.playback.play(second).player, 1u);
  pool.clock->set(101.0);
  EXPECT_EQ(pool.playback.play(second).player, 0u);

  // All busy: the earliest end wins, the lowest of equals.
  EXPECT_EQ(choosePlayer({5, 3, 3, 4, 9, 9, 9, 9, 9, 9}, 2), 1u);
}

TEST(FeedbackPlayback, AnOutputThatWillNotStartRefusesAndIsTriedAgain) {
  // The second pair has the output give no reason, in which case a general message is expected.
  for (const auto& [reason, message] : {std::pair{"Connection refused", "Connection refused"},
                                        {"", "the feedback audio engine did not start"}}) {
    Pool pool;
    pool.output->startFails = true;
    pool.output->reason = reason;
    const FeedbackResult result = pool.playback.play(std::vector<float>(480, 0.1f));
    EXPECT_EQ(result.outcome, FeedbackResult::Unavailable);
    EXPECT_EQ(result.message, message);
    EXPECT_TRUE(pool.output->plays.empty());
    // A refused sound must not occupy a player, or the next one would be pushed to another for no
    // reason.
    EXPECT_EQ(pool.playback.busyUntil(), PlayerTimes{});

    pool.output->startFails = false;
    EXPECT_EQ(pool.playback.play(std::vector<float>(480, 0.1f)).outcome, FeedbackResult::Played);
    // One refused start and one that worked: the failure is not remembered.
    EXPECT_EQ(pool.output->starts, 2);
  }
}

TEST(FeedbackPlayback, WithoutASoundServerNothingStarts) {
  // Declared before the playback, so it is in place when the output is made and outlives it.
  test_support::NoPulseServer nowhere;
  FeedbackPlayback playback(makeSoundServerFeedbackOutput());
  const FeedbackResult result = playback.play(std::vector<float>(480, 0.1f));
  EXPECT_EQ(result.outcome, FeedbackResult::Unavailable);
  EXPECT_FALSE(result.message.empty());
}

TEST(FeedbackPlayback, SoundsReachTheServerAtTheMixerVolume) {
  test::SoundServer server;
  if (!server.running()) {
    GTEST_SKIP() << "No PulseAudio server could be started here, so feedback sounds on a real sound server are "
                    "not tested: " << server.problem();
  }
  FeedbackPlayback playback(makeSoundServerFeedbackOutput());
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, 48000, 1};
  // -1 leaves a value to the server. Only the last field, the record fragment size, is set: 20 ms
  // is 960 mono float samples, or 3840 bytes, so reads get data in small pieces.
  const pa_buffer_attr buffer{std::uint32_t(-1), std::uint32_t(-1), std::uint32_t(-1), std::uint32_t(-1),
                              std::uint32_t(pa_usec_to_bytes(20000, &spec))};
  int error = 0;
  pa_simple* monitor =
      pa_simple_new(nullptr, "orvelune tests", PA_STREAM_RECORD, "null.monitor", "monitor", &spec, nullptr, &buffer, &error);
  ASSERT_NE(monitor, nullptr) << pa_strerror(error);

  // A full-scale tone of 0.2 s every 0.3 s, so sounds never overlap; a new
  // null sink only starts rendering after a couple of seconds.
  std::vector<float> tone(9600);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = float(std::sin(2 * M_PI * 440.0 * double(i) / 48000));
  std::vector<float> block(4800);
  float peak = 0;
  // Each read blocks for 4800 samples, 0.1 s, which paces the loop: a tone on every third block,
  // and at most about 6 s of waiting. It ends early once a peak of 0.5 shows the sink is
  // rendering.
  for (int i = 0; i < 60 && peak < 0.5f; ++i) {
    if (i % 3 == 0) {
      const FeedbackResult result = playback.play(tone);
      ASSERT_EQ(result.outcome, FeedbackResult::Played) << result.message;
    }
    ASSERT_EQ(pa_simple_read(monitor, block.data(), block.size() * sizeof(float), &error), 0) << pa_strerror(error);
    for (const float sample : block) peak = std::max(peak, std::abs(sample));
  }
  pa_simple_free(monitor);
  // The tone swings to full scale, so the recorded peak is itself the volume applied on the way.
  EXPECT_NEAR(peak, kFeedbackVolume, 0.03);
}

}  // namespace
}  // namespace orvelune::media
