// The live output feeding the real outputs: a picture rendered once per frame
// reaches the display window, the network-video runtime, the camera process
// and frame-sharing clients, right side up and fitted as each one wants.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstring>
#include <map>

#include "fake_ndi.h"
#include "orvelune/live/display_output.h"
#include "orvelune/live/frame_share.h"
#include "orvelune/live/frame_share_output.h"
#include "orvelune/live/ndi_output.h"
#include "orvelune/live/virtual_camera_output.h"
#include "orvelune/output/live_output.h"
#include "orvelune_present_shaders/presentShaderLibrary.h"
#include "shared_device.h"
#include "test_support.h"
#include "xvfb.h"

namespace orvelune::live {
namespace {

using test::mainQueue;

struct Rgb {
  int r, g, b;
};
// The quadrants of every rendered picture: red, green / blue, white.
constexpr Rgb kQuadrants[2][2] = {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {255, 255, 255}}};

// What a BGRA picture shows at the centre of each quadrant of the part
// (x, y, width, height) it was drawn into, and whether that is the pattern.
::testing::AssertionResult showsQuadrants(const std::function<Rgb(int x, int y)>& pixel, int x, int y, int width,
                                          int height) {
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 2; ++column) {
      // Multiplying before halving keeps this exact for even sizes: for the part (240, 0, 1440,
      // 1080) the four points are x = 600 and 1320, y = 270 and 810. The part may reach outside
      // the picture as long as these centres stay inside it.
      const int px = x + width / 4 + column * width / 2;
      const int py = y + height / 4 + row * height / 2;
      const Rgb seen = pixel(px, py);
      const Rgb& wanted = kQuadrants[row][column];
      // Each channel may be off by 2, which leaves room for rounding between half floats and
      // bytes; the first quadrant outside that ends the check and names its point.
      if (std::abs(seen.r - wanted.r) > 2 || std::abs(seen.g - wanted.g) > 2 || std::abs(seen.b - wanted.b) > 2) {
        return ::testing::AssertionFailure() << "at " << px << "," << py << ": " << seen.r << " " << seen.g << " "
                                             << seen.b;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Bytes lie in the order B, G, R, A, so red is the third. Rows may be padded, hence the separate
// stride. Nothing is range checked: x and y must lie inside the picture.
Rgb bgraAt(const std::uint8_t* bytes, std::size_t bytesPerRow, int x, int y) {
  const std::uint8_t* p = bytes + std::size_t(y) * bytesPerRow + std::size_t(x) * 4;
  return {p[2], p[1], p[0]};
}

// Owns one live output whose render callback draws a known pattern and counts its runs. Tests
// attach a sink, call render(), wait with drainGpu() and then look at what the receiving end got.
class LiveOutputSinks : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the lines below would go on without a usable device.
    if (HasFatalFailure()) return;
    mainQueue();
    Status status;
    present = output::newPresentPipeline(*device, media::presentShaderLibrary(), status);
    ASSERT_TRUE(present) << status.message;
    // The callback captures the fixture, so TearDown has to drop the live output while the fixture
    // is still whole. A failed assertion in fillWithQuadrants returns from that helper only; the
    // callback still reports success and the test is marked failed.
    live = output::OVLLiveOutput::create(
        device,
        [this](gpu::CommandBuffer& commandBuffer, const gpu::RenderRequest& request) {
          ++encodes;
          fillWithQuadrants(commandBuffer, request.destination.texture());
          return Status::success();
        },
        present, media::presentShaderLibrary());
    ASSERT_NE(live->kit(), nullptr);
    queue = device->newCommandQueue("live output sinks");
    // The texture's contents are never written, as the callback draws from its own buffers. Only
    // the 4:3 shape matters: at a height of 1080 it gives 1080 × 64 / 48 = 1440 pixels of width,
    // the number the tests below expect.
    source = std::make_shared<media::OVLFrame>(
        device->newTexture({gpu::PixelFormat::RGBA8Unorm, 64, 48, gpu::kTextureUsageShaderRead,
                            gpu::StorageMode::Private, "source"}),
        nullptr);
  }
  void TearDown() override {
    // Committed work may still read the pattern buffers and run completion handlers, so it has to
    // finish before anything below is released.
    if (live != nullptr) drainGpu();
    live.reset();
    if (source != nullptr) device->release(source->texture());
    for (auto& [size, buffer] : patterns) device->release(buffer);
    if (present) device->release(present);
    GpuTest::TearDown();
  }

  // Stands in for the engine: the 4:3 source rendered as four coloured
  // quadrants filling the output picture.
  void fillWithQuadrants(gpu::CommandBuffer& commandBuffer, gpu::TextureHandle destination) {
    const auto info = device->textureInfo(destination);
    // The buffer built below holds four half floats per pixel, so the copy is only right for a
    // destination of exactly this format.
    ASSERT_TRUE(info && info->format == gpu::PixelFormat::RGBA16Float);
    // Width in the upper 32 bits and height in the lower keep 1440 × 1080 apart from 1080 × 1440.
    // The cast comes first because shifting a 32-bit width by 32 would be undefined.
    const std::uint64_t key = std::uint64_t(info->width) << 32 | info->height;
    // A size not seen before gets an empty handle here, and the reference lets the new buffer land
    // straight in the map. Once filled, a buffer is not written again, so later frames can share
    // it with copies still under way.
    gpu::BufferHandle& buffer = patterns[key];
    if (!buffer) {
      constexpr std::uint16_t kOne = 0x3C00;  // 1.0 as a half float
      buffer = device->newBuffer(std::uint64_t(info->width) * info->height * 8);
      auto* halves = static_cast<std::uint16_t*>(device->contents(buffer));
      for (std::uint32_t y = 0; y < info->height; ++y) {
        for (std::uint32_t x = 0; x < info->width; ++x) {
          // Integer division picks the half: with a height of 1080, rows 0 to 539 give 0 and rows
          // 540 to 1079 give 1. The index cannot reach 2 because y stays below the height.
          const Rgb& c = kQuadrants[y * 2 / info->height][x * 2 / info->width];
          std::uint16_t* p = halves + (std::size_t(y) * info->width + x) * 4;
          p[0] = c.r != 0 ? kOne : 0;
          p[1] = c.g != 0 ? kOne : 0;
          p[2] = c.b != 0 ? kOne : 0;
          p[3] = kOne;
        }
      }
    }
    gpu::BlitEncoder blit = commandBuffer.blitCommandEncoder();
    // Rows are packed without padding at 8 bytes a pixel, so a 1440 wide picture has a stride of
    // 11520 bytes.
    blit.copyBufferToTexture(buffer, 0, std::uint64_t(info->width) * 8, destination);
    blit.endEncoding();
  }

  // Leaves the destination unset: the callback is handed a request that already names the texture
  // to draw into. The source must match the one made in SetUp, since its shape decides the output
  // size.
  void render(std::uint64_t key) {
    gpu::RenderRequest request;
    request.source.handle = source->texture();
    request.frameRate = 25;
    live->renderRequest(request, source, nullptr, key, false, *queue);
  }
  // Handlers run in commit order: once a later buffer completes, every
  // output frame's handler has run.
  void drainGpu() {
    // This has to be the queue render() is given, because commit order says nothing about work on
    // another queue.
    gpu::CommandBuffer commandBuffer = queue->commandBuffer();
    commandBuffer.commit();
    commandBuffer.waitUntilCompleted();
  }

  gpu::RenderPipelineHandle present;
  std::shared_ptr<output::OVLLiveOutput> live;
  std::shared_ptr<gpu::CommandQueue> queue;
  std::shared_ptr<media::OVLFrame> source;
  // One filled buffer per output size, keyed by width and height as packed in fillWithQuadrants;
  // TearDown releases them.
  std::map<std::uint64_t, gpu::BufferHandle> patterns;
  // Runs of the render callback. It stays at 0 when no output wants the picture, and at 1 when a
  // picture is rendered once.
  int encodes = 0;
};

TEST_F(LiveOutputSinks, TheDisplayWindowShowsTheFittedPicture) {
  std::string why;
  auto server = test::Xvfb::start(&why);
  if (server == nullptr) GTEST_SKIP() << why;
  auto display = OVLDisplayOutput::create(live->kit(), makeXScreenList(server->display()));
  display->setEnabled(true);
  ASSERT_TRUE(display->wantsFrames());
  live->addSink(display);
  render(1);
  drainGpu();
  // A finished GPU buffer does not mean the window has shown the picture yet, so the readback
  // waits until the display holds no frame in flight.
  ASSERT_TRUE(test::eventually([&] { return display->framesInFlight() == 0; }));
  EXPECT_EQ(encodes, 1);

  // Read back through a connection of our own; a 4:3 picture on the
  // 1920 × 1080 screen is pillar-boxed between x = 240 and 1680.
  xcb_connection_t* connection = xcb_connect(server->display().c_str(), nullptr);
  ASSERT_EQ(xcb_connection_has_error(connection), 0);
  xcb_get_image_reply_t* image = xcb_get_image_reply(
      connection,
      xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, display->window()->windowID(), 0, 0, 1920, 1080, ~0u),
      nullptr);
  ASSERT_NE(image, nullptr);
  const std::uint8_t* pixels = xcb_get_image_data(image);
  // The stride assumes 4 bytes per pixel and no row padding, 7680 bytes for the 1920 pixel wide
  // screen.
  const auto pixel = [&](int x, int y) { return bgraAt(pixels, 1920 * 4, x, y); };
  EXPECT_TRUE(showsQuadrants(pixel, 240, 0, 1440, 1080));
  const Rgb bar = pixel(100, 540);
  EXPECT_EQ(bar.r + bar.g + bar.b, 0) << "black bars at the sides";
  // The reply is allocated by xcb and freed by the caller. `pixels` points into it, so every read
  // has to come before this line.
  free(image);
  xcb_disconnect(connection);
  live->removeSink(display);
}

