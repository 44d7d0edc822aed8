#include <gtest/gtest.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ov_audio/pcm_player.h"
#include "ov_testing/environment.h"

namespace ov_audio {
namespace {

namespace fs = std::filesystem;
using ov_testing::Environment;
using namespace std::chrono_literals;

// A private PulseAudio server with one null sink, in a folder of its own.
class PulseServer {
 public:
  PulseServer() {
    const char* base = std::getenv("ORVELUNE_TEST_TMP");
    const fs::path root = base ? base : fs::temp_directory_path();
    fs::create_directories(root);
    std::string pattern = (root / "pulse-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    const std::string started = run(
        "pulseaudio --daemonize=yes --exit-idle-time=-1 -n --load='module-null-sink sink_name=null' "
        "--load=module-native-protocol-unix");
    (void)started;
    for (int i = 0; i < 250 && !fs::exists(dir_ / "pulse" / "native"); ++i) std::this_thread::sleep_for(20ms);
  }
  ~PulseServer() {
    run("pulseaudio --kill");
    fs::remove_all(dir_);
  }
  bool running() const { return fs::exists(dir_ / "pulse" / "native"); }
  std::string address() const { return "unix:" + (dir_ / "pulse" / "native").string(); }

 private:
  std::string run(const std::string& command) const {
    const std::string env = "XDG_RUNTIME_DIR='" + dir_.string() + "' HOME='" + dir_.string() + "' ";
    return std::to_string(std::system((env + command + " >/dev/null 2>&1").c_str()));
  }
  fs::path dir_;
};

std::vector<float> tone(double hz, double seconds) {
  std::vector<float> samples(static_cast<std::size_t>(seconds * 48000));
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / 48000));
  return samples;
}

TEST(PulsePlayer, WithoutAServerEveryPlayFailsAndNothingStarts) {
  Environment server("PULSE_SERVER");
  server.set("unix:/nonexistent/orvelune-tests/native");
  const auto player = make_pulse_player("Orvelune tests");
  ASSERT_TRUE(player);
  for (int i = 0; i < 2; ++i) {
    const auto played = player->play(tone(440, 0.01), {48000, 1});
    ASSERT_FALSE(played);
    EXPECT_TRUE(played.error().text.starts_with("sound output unavailable: ")) << played.error().text;
  }
}

TEST(PulsePlayer, ClipsReachTheServersOutput) {
  PulseServer server;
  if (!server.running()) GTEST_SKIP() << "could not start a PulseAudio server for the test";
  Environment address("PULSE_SERVER");
  address.set(server.address());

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
