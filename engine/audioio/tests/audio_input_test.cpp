/*
 * Drives live audio input through a fake backend that plugs devices, fails chosen steps and
 * delivers samples on demand. Creating an input opens a device and starts a capture unit;
 * delivered samples become frames 10 ms apart, which snapshotSeconds() returns as a track. Device
 * changes are acted on from the main queue, so tests that plug, unplug or reformat a device while
 * an input exists call pumpMain() before looking at the result.
 */
#include "orvelune/media/audio_input.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "fake_audio_backend.h"
#include "log_capture.h"
#include "orvelune/exec/queue.h"
#include "orvelune/media/media_input.h"

namespace orvelune::media {
namespace {

using test::FakeAudioBackend;
using Step = FakeAudioBackend::Step;

// Repeats until a pass does nothing, so that work queued by other work runs too. The assertion
// leaves just this function, not the calling test.
void pumpMain() {
  auto main = std::dynamic_pointer_cast<exec::PumpedMainQueue>(exec::mainQueue());
  ASSERT_NE(main, nullptr);
  while (main->pump() > 0) {
  }
}

// Sample i of a 440 Hz sine of half amplitude. The rate must match the device's, or the pitch
// shifts: at 48000 Hz one cycle is about 109 samples.
float tone(std::size_t i, double rate = 48000) { return float(0.5 * std::sin(2 * M_PI * 440.0 * double(i) / rate)); }

// The rows follow the order in which an input is opened, and the backend's codes differ from step
// to step, so a code passed on from the wrong step shows up. A status of 0 marks failures the
// input finds by itself, such as a device that reads back as another one or a format without
// channels.
TEST(AudioInput, ReportsEachFailingStepWithItsMessage) {
  const struct {
    const char* name;
    std::function<void(FakeAudioBackend&)> setup;
    std::string uid;
    const char* message;
    int status;
  } cases[] = {
      {"no such device", [](FakeAudioBackend&) {}, "usb", "That audio input isn't available.", 0},
      {"no default input", [](FakeAudioBackend& b) { b.plug("usb"); }, "", "That audio input isn't available.", 0},
      {"capture missing", [](FakeAudioBackend& b) { b.unitMissing = true; }, "usb",
       "Couldn't create the audio input.", -50},
      {"capture refused", [](FakeAudioBackend& b) { b.failures[Step::MakeUnit] = 7; }, "usb",
       "Couldn't create the audio input.", 7},
      {"device refused", [](FakeAudioBackend& b) { b.failures[Step::SetDevice] = 11; }, "usb",
       "Couldn't open the selected audio input.", 11},
      {"device unreadable", [](FakeAudioBackend& b) { b.failures[Step::CurrentDevice] = 12; }, "usb",
       "Couldn't use the selected audio input.", 12},
      {"another device", [](FakeAudioBackend& b) { b.wrongDeviceReadBack = true; }, "usb",
       "Couldn't use the selected audio input.", 0},
      {"format unreadable", [](FakeAudioBackend& b) { b.failures[Step::DeviceFormat] = 13; }, "usb",
       "The audio input has no signal format (is it connected?).", 13},
      {"no sample rate", [](FakeAudioBackend& b) { b.reformat("usb", {0, 2}); }, "usb",
       "The audio input has no signal format (is it connected?).", 0},
      {"no channels", [](FakeAudioBackend& b) { b.reformat("usb", {48000, 0}); }, "usb",
       "The audio input has no signal format (is it connected?).", 0},
      {"format refused", [](FakeAudioBackend& b) { b.failures[Step::SetCaptureFormat] = 14; }, "usb",
       "Couldn't configure the audio input format.", 14},
      {"slice size refused", [](FakeAudioBackend& b) { b.failures[Step::SetMaximumFrames] = 15; }, "usb",
       "Couldn't configure the audio input buffer.", 15},
      {"slice size unreadable", [](FakeAudioBackend& b) { b.failures[Step::ReadMaximumFrames] = 16; }, "usb",
       "Couldn't read the audio input buffer size.", 16},
      {"no room for samples", [](FakeAudioBackend& b) { b.maximumReadBack = 0; }, "usb",
       "Couldn't allocate the audio input buffer.", 0},
      {"callback refused", [](FakeAudioBackend& b) { b.failures[Step::SetInputCallback] = 17; }, "usb",
       "Couldn't configure audio input capture.", 17},
      {"start refused", [](FakeAudioBackend& b) { b.failures[Step::Start] = 18; }, "usb",
       "Couldn't start the selected audio input.", 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto backend = std::make_shared<FakeAudioBackend>();
    // The name is turned into a string so that the text is compared, not the pointers.
    if (std::string(c.name) != "no such device") backend->plug("usb");
    c.setup(*backend);
    // A new capture for each row, so the count of one below can't include a line from an earlier
    // row.
    test::LogCapture log;
    AudioError error;
    EXPECT_EQ(OVLAudioInput::create(backend, c.uid, &error), nullptr);
    EXPECT_EQ(error.message, c.message);
    EXPECT_EQ(error.domain, "studio.quillfen.orvelune.audio");
    EXPECT_EQ(error.code, 1);
    EXPECT_EQ(log.count("3 audio: audio input: " + std::string(c.message) + " (" + std::to_string(c.status) + ")"),
              1u);
    // A failure at any step, even the last, must leave neither a running unit nor a listener
    // behind.
    EXPECT_EQ(backend->running(), nullptr);
    EXPECT_EQ(backend->systemListeners() + backend->deviceListeners(), 0u);
  }
}

TEST(AudioInput, StartsOnTheChosenDeviceAndLogsItsFormat) {
  // The two devices differ, and the chosen one isn't the first plugged, so opening just any device
  // would fail the checks.
  auto backend = std::make_shared<FakeAudioBackend>();
  backend->plug("internal");
  const AudioDeviceId usb = backend->plug("usb", {44100, 1});
  test::LogCapture log;
  AudioError error;
  auto input = OVLAudioInput::create(backend, "usb", &error);
  ASSERT_NE(input, nullptr) << error.message;
  ASSERT_NE(backend->running(), nullptr);
  EXPECT_EQ(backend->running()->device(), usb);
  EXPECT_EQ(backend->running()->format().sampleRate, 44100);
  EXPECT_EQ(log.count("1 audio: audio input at 44100 Hz, 1 channels"), 1u);
}

TEST(AudioInput, RefusesSlicesLargerThanItsBuffer) {
  auto backend = std::make_shared<FakeAudioBackend>();
  backend->plug("usb", {48000, 1});
  AudioError error;
  auto input = OVLAudioInput::create(backend, "usb", &error);
  ASSERT_NE(input, nullptr);
  // The outer list holds one vector per channel, here a single one. Twice the accepted size is
  // refused with an error, and the next delivery shows that the input still works afterwards.
  EXPECT_EQ(backend->deliver({std::vector<float>(8192)}), -10874);
  EXPECT_EQ(backend->deliver({std::vector<float>(4096)}), 0);
}

TEST(AudioInput, AnalysesEachChannelWithTheirAverageAsTheMix) {
  const struct {
    const char* name;
    AudioStreamFormat format;
    // Gives the sample for a channel and a sample index, in that order.
    std::function<float(std::size_t, std::size_t)> sample;
    bool leftSounds, rightSounds, mixSounds;
  } cases[] = {
      {"left only", {48000, 2}, [](std::size_t c, std::size_t i) { return c == 0 ? tone(i) : 0.0f; }, true, false,
       true},
      // Opposite channels cancel in the average although each is loud.
      {"opposite channels", {48000, 2}, [](std::size_t c, std::size_t i) { return c == 0 ? tone(i) : -tone(i); },
       true, true, false},
      {"one channel on both sides", {48000, 1}, [](std::size_t, std::size_t i) { return tone(i); }, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto backend = std::make_shared<FakeAudioBackend>();
    backend->plug("usb", c.format);
    AudioError error;
    auto input = OVLAudioInput::create(backend, "usb", &error);
    ASSERT_NE(input, nullptr);
    // Half a second makes 50 frames, of which the snapshot below takes the newest 10.
    backend->deliverSeconds(0.5, c.sample);
    auto track = input->snapshotSeconds(0.1, 10.0);
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->frames.size(), 10u);
    const AudioFrame& frame = track->frames.back();
    EXPECT_EQ(frame[audio_index::kBlockA + audio_block::kPower] > 0.01f, c.leftSounds);
    EXPECT_EQ(frame[audio_index::kBlockB + audio_block::kPower] > 0.01f, c.rightSounds);
    // With the tone on the left alone, the average peaks at 0.25 and must still count as sounding.
    EXPECT_EQ(frame[audio_index::kLevel] > 0.5f, c.mixSounds);
    if (c.format.channels == 1) {
      // Exactly equal, not just close: a single channel has to give both sides the same values.
      EXPECT_EQ(frame[audio_index::kBlockA + audio_block::kPower], frame[audio_index::kBlockB + audio_block::kPower]);
    }
  }
}

// The second argument of snapshotSeconds() is the time given to the newest frame, and the earlier
// ones count back from it. frameOffset is the number of frames since the start that came before
// the snapshot's first.
TEST(AudioInput, SnapshotsEndAtTheGivenTimeAndNumberFramesSinceTheStart) {
  auto backend = std::make_shared<FakeAudioBackend>();
  backend->plug("usb");
  AudioError error;
  auto input = OVLAudioInput::create(backend, "usb", &error);
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->snapshotSeconds(23, 100), nullptr);  // nothing arrived yet

  const std::uint64_t before = input->sequence();
  backend->deliverSeconds(5, [](std::size_t, std::size_t i) { return tone(i); });
  EXPECT_GT(input->sequence(), before);
  const struct {
    double seconds;
    std::size_t frames;
    // Five seconds make 500 frames. Asking for 23 s returns all of them from 0; asking for 1 s
    // returns the last 100, so the offset is 400; 0.05 s gives 5 frames and 495.
    std::int64_t frameOffset;
  } cases[] = {{23, 500, 0}, {1, 100, 400}, {0.05, 5, 495}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    auto track = input->snapshotSeconds(c.seconds, 100);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->frames.size(), c.frames);
    EXPECT_EQ(track->frameOffset, c.frameOffset);
    // For 100 frames the first lies 99 steps before the end: 100 - 0.99 = 99.01.
    EXPECT_NEAR(track->start, 100 - 0.01 * double(c.frames - 1), 1e-9);
    EXPECT_EQ(track->root, nullptr);
  }