TEST_F(LiveOutputSinks, TheNetworkVideoRuntimeGetsThePackedPictureWhileAReceiverIsConnected) {
  auto api = ndi::load({FAKE_NDI});
  ASSERT_TRUE(api.has_value());
  FakeNdiRecord* fake = fakeNdiRecord(FAKE_NDI);
  ASSERT_NE(fake, nullptr);
  auto ndi = std::make_shared<OVLNDIOutput>(live->kit(), [&] { return &*api; });
  ndi->setEnabled(true);
  ndi->setFrameRate(25);
  live->addSink(ndi);
  render(1);
  EXPECT_EQ(encodes, 0) << "nobody receives";

  fake->connections = 1;
  // The key is the same as in the call that rendered nothing; with a receiver connected the
  // picture is now drawn.
  render(1);
  drainGpu();
  // The order of the waits matters: the GPU handlers hand the frame to the send queue, so waiting
  // on that queue first could find it still empty.
  ndi->waitForSendQueue();
  EXPECT_EQ(encodes, 1);
  ASSERT_EQ(fake->frames, 1);
  const FakeNdiVideoFrame& sent = fake->last;
  EXPECT_EQ(sent.xres, 1440);
  EXPECT_EQ(sent.yres, 1080);
  EXPECT_EQ(sent.frame_rate_N, 25000);
  EXPECT_EQ(sent.frame_rate_D, 1000);

  // U, Y0, V, Y1 per pixel pair, sampled at each quadrant's centre.
  struct Yuv {
    int y, u, v;
  };
  // Two pixels share four bytes, so x is halved and multiplied by 4: column 360 starts at byte 720
  // and column 1080 at byte 2160. Both columns are even, which makes the second byte the luma of
  // that very pixel.
  const auto at = [&](int column, int row) {
    const std::uint8_t* texel =
        sent.p_data + std::size_t(270 + row * 540) * sent.line_stride_in_bytes + std::size_t(360 + column * 720) / 2 * 4;
    return Yuv{texel[1], texel[0], texel[2]};
  };
  const Yuv red = at(0, 0), green = at(1, 0), blue = at(0, 1), white = at(1, 1);
  // Green weighs most in luma, then red, then blue, so the order holds without tying the test to
  // exact values. Red drives V up and blue drives U up, green pulls both below the neutral 128,
  // and white has no colour and sits on it.
  EXPECT_GT(white.y, green.y);
  EXPECT_GT(green.y, red.y);
  EXPECT_GT(red.y, blue.y);
  EXPECT_GT(red.v, 200);
  EXPECT_GT(blue.u, 200);
  EXPECT_LT(green.u, 128);
  EXPECT_LT(green.v, 128);
  EXPECT_NEAR(white.u, 128, 2);
  EXPECT_NEAR(white.v, 128, 2);

  ndi->setEnabled(false);
  ndi->waitForSendQueue();
  EXPECT_EQ(fake->destroys, 1);
}

