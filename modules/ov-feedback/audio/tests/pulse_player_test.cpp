#include <gtest/gtest.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "ov_audio/pcm_player.h"
#include "orvelune/testing/pulse_server.h"

namespace ov_audio {
namespace {

std::vector<float> tone(double hz, double seconds) {
  std::vector<float> samples(static_cast<std::size_t>(seconds * 48000));
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / 48000));
  return samples;
}

TEST(PulsePlayer, WithoutAServerEveryPlayFailsAndNothingStarts) {
  orvelune::test_support::NoPulseServer nowhere;
  const auto player = make_pulse_player("Orvelune tests");
  ASSERT_TRUE(player);
  for (int i = 0; i < 2; ++i) {
    const auto played = player->play(tone(440, 0.01), {48000, 1});
    ASSERT_FALSE(played);
    EXPECT_TRUE(played.error().text.starts_with("sound output unavailable: ")) << played.error().text;
  }
}

TEST(PulsePlayer, ClipsReachTheServersOutput) {
  orvelune::test_support::PulseServer server;
  if (!server.running()) GTEST_SKIP() << "could not start a PulseAudio server for the test: " << server.problem();

  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, 48000, 1};
  // Small fragments, so the recording arrives as it is made.
  const pa_buffer_attr buffer{static_cast<std::uint32_t>(-1), 0, 0, 0, 4 * 960};
  int error = 0;
  pa_simple* recorder = pa_simple_new(nullptr, "Orvelune tests", PA_STREAM_RECORD, "null.monitor", "monitor",
                                      &spec, nullptr, &buffer, &error);
  ASSERT_TRUE(recorder) << pa_strerror(error);
  // A new null sink's monitor delivers nothing at first; play only once it
  // flows, or a loaded machine can lose the clips.
  std::vector<float> warmup(4800);
  ASSERT_EQ(pa_simple_read(recorder, warmup.data(), warmup.size() * sizeof(float), &error), 0)
      << pa_strerror(error);

  auto player = make_pulse_player("Orvelune tests");
  ASSERT_TRUE(player->play(tone(440, 0.3), {48000, 1}));
  ASSERT_TRUE(player->play(tone(660, 0.3), {48000, 1}));  // overlapping clips mix

  std::vector<float> captured(24000);
  ASSERT_EQ(pa_simple_read(recorder, captured.data(), captured.size() * sizeof(float), &error), 0)
      << pa_strerror(error);
  pa_simple_free(recorder);
  float peak = 0;
  for (float s : captured) peak = std::max(peak, std::abs(s));
  EXPECT_GT(peak, 0.3f);

  // Ending the player while a clip still plays is harmless.
  ASSERT_TRUE(player->play(tone(440, 1.0), {48000, 1}));
  player.reset();
}

}  // namespace
}  // namespace ov_audio