  // The history holds the last 23 seconds.
  backend->deliverSeconds(20, [](std::size_t, std::size_t i) { return tone(i); });
  // By now 25 s have arrived, or 2500 frames. The history keeps 2300, so the first 200 are gone
  // and the offset is 200, although 30 s were asked for.
  auto track = input->snapshotSeconds(30, 100);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->frames.size(), 2300u);
  EXPECT_EQ(track->frameOffset, 200);
}

TEST(AudioInput, NoSnapshotOnceSoundStopsArriving) {
  auto backend = std::make_shared<FakeAudioBackend>();
  backend->plug("usb");
  AudioError error;
  auto input = OVLAudioInput::create(backend, "usb", &error);
  ASSERT_NE(input, nullptr);
  backend->deliverSeconds(0.2, [](std::size_t, std::size_t) { return 0.0f; });
  EXPECT_NE(input->snapshotSeconds(23, 1), nullptr);  // silence is still sound arriving
  // Real time has to pass here, since the input measures how long ago sound last came. The request
  // after the pause is the same as before it, so the wait alone makes the difference.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(input->snapshotSeconds(23, 1), nullptr);
}

TEST(AudioInput, ClosesWhenItsDeviceIsUnpluggedAndResumesWhenItReturns) {
  auto backend = std::make_shared<FakeAudioBackend>();
  backend->plug("usb");
  AudioError error;
  auto input = OVLAudioInput::create(backend, "usb", &error);
  ASSERT_NE(input, nullptr);
  backend->deliverSeconds(1, [](std::size_t, std::size_t i) { return tone(i); });

  // Begins after the input has opened, so the lines of the first start aren't captured.
  test::LogCapture log;
  backend->unplug("usb");
  pumpMain();
  EXPECT_EQ(backend->running(), nullptr);
  // The second of sound delivered before the unplugging must not be served once the device is
  // gone.
  EXPECT_EQ(input->snapshotSeconds(23, 1), nullptr);
  EXPECT_EQ(log.count("3 audio: audio input didn't restart: That audio input isn't available."), 1u);

  // Comes back with another rate and channel count, so the input has to read the format again
  // instead of reusing the old one.
  const AudioDeviceId again = backend->plug("usb", {44100, 1});
  pumpMain();
  ASSERT_NE(backend->running(), nullptr);
  EXPECT_EQ(backend->running()->device(), again);
  backend->deliverSeconds(0.5, [](std::size_t, std::size_t i) { return tone(i, 44100); });
  auto track = input->snapshotSeconds(23, 1);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->frameOffset, 0);  // counted afresh since the restart
  // The new half second alone; with the earlier second kept there would be 150.
  EXPECT_EQ(track->frames.size(), 50u);
}