TEST_F(LiveOutputSinks, TheCameraProcessReceives1920By1080FramesFittedInTheCamerasMode) {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char folder[] = "/tmp/ovcam-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string stream = std::string(folder) + "/sink";
  camera_stream::SinkHost host;
  ASSERT_EQ(host.create(stream), 0);
  OVLOutputEnvironment environment;
  // The timer never fires, which lets the test expect exactly one pending frame; the integer is
  // only a token to hold.
  environment.repeating = [](double, std::function<void()>) { return std::make_shared<int>(); };  // no re-sends
  auto camera = OVLVirtualCameraOutput::create(live->kit(), environment, stream);
  camera->setEnabled(true);
  ASSERT_TRUE(camera->connected());
  live->addSink(camera);
  const double before = camera_stream::hostTimeNow();
  render(1);
  drainGpu();
  ASSERT_TRUE(test::eventually([&] { return camera->lastFrame() != nullptr; }));
  camera->waitForSends();
  ASSERT_EQ(host.pending(), 1u);
  const camera_stream::FrameRecord& frame = host.oldest();
  EXPECT_EQ(frame.width, 1920u);
  EXPECT_EQ(frame.height, 1080u);
  EXPECT_EQ(frame.pixelFormat, camera_stream::kPixelFormatBGRA);
  EXPECT_EQ(frame.primaries, camera_stream::kBT709);
  EXPECT_EQ(frame.transfer, camera_stream::kBT709);
  EXPECT_EQ(frame.matrix, camera_stream::kBT709);
  EXPECT_GE(frame.hostTime, before);
  const auto pixel = [&](int x, int y) { return bgraAt(host.oldestBytes(), camera_stream::kBytesPerRow, x, y); };
  EXPECT_TRUE(showsQuadrants(pixel, 240, 0, 1440, 1080));
  const Rgb bar = pixel(100, 540);
  EXPECT_EQ(bar.r + bar.g + bar.b, 0);
  // Emptying the stream here means the later wait for a pending frame can only be met by the
  // second render.
  host.consumeOldest();

  // Filled, the same picture is cropped top and bottom instead.
  camera->setFit(output::OVLOutputFit::fill);
  render(2);
  drainGpu();
  ASSERT_TRUE(test::eventually([&] { return host.pending() > 0; }));
  const auto cropped = [&](int x, int y) { return bgraAt(host.oldestBytes(), camera_stream::kBytesPerRow, x, y); };
  // At 1920 wide a 4:3 picture is 1440 high, so it starts (1080 - 1440) / 2 = -180 rows above the
  // frame. The quadrant centres fall on rows 180 and 900, both visible.
  EXPECT_TRUE(showsQuadrants(cropped, 0, -180, 1920, 1440));
  camera->setEnabled(false);
  host.close();
  rmdir(folder);
}

