/*
 * Tests the camera code from format negotiation, frame rates and pixel conversion up to a whole
 * source and the search for devices. FakeCamera stands in for the hardware: it plays back queued
 * frames and then returns a chosen status. Its Shared state lives outside it, because the source
 * takes ownership of the camera while the test still needs to set up and check what happened. The
 * source tests need a Vulkan device and are skipped without one.
 */
#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <deque>
#include <mutex>

#include "orvelune/live/camera_source.h"
#include "shared_device.h"
#include "test_support.h"

namespace orvelune::live {
namespace {

using test::mainQueue;

// A camera that offers the formats it is told, hands out the frames queued
// on it and then reports what it is told (ENODEV: unplugged).
class FakeCamera : public OVLCameraDevice {
 public:
  // Guarded by the mutex, as the camera may be driven from another thread than the test's.
  struct Shared {
    std::mutex mutex;
    std::deque<std::vector<std::uint8_t>> frames;
    // Returned by next() once the frames run out. The default, a timeout, stands for a camera that
    // is still there but has nothing new.
    int endStatus = ETIMEDOUT;
    int released = 0;
    bool stopped = false;
  };

  FakeCamera(OVLCameraFormat active, std::vector<std::uint32_t> offered, std::shared_ptr<Shared> shared)
      : active_(active), offered_(std::move(offered)), shared_(std::move(shared)) {}

  std::vector<std::uint32_t> pixelFormats() override { return offered_; }
  std::optional<OVLCameraFormat> format() override { return active_; }
  // Accepts any pixel format but keeps its own picture size, and writes the result back through
  // the reference, as a driver may adjust what it is asked for.
  int setFormat(OVLCameraFormat& format) override {
    ++setFormatCalls;
    active_.pixelFormat = format.pixelFormat;
    active_.bytesPerLine = 0;
    format = active_;
    return 0;
  }
  std::optional<std::pair<std::uint32_t, std::uint32_t>> frameInterval() override { return interval; }
  int start() override { return startStatus; }
  // Never waits: the timeout argument is ignored and an empty queue returns endStatus at once.
  int next(Buffer& buffer, int) override {
    std::lock_guard guard(shared_->mutex);
    if (shared_->frames.empty()) return shared_->endStatus;
    // Moved into a member so that buffer.data stays valid after the pop, until the next frame
    // replaces it.
    current_ = std::move(shared_->frames.front());
    shared_->frames.pop_front();
    buffer.data = current_.data();
    buffer.bytes = current_.size();
    buffer.timestamp = 1234.5;
    buffer.index = 0;
    return 0;
  }
  void release(const Buffer&) override {
    std::lock_guard guard(shared_->mutex);
    ++shared_->released;
  }
  void stop() override {
    std::lock_guard guard(shared_->mutex);
    shared_->stopped = true;
  }

  // Seconds per frame as a fraction, so 1/30 means 30 frames per second.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> interval = std::pair(1u, 30u);
  int startStatus = 0;
  int setFormatCalls = 0;