TEST(AudioInput, ReopensWhenTheDeviceChangesItsFormat) {
  auto backend = std::make_shared<FakeAudioBackend>();
  backend->plug("usb");
  AudioError error;
  auto input = OVLAudioInput::create(backend, "usb", &error);
  ASSERT_NE(input, nullptr);
  // Created after the first opening, so the line counted below can only come from the reopening.
  test::LogCapture log;
  backend->reformat("usb", {96000, 2});
  pumpMain();
  ASSERT_NE(backend->running(), nullptr);
  EXPECT_EQ(backend->running()->format().sampleRate, 96000);
  // The new format must be logged exactly once, so one change must not reopen the input twice.
  EXPECT_EQ(log.count("1 audio: audio input at 96000 Hz, 2 channels"), 1u);
}

TEST(AudioInput, FollowsTheDefaultInputOnlyWhenNoDeviceIsChosen) {
  auto backend = std::make_shared<FakeAudioBackend>();
  const AudioDeviceId a = backend->plug("a");
  const AudioDeviceId b = backend->plug("b");
  backend->setDefault("a");
  AudioError error;
  {
    auto following = OVLAudioInput::create(backend, "", &error);
    ASSERT_NE(following, nullptr);
    EXPECT_EQ(backend->running()->device(), a);
    // Device a stays plugged in, so the move to b is due to the new default and not to a lost
    // device.
    backend->setDefault("b");
    pumpMain();
    ASSERT_NE(backend->running(), nullptr);
    EXPECT_EQ(backend->running()->device(), b);
  }
  backend->setDefault("a");
  auto fixed = OVLAudioInput::create(backend, "a", &error);
  ASSERT_NE(fixed, nullptr);
  // Kept to compare addresses: a restart on the same device would pass the device check but
  // normally bring a new unit.
  const auto* unit = backend->running();
  backend->setDefault("b");
  backend->plug("c");  // another device in the list does not concern it either
  pumpMain();
  EXPECT_EQ(backend->running(), unit);
  EXPECT_EQ(backend->running()->device(), a);
}