TEST_F(LiveOutputSinks, FrameSharingClientsReceiveTheOutputUpright) {
  const auto runtime = gpu::testing::temporaryFolder("sharing");
  chmod(runtime.c_str(), 0700);
  // Set before the server starts and before any directory is listed, so both work in this test's
  // own folder.
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  installFrameShareServer();
  live->setSyphonEnabled(true);
  // The factory is global. Clearing it once the server exists keeps it from later tests, and the
  // running server goes on without it.
  output::setFrameServerFactory(nullptr);
  ASSERT_TRUE(live->syphonEnabled());
  const auto servers = OVLFrameShareDirectory(frameShareFolder()).servers();
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_EQ(servers[0].name, "Orvelune");
  EXPECT_EQ(servers[0].appName, applicationName());
  EXPECT_FALSE(live->wantsFrames()) << "no client yet";

  // Atomic, since the client's callback may run on another thread while the test polls the count.
  std::atomic<int> frames{0};
  OVLFrameShareClient client(servers[0], [&](OVLFrameShareClient&) { ++frames; });
  ASSERT_TRUE(client.isValid());
  EXPECT_TRUE(live->syphonHasClients());
  // Matches the source's own height, so the shared picture comes out at 64 × 48.
  live->setOutputHeight(48);
  render(1);
  drainGpu();
  ASSERT_TRUE(test::eventually([&] { return frames.load() > 0; }));
  auto picture = client.newFrameImage();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width(), 64);
  EXPECT_EQ(picture->height(), 48);
  const auto pixel = [&](int x, int y) {
    return bgraAt(picture->row(0, 0), std::size_t(picture->bytesPerRow(0)), x, y);
  };
  EXPECT_TRUE(showsQuadrants(pixel, 0, 0, 64, 48));

  client.stop();
  EXPECT_FALSE(live->wantsFrames());
  live->setSyphonEnabled(false);
  EXPECT_TRUE(OVLFrameShareDirectory(frameShareFolder()).servers().empty());
  unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace orvelune::live
