/*
 * Checks screen capture in two layers: the plain rules for size, frame rate and queue depth, then
 * real capture from a private X server. The fixture gets a Vulkan device, a texture cache and a
 * server, and skips the test when the device or the server can't be had. Each capture test draws
 * windows over the server's connection, looks its source up in the listing, opens it and reads
 * pixels back from the delivered texture. Listings and frames are awaited by pumping the main
 * queue, with a ten-second limit.
 */
#include "orvelune/live/screen_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "orvelune/live/live_sources.h"
#include "shared_device.h"
#include "test_support.h"
#include "xvfb.h"

namespace orvelune::live {
namespace {

using test::mainQueue;

TEST(ScreenCapture, SizesKeepTheLongSideAt3840AndBothEvenAndAtLeast16) {
  // Scaling comes before rounding: 5120x2880 shrinks by 0.75 to 3840x2160, and 7680x100 by 0.5 to
  // 3840x50. Odd sides go up to the next even number, 1921x1081 to 1922x1082, and a side under 16
  // becomes 16 without touching the other, so 9x400 gives 16x400.
  const std::pair<std::pair<double, double>, OVLCaptureSize> cases[] = {
      {{5120, 2880}, {3840, 2160}}, {{9, 400}, {16, 400}},   {{1920, 1080}, {1920, 1080}},
      {{1921, 1081}, {1922, 1082}}, {{7680, 100}, {3840, 50}}, {{0, 0}, {16, 16}},
  };
  for (const auto& [content, size] : cases) {
    EXPECT_EQ(screenCaptureSize(content.first, content.second), size) << content.first << "x" << content.second;
  }
}

TEST(ScreenCapture, LatencyBaselineFixesTheRateAndDeepensTheQueue) {
  // Cleared first, so that a value inherited from the shell can't change the expected defaults.
  unsetenv("ORVELUNE_LATENCY_BASELINE");
  EXPECT_EQ(screenCaptureFrameRate({}), 60);
  // The fastest listed display sets the rate; with no displays it is 60.
  EXPECT_EQ(screenCaptureFrameRate({59.94, 120}), 120);
  EXPECT_EQ(screenCaptureQueueDepth(), 3);
  setenv("ORVELUNE_LATENCY_BASELINE", "", 1);
  // With the variable set the 120 Hz display no longer counts, and the queue grows from 3 to 5.
  EXPECT_EQ(screenCaptureFrameRate({59.94, 120}), 60);
  EXPECT_EQ(screenCaptureQueueDepth(), 5);
  // The environment belongs to the whole process, so later tests would otherwise run in baseline
  // mode. The checks above are EXPECTs, which don't return early, so this line is reached even
  // when one fails.
  unsetenv("ORVELUNE_LATENCY_BASELINE");
}

struct ScreenCaptureOnX : ::testing::Test {
  void SetUp() override {
    Status status;
    device = gpu::testing::sharedDevice(&status);
    // A skip in SetUp leaves out the test body, but TearDown still runs, then with a null server.
    if (device == nullptr) GTEST_SKIP() << "no Vulkan device: " << status.message;
    cache = media::OVLTextureCache::create(device);
    ASSERT_NE(cache, nullptr);
    std::string why;
    server = test::XSession::start(&why);
    if (server == nullptr) GTEST_SKIP() << why;
    // Borrowed: the session closes this connection when it ends, so it must not be used after
    // TearDown.
    connection = server->connection();
  }
  void TearDown() override { server.reset(); }

  // Returns the first listed source of `kind` with this name; an empty name accepts the first of
  // that kind.
  OVLLiveSourceInfo find(std::int64_t kind, const std::string& name) {
    bool done = false;
    std::vector<OVLLiveSourceInfo> found;
    OVLLiveSources::fetchScreenSourcesWithCompletion([&](auto sources, auto) {
      found = std::move(sources);
      done = true;
    });
    EXPECT_TRUE(mainQueue().pumpUntil([&] { return done; }, std::chrono::seconds(10)));
    for (auto& info : found) {
      if (info.kind() == kind && (name.empty() || info.name() == name)) return info;
    }
    // A function that returns a value can't use ASSERT, so the test is marked failed here and goes
    // on with a blank source.
    ADD_FAILURE() << "no source " << name;
    return OVLLiveSourceInfo(kind, "", "", "");
  }

  // The next frame the source delivers, read back from its texture.
  std::vector<std::uint8_t> nextPicture(OVLLiveSource& source, OVLCaptureSize size) {
    bool told = false;
    source.setOnFrame([&] { told = true; });
    EXPECT_TRUE(mainQueue().pumpUntil([&] { return told; }, std::chrono::seconds(10)));
    auto frame = source.takeFrame();
    // An empty result stands for no frame. Callers must assert that it isn't empty before they
    // call at(), which checks no bounds.
    if (frame == nullptr) return {};
    EXPECT_GT(frame->captureTime(), 0);
    // Rows are packed without padding, 4 bytes a pixel: 1920x1080 takes 8,294,400 bytes. at()
    // relies on the same layout.
    std::vector<std::uint8_t> bytes(std::size_t(size.width) * size.height * 4);
    EXPECT_TRUE(device->getBytes(frame->texture(), bytes.data(), std::uint64_t(size.width) * 4).ok());
    return bytes;
  }