TEST(AudioInput, StopEndsCaptureForGood) {
  auto backend = std::make_shared<FakeAudioBackend>();
  backend->plug("usb");
  AudioError error;
  auto input = OVLAudioInput::create(backend, "usb", &error);
  ASSERT_NE(input, nullptr);
  input->stop();
  EXPECT_EQ(backend->running(), nullptr);
  EXPECT_EQ(backend->systemListeners() + backend->deviceListeners(), 0u);
  // The input object still exists here, so this shows that stop() itself ends the restarting, not
  // the destruction.
  backend->unplug("usb");
  backend->plug("usb");
  pumpMain();
  EXPECT_EQ(backend->running(), nullptr);

  // Destruction stops too, and a notice already on its way finds nothing.
  auto other = OVLAudioInput::create(backend, "usb", &error);
  ASSERT_NE(other, nullptr);
  // The order matters: the unplugging comes while the input lives, the input is destroyed, and
  // only then does the queue run. A notice left in the queue must cope with the input being gone.
  backend->unplug("usb");
  other.reset();
  pumpMain();
  EXPECT_EQ(backend->running(), nullptr);
  // Covers both inputs, the stopped one and the destroyed one; neither may leave a listener
  // registered.
  EXPECT_EQ(backend->systemListeners() + backend->deviceListeners(), 0u);
}

}  // namespace
}  // namespace orvelune::media
