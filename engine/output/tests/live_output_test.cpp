/*
 * Tests how the live output picks its picture size, decides whether to render, and feeds sinks and
 * a frame server. Each fixture test adds fake sinks or a fake server, calls render() with a key,
 * and then looks at the number of encodes, the textures handed on and the drop count. Completion
 * is asynchronous, so tests that depend on it call drainGpu() first. Tests that read the output
 * textures need the QA hooks.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "live_fixture.h"
#include "orvelune/log.h"

namespace orvelune::output::testing {
namespace {

// A height of 0 or less takes the source's own size. Both sides come out even, at least 2 and at
// most 4096, with the aspect kept: 1000x5000 is cut to 4096 rows, and 819.2 columns become 820.
// For height 101 with a 4:3 source, the width comes from 101 itself (134.67, so 134) and not from
// the rounded 102, which would give 136.
TEST(LiveOutputSize, EvenBoundedAndFollowingTheOutputHeight) {
  struct Case {
    std::int64_t outputHeight;
    std::uint64_t width, height;
    OVLOutputSize expected;
  } cases[] = {
      {1080, 3840, 2160, {1920, 1080, 1}},
      {0, 3840, 2160, {3840, 2160, 1}},
      {0, 1000, 5000, {820, 4096, 1}},
      {-5, 1920, 1080, {1920, 1080, 1}},
      {4320, 1920, 1080, {4096, 2304, 1}},
      {101, 64, 48, {134, 102, 1}},
      {1, 64, 48, {2, 2, 1}},
      {0, 0, 0, {2, 2, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outputSizeFor(c.outputHeight, c.width, c.height), c.expected)
        << c.outputHeight << " " << c.width << "x" << c.height;
  }
  EXPECT_EQ(pictureSizeFor(16.0 / 9, 1440), (OVLOutputSize{2560, 1440, 1}));
  // 9000 rows would need 16000 columns, so the width limit of 4096 decides and the height follows
  // as 2304.
  EXPECT_EQ(pictureSizeFor(16.0 / 9, 9000), (OVLOutputSize{4096, 2304, 1}));
}

using LiveOutput = LiveOutputTest;

TEST_F(LiveOutput, TargetSizeFollowsTheOutputHeight) {
  EXPECT_EQ(live->outputHeight(), 1080);
  // The 64x36 source is scaled up to the default height of 1080, and with height 0 it keeps its
  // own size.
  EXPECT_EQ(live->targetSizeFor(*source), (OVLOutputSize{1920, 1080, 1}));
  live->setOutputHeight(0);
  EXPECT_EQ(live->targetSizeFor(*source), (OVLOutputSize{64, 36, 1}));
}

TEST_F(LiveOutput, GoesOnWithoutAKitWhenThePackingKernelIsMissing) {
  struct Lines : log::Sink {
    void entry(log::Level level, std::string_view category, std::string_view message) override {
      if (level == log::Level::Error && category == "output") lines.emplace_back(message);
    }
    std::vector<std::string> lines;
  } captured;
  log::Sink* previous = log::setSink(&captured);
  // The empty shader library has no packing kernel, so the kit can't be made. The log sink is
  // swapped just around this call, because it is a local that must not stay installed.
  auto bare = OVLLiveOutput::create(device, OVLLiveOutput::Encoder{}, present,
                                    gpu::ShaderLibrary{});
  log::setSink(previous);
  EXPECT_FALSE(bare->kit());
  EXPECT_EQ(captured.lines, std::vector<std::string>{"output conversion pipelines unavailable"});
  EXPECT_EQ(bare->outputHeight(), 1080);
  EXPECT_TRUE(bare->canAcceptFrame());
}

TEST_F(LiveOutput, RendersOnceForAKeyUnlessForced) {
  auto sink = std::make_shared<FakeSink>();
  live->addSink(sink);
  live->setOutputHeight(36);
  render(1);
  render(1);
  // The second call with key 1 is skipped, and the zero at the end shows that such a skip doesn't
  // count as a dropped frame.
  EXPECT_EQ(encodes, 1);
  render(1, true);
  EXPECT_EQ(encodes, 2);
  render(2);
  EXPECT_EQ(encodes, 3);
  drainGpu();
  EXPECT_EQ(live->droppedRenderFrames(), 0u);
}

TEST_F(LiveOutput, RendersNothingWhileNothingWantsFrames) {
  auto sink = std::make_shared<FakeSink>();
  live->addSink(sink);
  live->setOutputHeight(36);
  render(1);
  drainGpu();
  sink->wants = false;
  EXPECT_FALSE(live->wantsFrames());
  // Key 1 was rendered before, but this call comes while the one sink refuses frames.
  render(1);
  EXPECT_EQ(encodes, 1);
  // Nothing consumed the last call, so the same key renders again.
  sink->wants = true;
  render(1);
  EXPECT_EQ(encodes, 2);
}

#ifdef ORVELUNE_QA_HOOKS  // reads the output textures
// Sinks are fed in the order they were added. Adding one again neither stores it twice nor moves
// it.
TEST_F(LiveOutput, FeedsWantingSinksInOrderAndKeepsASinkOnce) {
  auto first = std::make_shared<FakeSink>();
  auto off = std::make_shared<FakeSink>();
  auto second = std::make_shared<FakeSink>();
  off->wants = false;
  std::vector<int> order;
  first->onEncode = [&](gpu::CommandBuffer&) { order.push_back(1); };
  second->onEncode = [&](gpu::CommandBuffer&) { order.push_back(2); };
  live->addSink(first);
  live->addSink(off);
  live->addSink(second);
  live->addSink(first);
  EXPECT_EQ(live->sinkCount(), 3u);
  live->setOutputHeight(36);
  render(1);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_TRUE(off->pictures.empty());
  ASSERT_EQ(first->pictures.size(), 1u);

  // The engine renders into the shared output picture, which the sinks get.
  const auto output = live->outputTextureForTesting();
  EXPECT_EQ(first->pictures[0], output);
  ASSERT_EQ(destinations.size(), 1u);
  EXPECT_EQ(destinations[0].texture(), output);
  EXPECT_FALSE(destinations[0].rowZeroIsBottom);
  const auto info = device->textureInfo(output);
  // The source is RGBA8Unorm, so the fixture's encoder finds unequal formats and copies nothing.
  // The test checks which textures are passed on, not their content.
  EXPECT_EQ(info->format, gpu::PixelFormat::RGBA16Float);
  EXPECT_EQ(info->width, 64u);
  EXPECT_EQ(info->height, 36u);
  EXPECT_EQ(device->label(output), "Orvelune output");

  live->removeSink(first);
  // Had the repeated addSink stored a second entry, three sinks would have been counted above
  // instead of two others remaining here.
  EXPECT_EQ(live->sinkCount(), 2u);
}
#endif

#ifdef ORVELUNE_QA_HOOKS  // reads the output textures
TEST_F(LiveOutput, ASinkWishingMoreMakesThePictureTaller) {
  auto sink = std::make_shared<FakeSink>();
  // The wish of 72 beats the output height of 36, and the width follows the 16:9 source to 128.
  sink->wish = 72;
  live->addSink(sink);
  live->setOutputHeight(36);
  render(1);
  const auto info = device->textureInfo(live->outputTextureForTesting());
  EXPECT_EQ(info->width, 128u);
  EXPECT_EQ(info->height, 72u);
}
#endif

// Three frames may be in flight. The handler below blocks until the test lets go, so the first
// three renders keep their slots while the fourth is tried.
TEST_F(LiveOutput, AFourthFrameInFlightIsDroppedAndCounted) {
  // The first frame's sink holds the completion thread, so no output frame
  // completes until it lets go.
  std::mutex mutex;
  std::condition_variable released;
  bool hold = true;
  auto sink = std::make_shared<FakeSink>();
  sink->onEncode = [&](gpu::CommandBuffer& cb) {
    cb.addCompletedHandler([&](const gpu::CompletedCommandBuffer&) {
      std::unique_lock lock(mutex);
      released.wait(lock, [&] { return !hold; });
    });
  };
  live->addSink(sink);
  live->setOutputHeight(36);
  render(1);
  render(2);
  render(3);
  EXPECT_FALSE(live->canAcceptFrame());
  render(4);
  EXPECT_EQ(encodes, 3);
  EXPECT_EQ(live->droppedRenderFrames(), 1u);
  // Drops noted from outside go into the same count as those found while rendering.
  live->noteDroppedFrame();
  EXPECT_EQ(live->droppedRenderFrames(), 2u);
  {
    // The flag changes under the mutex the handler waits with, so the wake-up can't slip between
    // its check and its wait.
    std::lock_guard lock(mutex);
    hold = false;
  }
  released.notify_all();
  drainGpu();
  EXPECT_TRUE(live->canAcceptFrame());
  // The dropped frame's key wasn't remembered as rendered, so the same key is encoded now.
  render(4);
  EXPECT_EQ(encodes, 4);
  drainGpu();  // its handler uses this test's locals
}

TEST_F(LiveOutput, AFailedEncodeGivesTheSlotBackAndRendersAgain) {
  auto sink = std::make_shared<FakeSink>();
  live->addSink(sink);
  live->setOutputHeight(36);
  encodeFails = true;
  // Four tries are one more than the slots. If a failed encode kept its slot, the fourth would be
  // dropped and the count of encodes would stop at 3. The repeated key also shows that a failure
  // isn't taken for a finished render.
  for (int i = 0; i < 4; ++i) render(1);
  EXPECT_EQ(encodes, 4);
  EXPECT_TRUE(sink->pictures.empty());
  EXPECT_EQ(live->droppedRenderFrames(), 0u);
  EXPECT_TRUE(live->canAcceptFrame());
}

// Notes each published texture with its region and orientation, and lets a test switch its clients
// on and off.
class FakeServer : public OVLFrameServer {
 public:
  bool hasClients() const override { return clients; }
  void publishFrameTexture(gpu::TextureHandle texture, gpu::CommandBuffer&, gpu::Origin origin, gpu::Size size,
                           bool flipped) override {
    published.push_back({texture, origin.x, origin.y, size.width, size.height, flipped});
  }
  void stop() override { stopped = true; }

  struct Publication {
    gpu::TextureHandle texture;
    std::uint32_t x, y, width, height;
    bool flipped;
  };
  bool clients = true;
  bool stopped = false;
  std::vector<Publication> published;
};

// Captures log entries of every level for as long as it lives, then puts the previous sink back.
// Nested captures must therefore end in reverse order.
struct CapturedLog : log::Sink {
  CapturedLog() { previous = log::setSink(this); }
  ~CapturedLog() override { log::setSink(previous); }
  void entry(log::Level level, std::string_view category, std::string_view message) override {
    lines.push_back({level, std::string(category), std::string(message)});
  }
  struct Line {
    log::Level level;
    std::string category, message;
  };
  std::vector<Line> lines;
  log::Sink* previous = nullptr;
};

#ifdef ORVELUNE_QA_HOOKS  // reads the output textures
TEST_F(LiveOutput, SharesTheBgraCopyWhileTheServerHasClients) {
  {
    CapturedLog log;
    // Without a factory, enabling fails: the output stays disabled and logs one error.
    setFrameServerFactory(nullptr);
    live->setSyphonEnabled(true);
    EXPECT_FALSE(live->syphonEnabled());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].message, "could not start the frame-sharing stream");
    EXPECT_EQ(log.lines[0].category, "output");
  }
  FakeServer* server = nullptr;
  std::string name;
  setFrameServerFactory([&](const std::string& n, std::shared_ptr<gpu::Device>) {
    auto made = std::make_unique<FakeServer>();
    // The live output takes ownership, so this pointer is just for looking at the server while
    // sharing is on.
    server = made.get();
    name = n;
    return made;
  });
  live->setSyphonEnabled(true);
  // The factory captures this test's locals by reference and is set globally, so it is taken out
  // as soon as the server exists.
  setFrameServerFactory(nullptr);
  ASSERT_TRUE(server);
  EXPECT_EQ(name, "Orvelune");
  EXPECT_TRUE(live->syphonHasClients());
  // No sink was added: the server's clients alone make frames wanted.
  EXPECT_TRUE(live->wantsFrames());
  live->setOutputHeight(36);
  render(1);
  ASSERT_EQ(server->published.size(), 1u);
  const auto& p = server->published[0];
  EXPECT_EQ(p.texture, live->bgraTextureForTesting());
  EXPECT_EQ(device->label(p.texture), "Orvelune output BGRA");
  EXPECT_EQ(p.width, 64u);
  EXPECT_EQ(p.height, 36u);
  EXPECT_TRUE(p.flipped);

  server->clients = false;
  // With its clients gone the server gets nothing more, even for a new key.
  render(2);
  EXPECT_EQ(server->published.size(), 1u);
  live->setSyphonEnabled(false);
  EXPECT_FALSE(live->syphonEnabled());
}
#endif

}  // namespace
}  // namespace orvelune::output::testing