  static std::uint32_t at(const std::vector<std::uint8_t>& bytes, int width, int x, int y) {
    const std::uint8_t* p = bytes.data() + (std::size_t(y) * width + x) * 4;
    // Puts the first byte lowest, so BGRA memory reads as 0xAARRGGBB: the bytes 00 00 FF FF become
    // 0xFFFF0000.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
  }

  std::shared_ptr<gpu::Device> device;
  std::shared_ptr<media::OVLTextureCache> cache;
  std::unique_ptr<test::XSession> server;
  xcb_connection_t* connection = nullptr;
};

TEST_F(ScreenCaptureOnX, CapturesTheDisplayAndSendsNothingWhileItStaysStill) {
  // Covers x 100 to 299 and y 50 to 149, so the pixel at (150, 100) lies inside it and (10, 10) on
  // the bare root.
  test::makeWindow(connection, {100, 50, 200, 100, "Red", "Painter", 1, 0xFF0000});
  // Must exist before the source is opened, because the line with the capture size is logged while
  // opening.
  test::LogCapture log;
  OVLLiveError error;
  auto source = OVLLiveSource::sourceWithInfo(find(kLiveSourceDisplay, "Display 1"), device, cache, &error);
  ASSERT_NE(source, nullptr) << error.message;
  auto* screen = dynamic_cast<OVLScreenSource*>(source.get());
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(source->srgb());
  EXPECT_EQ(source->frameRate(), 60);
  EXPECT_EQ(screen->captureSize(), (OVLCaptureSize{1920, 1080}));
  EXPECT_TRUE(log.contains("screen Display 1 at 1920x1080"));
  EXPECT_TRUE(source->capturedWindowOnScreen());

  auto picture = nextPicture(*source, screen->captureSize());
  ASSERT_FALSE(picture.empty());
  EXPECT_EQ(at(picture, 1920, 150, 100), 0xFFFF0000u);  // opaque red, BGRA in memory
  EXPECT_EQ(at(picture, 1920, 10, 10), 0xFF000000u);

  int more = 0;
  source->setOnFrame([&] { ++more; });
  // The condition never holds, so this pumps for the full 300 ms and gives any unwanted frame time
  // to arrive.
  mainQueue().pumpUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(more, 0) << "an unchanged screen";
  // Changes the screen, which shows that the silence before came from the still picture and not
  // from a stalled source.
  test::makeWindow(connection, {400, 400, 50, 50, "Green", "Painter", 1, 0x00FF00});
  EXPECT_TRUE(mainQueue().pumpUntil([&] { return more > 0; }, std::chrono::seconds(10)));
  source->stop();
}

TEST_F(ScreenCaptureOnX, CapturesAWindowEvenWhenCoveredAndTellsWhenItLeavesTheScreen) {
  xcb_window_t window = test::makeWindow(connection, {300, 300, 333, 121, "Blue", "Painter", 1, 0x0000FF});
  // Made later, so it is stacked on top. It reaches to x and y 349, which hides the first 50x50
  // pixels of the blue window that starts at (300, 300).
  test::makeWindow(connection, {250, 250, 100, 100, "Cover", "Painter", 1, 0xFFFFFF});
  OVLLiveError error;
  auto source = OVLLiveSource::sourceWithInfo(find(kLiveSourceWindow, "Blue"), device, cache, &error);
  ASSERT_NE(source, nullptr) << error.message;
  auto* screen = dynamic_cast<OVLScreenSource*>(source.get());
  EXPECT_EQ(screen->windowID(), window);
  // The window's 333x121 is rounded up to even sides.
  EXPECT_EQ(screen->captureSize(), (OVLCaptureSize{334, 122}));
  auto picture = nextPicture(*source, screen->captureSize());
  ASSERT_FALSE(picture.empty());
  // (5, 5) is under the cover and (200, 60) is clear of it; both must be blue, so the picture
  // comes from the window and not from the screen.
  EXPECT_EQ(at(picture, 334, 5, 5), 0xFF0000FFu) << "under the covering window";
  EXPECT_EQ(at(picture, 334, 200, 60), 0xFF0000FFu);
  EXPECT_TRUE(source->capturedWindowOnScreen());

  xcb_unmap_window(connection, window);
  xcb_flush(connection);
  // A flush only sends the unmap. The server answers a connection's requests in order, so once
  // this reply is here the unmap has taken effect and the next check can't run ahead of it.
  free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  EXPECT_FALSE(source->capturedWindowOnScreen());
  xcb_destroy_window(connection, window);
  xcb_flush(connection);
  free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  // The window's id no longer exists now, unlike after the unmap, and that too must read as off
  // screen.
  EXPECT_FALSE(source->capturedWindowOnScreen());
  source->stop();
}

TEST_F(ScreenCaptureOnX, AWindowThatIsGoneCannotBeOpened) {
  // Names the running server's display with a window id that none of these tests made, so the
  // refusal is about the window and not about reaching the server.
  OVLLiveSourceInfo info(kLiveSourceWindow, "window:a:b", "b", "a",
                         OVLWindowPayload{server->display(), 0x7ffff0, 200, 200});
  OVLLiveError error;
  EXPECT_EQ(OVLLiveSource::sourceWithInfo(info, device, cache, &error), nullptr);
  EXPECT_EQ(error.message, "That screen or window is no longer available.");
}

}  // namespace
}  // namespace orvelune::live