 private:
  OVLCameraFormat active_;
  std::vector<std::uint32_t> offered_;
  std::shared_ptr<Shared> shared_;
  std::vector<std::uint8_t> current_;
};

TEST(CameraFormat, KeepsAConvertibleActiveFormatElseTakesTheFirstConvertibleOffer) {
  struct Case {
    std::uint32_t active;
    std::vector<std::uint32_t> offered;
    std::optional<std::uint32_t> chosen;
  };
  // YUYV is kept although MJPEG is offered first. H264 can't be converted, so the second case
  // moves to the first offer that can, MJPEG, and the third has no choice left.
  const Case cases[] = {
      {V4L2_PIX_FMT_YUYV, {V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_YUYV}, V4L2_PIX_FMT_YUYV},
      {V4L2_PIX_FMT_H264, {V4L2_PIX_FMT_H264, V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_YUYV}, V4L2_PIX_FMT_MJPEG},
      {V4L2_PIX_FMT_H264, {V4L2_PIX_FMT_H264}, std::nullopt},
  };
  for (const Case& c : cases) {
    // The fake keeps its 640-wide size through setFormat(), so the width below shows that
    // negotiation changed the pixel format alone.
    FakeCamera camera({c.active, 640, 480, 0, 0}, c.offered, std::make_shared<FakeCamera::Shared>());
    auto chosen = negotiateCameraFormat(camera);
    ASSERT_EQ(chosen.has_value(), c.chosen.has_value());
    if (chosen) {
      EXPECT_EQ(chosen->pixelFormat, *c.chosen);
      EXPECT_EQ(chosen->width, 640);
    }
  }
}

TEST(CameraFormat, FrameRateComesFromTheIntervalClampedTo5To240) {
  using Interval = std::optional<std::pair<std::uint32_t, std::uint32_t>>;
  // The rate is the interval turned over: 1/1000 s gives 1000, cut to 240, and 1/1 s gives 1,
  // raised to 5. 1001/30000 s stays about 29.97. A missing interval or a zero on either side falls
  // back to 30.
  const std::pair<Interval, double> cases[] = {
      {std::pair(1u, 1000u), 240}, {std::pair(1u, 1u), 5},     {std::pair(1001u, 30000u), 30000.0 / 1001},
      {std::nullopt, 30},          {std::pair(0u, 30u), 30},    {std::pair(1u, 0u), 30},
  };
  for (const auto& [interval, rate] : cases) EXPECT_DOUBLE_EQ(cameraFrameRate(interval), rate);
}

std::array<std::uint8_t, 4> pixel(const media::PixelBuffer& buffer, int x, int y) {
  // BGRA8 takes four bytes a pixel, so the array holds blue, green, red and alpha in that order.
  const std::uint8_t* p = buffer.row(0, y) + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

TEST(CameraFormat, ConvertsToOpaqueBgra) {
  // 2 × 2 pictures: white and black columns in video range, or exact RGB.
  const std::vector<std::uint8_t> yuyv = {235, 128, 16, 128, 235, 128, 16, 128};
  // The top row is red then blue; in BGRA that is {0, 0, 255, 255} and {255, 0, 0, 255}, so
  // swapped channels would show up.
  const std::vector<std::uint8_t> rgb = {255, 0, 0, 0, 0, 255, 10, 20, 30, 1, 2, 3};
  // Four luma bytes, then one chroma pair shared by all four pixels. Luma 235 is white and 16
  // black in video range, and chroma 128 is neutral.
  const std::vector<std::uint8_t> nv12 = {235, 16, 235, 16, 128, 128};
  struct Case {
    std::uint32_t format;
    const std::vector<std::uint8_t>* bytes;
    std::array<std::uint8_t, 4> topLeft;
    std::array<std::uint8_t, 4> topRight;
  };
  const Case cases[] = {
      {V4L2_PIX_FMT_YUYV, &yuyv, {255, 255, 255, 255}, {0, 0, 0, 255}},
      {V4L2_PIX_FMT_NV12, &nv12, {255, 255, 255, 255}, {0, 0, 0, 255}},
      {V4L2_PIX_FMT_RGB24, &rgb, {0, 0, 255, 255}, {255, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    OVLCameraConverter converter({c.format, 2, 2, 0, 0});
    auto out = media::PixelBuffer::create(media::PixelFormat::BGRA8, 2, 2);
    ASSERT_TRUE(converter.convert(c.bytes->data(), c.bytes->size(), *out));
    for (int i = 0; i < 4; ++i) {
      // A tolerance of 2 leaves room for rounding in the YUV conversion.
      EXPECT_NEAR(pixel(*out, 0, 0)[i], c.topLeft[i], 2);
      EXPECT_NEAR(pixel(*out, 1, 0)[i], c.topRight[i], 2);
    }
  }
  OVLCameraConverter converter({V4L2_PIX_FMT_YUYV, 2, 2, 0, 0});
  auto out = media::PixelBuffer::create(media::PixelFormat::BGRA8, 2, 2);
  // Two rows of two YUYV pixels need 8 bytes; 7 must be refused, not read past the end.
  EXPECT_FALSE(converter.convert(yuyv.data(), yuyv.size() - 1, *out)) << "a short frame";
}

struct CameraSourceTest : ::testing::Test {
  void SetUp() override {
    Status status;
    device = gpu::testing::sharedDevice(&status);
    // Skipping in SetUp also keeps the test body from running, so the tests can use device and
    // cache without checking them.
    if (device == nullptr) GTEST_SKIP() << "no Vulkan device: " << status.message;
    cache = media::OVLTextureCache::create(device);
    ASSERT_NE(cache, nullptr);
    shared = std::make_shared<FakeCamera::Shared>();
  }
  // The format is both the active one and the sole offer, so an unconvertible one leaves
  // negotiation nothing to fall back on.
  std::unique_ptr<FakeCamera> camera(std::uint32_t format = V4L2_PIX_FMT_YUYV) {
    return std::make_unique<FakeCamera>(OVLCameraFormat{format, 2, 2, 4, 8}, std::vector<std::uint32_t>{format}, shared);
  }
  std::shared_ptr<gpu::Device> device;
  std::shared_ptr<media::OVLTextureCache> cache;
  std::shared_ptr<FakeCamera::Shared> shared;
};

TEST_F(CameraSourceTest, DeliversFramesThenEndsWhenUnplugged) {
  test::LogCapture log;
  {
    std::lock_guard guard(shared->mutex);
    // Queued before the source exists, so its reads find exactly one frame and then ENODEV.
    shared->frames.push_back({235, 128, 16, 128, 235, 128, 16, 128});
    shared->endStatus = ENODEV;
  }
  auto fake = camera();
  // 1000 frames per second is over the limit, so the source's rate and the log line both have to
  // show the clamped 240.
  fake->interval = std::pair(1u, 1000u);
  OVLLiveError error;
  auto source = OVLCameraSource::create(std::move(fake), "Desk Camera", cache, &error);
  ASSERT_NE(source, nullptr) << error.message;
  EXPECT_FALSE(source->srgb());
  EXPECT_EQ(source->frameRate(), 240);
  EXPECT_TRUE(log.contains("camera Desk Camera at 240.00 fps"));
  std::string ended;
  source->setOnEnded([&](const std::string& message) { ended = message; });
  ASSERT_TRUE(test::eventually([&] { return !ended.empty(); }));
  EXPECT_EQ(ended, "The camera was disconnected.");
  // The frame delivered before the disconnection can still be taken after the source has ended.
  auto frame = source->takeFrame();
  ASSERT_NE(frame, nullptr);
  // The capture time must be the buffer's own timestamp, set in FakeCamera::next(), not the time
  // of arrival.
  EXPECT_EQ(frame->captureTime(), 1234.5);
  ASSERT_NE(frame->pixelBuffer(), nullptr);
  EXPECT_EQ(frame->pixelBuffer()->format(), media::PixelFormat::BGRA8);
  source->stop();
  // Locked only after stop(), since FakeCamera::stop() takes the same mutex and would block if the
  // test held it.
  std::lock_guard guard(shared->mutex);
  // Only the one successful next() needs a release; the call that returned ENODEV handed out no
  // buffer.
  EXPECT_EQ(shared->released, 1);
  EXPECT_TRUE(shared->stopped);
}

TEST_F(CameraSourceTest, CreationErrors) {
  struct Case {
    std::uint32_t format;
    int startStatus;
    const char* message;
  };
  // The first case fails for its format although start would succeed; the other two have a
  // readable format and fail with the status that start() returns.
  const Case cases[] = {
      {V4L2_PIX_FMT_H264, 0, "The camera's video can't be read."},
      {V4L2_PIX_FMT_YUYV, EBUSY, "The camera is in use or can't be opened."},
      {V4L2_PIX_FMT_YUYV, EACCES, "Orvelune isn't allowed to use the camera. Allow it by adding your user to the video group."},
  };
  for (const Case& c : cases) {
    auto fake = camera(c.format);
    fake->startStatus = c.startStatus;
    OVLLiveError error;
    EXPECT_EQ(OVLCameraSource::create(std::move(fake), "cam", cache, &error), nullptr);
    EXPECT_EQ(error.message, c.message);
  }
}

TEST(CameraDiscovery, EnumerationWithoutCamerasIsEmpty) {
  // No capture devices on this machine, and a folder of look-alikes.
  const auto folder = std::filesystem::temp_directory_path() / ("ovl-cams-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // The name fits a capture device, but it is a regular file, so a matching name alone must not
  // count as a camera.
  std::ofstream(folder / "video0") << "not a device";
  std::ofstream(folder / "videoX") << "";
  EXPECT_TRUE(enumerateCameras(folder).empty());
  std::filesystem::remove_all(folder);
  // Runs against the real system, where cameras may or may not exist, so it checks only that those
  // found have an identifier.
  for (const auto& camera : enumerateCameras()) EXPECT_FALSE(camera.identifier.empty());
}

}  // namespace
}  // namespace orvelune::live
