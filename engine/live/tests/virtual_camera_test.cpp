/*
 * Drives the virtual camera output against a sink host in the same process, which plays the
 * camera's side of the stream. The clock is a number the tests set and the repeat task runs only
 * on fire(), so the two-second retry and the half-second repeat need no real waiting. Frames are
 * sent asynchronously: a test calls waitForSends() before it looks at what the host has pending.
 * Each test has a temporary folder of its own for the stream.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>

#include "orvelune/live/virtual_camera_output.h"
#include "test_support.h"

namespace orvelune::live {
namespace {

namespace cs = camera_stream;

// Timers that run only when the test fires them, and a clock it moves.
struct ManualTimers {
  // Weak, so that the handle given to the output is what keeps a task alive; once the output drops
  // it, fire() skips the entry.
  std::vector<std::weak_ptr<std::function<void()>>> repeating;
  void fire() {
    for (auto& weak : repeating) {
      if (auto task = weak.lock()) (*task)();
    }
  }
};

struct VirtualCameraTest : ::testing::Test {
  void SetUp() override {
    // Short: the control socket's path must fit a socket address.
    char made[] = "/tmp/ovcam-XXXXXX";
    // mkdtemp writes the chosen name over the X's in `made`, so the array has to be writable.
    ASSERT_NE(mkdtemp(made), nullptr);
    folder = made;
    streamName = folder + "/sink";
    OVLOutputEnvironment environment;
    environment.mainQueue = main;
    // This and the timer callback capture the fixture, so the output must not outlive it.
    environment.clock = [this] { return now.load(); };
    environment.repeating = [this](double seconds, std::function<void()> task) -> std::shared_ptr<void> {
      // Checks the repeat interval the output asks for, since the manual timer itself ignores it.
      EXPECT_EQ(seconds, 0.5);
      auto shared = std::make_shared<std::function<void()>>(std::move(task));
      timers.repeating.push_back(shared);
      return shared;
    };
    output = OVLVirtualCameraOutput::create(nullptr, environment, streamName);  // fed drawn frames by hand
  }
  void TearDown() override {
    // The output goes first, while the host's stream is still there; the folder is removed once
    // both are finished with it.
    output.reset();
    host.close();
    std::filesystem::remove_all(folder);
  }

  // A frame whose every pixel is `value` in all four bytes.
  media::PixelBufferRef frame(std::uint8_t value) {
    auto buffer = media::PixelBuffer::create(media::PixelFormat::BGRA8, cs::kWidth, cs::kHeight);
    // Filled row by row through row(), so nothing is assumed about padding between rows.
    for (int y = 0; y < int(cs::kHeight); ++y) std::memset(buffer->row(0, y), value, cs::kBytesPerRow);
    return buffer;
  }

  std::shared_ptr<exec::PumpedMainQueue> main = std::make_shared<exec::PumpedMainQueue>();
  // Atomic, so that the clock may also be read from another thread while a test moves it.
  std::atomic<double> now{100};
  ManualTimers timers;
  std::string folder;
  std::string streamName;
  cs::SinkHost host;
  std::shared_ptr<OVLVirtualCameraOutput> output;
};

// With the clock at 100, enabling tries once and the first ask tries again. At 101.5 the camera
// exists but only 1.5 s have passed, so no try is made; at 102.5 the wait is over and the output
// connects.
TEST_F(VirtualCameraTest, WithoutTheCameraProcessItRetriesAtMostEveryTwoSeconds) {
  test::LogCapture log;
  output->setEnabled(true);
  EXPECT_FALSE(output->connected());
  EXPECT_FALSE(output->deviceFound());
  const std::string notFound = "camera: device not found (installed, approved, camera access allowed?)";
  ASSERT_EQ(log.messages(), std::vector<std::string>{notFound});
  EXPECT_EQ(log.entries()[0].level, log::Level::Info);
  EXPECT_EQ(log.entries()[0].category, "output");

  EXPECT_FALSE(output->wantsFrames());  // the first ask after enabling tries once more
  EXPECT_EQ(log.messages().size(), 2u);
  ASSERT_EQ(host.create(streamName), 0);
  now = now + 1.5;
  EXPECT_FALSE(output->wantsFrames()) << "within 2 s of the last try";
  now = now + 1;
  EXPECT_TRUE(output->wantsFrames());
  EXPECT_TRUE(output->deviceFound());
  // The device is identified by the process id of its host, which here is the test itself.
  EXPECT_EQ(output->findDevice(), std::uint32_t(getpid()));
  EXPECT_EQ(log.messages().back(), "camera: connected");
  // A connected output enters its own process id as the stream's producer.
  EXPECT_EQ(host.header().producerPid.load(), getpid());
}

TEST_F(VirtualCameraTest, SendsFramesAndRepeatsTheLastEveryHalfSecond) {
  ASSERT_EQ(host.create(streamName), 0);
  output->setEnabled(true);
  ASSERT_TRUE(output->connected());
  output->frameRendered(frame(0x42));
  output->waitForSends();
  ASSERT_EQ(host.pending(), 1u);
  const cs::FrameRecord& first = host.oldest();
  EXPECT_EQ(first.sequence, 0u);
  EXPECT_EQ(first.hostTime, 100);
  EXPECT_EQ(first.width, 1920u);
  EXPECT_EQ(first.height, 1080u);
  EXPECT_EQ(first.pixelFormat, cs::kPixelFormatBGRA);
  EXPECT_EQ(first.primaries, cs::kBT709);
  EXPECT_EQ(host.oldestBytes()[0], 0x42);
  // The last byte as well as the first, to show that the copy reaches the end of the frame.
  EXPECT_EQ(host.oldestBytes()[cs::kFrameBytes - 1], 0x42);
  // Empties the stream, so the one frame pending after the timer fires can only be the repeat.
  host.consumeOldest();

  // A still picture: the same frame again, with a fresh host time.
  now = 100.5;
  timers.fire();
  output->waitForSends();
  ASSERT_EQ(host.pending(), 1u);
  EXPECT_EQ(host.oldest().sequence, 1u);
  EXPECT_EQ(host.oldest().hostTime, 100.5);
  EXPECT_EQ(host.oldestBytes()[1000], 0x42);
}

// Frames 1 to 5 are sent while nothing is consumed. The stream keeps 1, 2 and 3, and drops 4 and
// 5: a full stream refuses new frames and doesn't overwrite old ones.
TEST_F(VirtualCameraTest, AFullStreamDropsNewFrames) {
  ASSERT_EQ(host.create(streamName), 0);
  output->setEnabled(true);
  for (std::uint8_t value = 1; value <= 5; ++value) output->frameRendered(frame(value));
  output->waitForSends();
  EXPECT_EQ(host.pending(), cs::kCapacity);
  for (std::uint8_t value = 1; value <= 3; ++value) {
    EXPECT_EQ(host.oldestBytes()[0], value);
    host.consumeOldest();
  }
  EXPECT_EQ(host.pending(), 0u);
  // The camera caught up: the next frame goes in.
  output->frameRendered(frame(9));
  output->waitForSends();
  ASSERT_EQ(host.pending(), 1u);
  EXPECT_EQ(host.oldestBytes()[0], 9);
}

TEST_F(VirtualCameraTest, DisablingDiscardsTheLastFrame) {
  ASSERT_EQ(host.create(streamName), 0);
  output->setEnabled(true);
  output->frameRendered(frame(7));
  output->waitForSends();
  // Takes the sent frame out, so that anything pending at the end would have to be a resend.
  host.consumeOldest();
  output->setEnabled(false);
  EXPECT_EQ(output->lastFrame(), nullptr);
  // Disabling also gives up the producer's place, which leaves the stream free for another
  // application.
  EXPECT_EQ(host.header().producerPid.load(), 0);
  output->setEnabled(true);
  timers.fire();
  output->waitForSends();
  EXPECT_EQ(host.pending(), 0u) << "the old picture is not sent again";
}

TEST_F(VirtualCameraTest, ConnectionFailuresAreLogged) {
  test::LogCapture log;
  ASSERT_EQ(host.create(streamName), 0);
  // The parent is a running process other than this one, so its claim on the stream counts as
  // held; the 16 in the log is EBUSY.
  host.header().producerPid.store(getppid());  // another application holds the stream
  output->setEnabled(true);
  EXPECT_FALSE(output->connected());
  EXPECT_EQ(log.messages().back(), "camera: couldn't start the sink stream (16)");
  EXPECT_EQ(log.entries().back().level, log::Level::Error);
  // Switched off so that the next setEnabled(true) makes a fresh attempt.
  output->setEnabled(false);

  host.header().producerPid.store(0);
  host.header().capacity = 7;  // a stream this side does not speak
  output->setEnabled(true);
  EXPECT_EQ(log.messages().back(), "camera: the device has no sink stream");
}

TEST_F(VirtualCameraTest, AsksForThePictureHeightThatCoversItsFrame) {
  struct Case {
    output::OVLOutputFit fit;
    double aspect;
    std::uint64_t height;
  };
  // The frame is 1920x1080. Fitting 21:9 is bound by the width: 1920 / (21/9) = 822.9, rounded to
  // 823. Filling with 4:3 needs the full width too, 1920 / (4/3) = 1440, more than the frame
  // shows. The other cases are bound by the height, 1080.
  const Case cases[] = {
      {output::OVLOutputFit::fit, 4.0 / 3, 1080},      {output::OVLOutputFit::fill, 4.0 / 3, 1440},
      {output::OVLOutputFit::fit, 21.0 / 9, 823},      {output::OVLOutputFit::fill, 21.0 / 9, 1080},
      {output::OVLOutputFit::stretch, 4.0 / 3, 1080},
  };
  for (const Case& c : cases) {
    output->setFit(c.fit);
    EXPECT_EQ(output->pictureHeightForAspect(c.aspect), c.height) << int(c.fit) << " " << c.aspect;
  }
}

TEST_F(VirtualCameraTest, SinkHostReplacesTheLeftoversOfADeadCameraProcess) {
  // With no umask the files show exactly the mode the host asked for; a usual umask could hide
  // permissions that are too wide. The old mask is put back right after.
  const mode_t previous = umask(0);
  ASSERT_EQ(host.create(streamName), 0);
  umask(previous);
  struct stat info {};
  ASSERT_EQ(stat(streamName.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "only its owner may use the stream";
  ASSERT_EQ(stat(cs::controlSocketPath(streamName).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "only its owner may connect";
  cs::SinkHost second;
  // The first host's process is alive, so its stream can't be taken over.
  EXPECT_EQ(second.create(streamName), EBUSY);
  // The consumer's process id decides whether a stream is live. With a dead one find() ignores the
  // stream and create() may replace it.
  host.header().consumerPid.store(0x7ffffff0);  // a process that does not exist
  EXPECT_FALSE(cs::SinkQueue::find(nullptr, streamName));
  EXPECT_EQ(second.create(streamName), 0);
  EXPECT_TRUE(cs::SinkQueue::find(nullptr, streamName));
}

}  // namespace
}  // namespace orvelune::live
