// Capture through a real sound server: a private PulseAudio daemon with a
// null sink, whose monitor source hears what is played into the sink.
#include <pulse/simple.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "log_capture.h"
#include "orvelune/testing/eventually.h"
#include "sound_server_fixture.h"
#include "orvelune/exec/queue.h"
#include "orvelune/media/audio_input.h"
#include "orvelune/media/media_input.h"

namespace orvelune::media {
namespace {

// Plays a loud 440 Hz tone into the null sink until told to stop.
class TonePlayer {
 public:
  TonePlayer() {
    thread_ = std::thread([this] {
      const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, 48000, 2};
      // A short buffer: the sink plays (and its monitor hears) at once.
      pa_buffer_attr buffer{std::uint32_t(-1), std::uint32_t(pa_usec_to_bytes(50000, &spec)), std::uint32_t(-1),
                            std::uint32_t(-1), std::uint32_t(-1)};
      int error = 0;
      pa_simple* stream =
          pa_simple_new(nullptr, "orvelune tests", PA_STREAM_PLAYBACK, "null", "tone", &spec, nullptr, &buffer, &error);
      if (stream == nullptr) return;
      std::vector<float> block(2 * 480);
      for (std::size_t at = 0; !stop_; at += 480) {
        for (std::size_t i = 0; i < 480; ++i) {
          block[2 * i] = block[2 * i + 1] = float(0.5 * std::sin(2 * M_PI * 440.0 * double(at + i) / 48000));
        }
        if (pa_simple_write(stream, block.data(), block.size() * sizeof(float), &error) < 0) break;
      }
      pa_simple_free(stream);
    });
  }
  ~TonePlayer() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Pumps the main queue until `done` holds (checked every few milliseconds:
// capture posts nothing there).
template <typename Done>
bool pumpUntil(Done done) {
  auto main = std::dynamic_pointer_cast<exec::PumpedMainQueue>(exec::mainQueue());
  return test_support::eventually([&] {
    main->pump();
    return done();
  });
}

bool hearsTone(OVLAudioInput& input) {
  return pumpUntil([&] {
    auto track = input.snapshotSeconds(0.2, detail::hostSeconds());
    return track != nullptr && !track->frames.empty() && track->frames.back()[audio_index::kLevel] > 0.5f;
  });
}

TEST(SoundServerCapture, HearsTheMonitorOfANullSinkAcrossAReplug) {
  test::SoundServer server;
  if (!server.running()) {
    GTEST_SKIP() << "No PulseAudio server could be started here, so capture from a real sound server is not "
                    "tested: " << server.problem();
  }
  auto backend = soundServerInputBackend();
  bool listed = false;
  for (const AudioDeviceInfo& device : backend->inputDevices()) listed |= device.uid == "null.monitor" && device.monitor;
  EXPECT_TRUE(listed);

  // A new null sink renders its first block two seconds after it appears;
  // sound comes in real time after that.
  auto tone = std::make_unique<TonePlayer>();
  test::LogCapture log;
  AudioError error;
  auto input = OVLAudioInput::create("null.monitor", &error);
  ASSERT_NE(input, nullptr) << error.message;
  EXPECT_EQ(log.count("1 audio: audio input at "), 1u);
  EXPECT_TRUE(hearsTone(*input));

  // The sink goes away: the input closes; it comes back: capture resumes.
  ASSERT_TRUE(server.control("unload-module module-null-sink"));
  EXPECT_TRUE(
      pumpUntil([&] { return log.count("3 audio: audio input didn't restart: That audio input isn't available.") > 0; }));
  tone.reset();
  ASSERT_TRUE(server.control("load-module module-null-sink sink_name=null"));
  tone = std::make_unique<TonePlayer>();
  EXPECT_TRUE(hearsTone(*input));
  input->stop();
}

TEST(SoundServerCapture, WithoutAServerNoInputIsAvailable) {
  test_support::NoPulseServer nowhere;
  EXPECT_TRUE(soundServerInputBackend()->inputDevices().empty());
  for (const char* uid : {"", "null.monitor"}) {
    AudioError error;
    EXPECT_EQ(OVLAudioInput::create(uid, &error), nullptr);
    EXPECT_EQ(error.message, "That audio input isn't available.");
  }
}

}  // namespace
}  // namespace orvelune::media
