/*
 * Exercises the NDI output against small fake runtime libraries that record the calls made to
 * them. The first tests cover plain calculations and the search for a library. The rest share a
 * fixture in which a picture is packed into a slot, copied by a command buffer and sent from a
 * separate queue once that buffer completes. Tests therefore wait for the buffer first and the
 * send queue second before reading the record.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "fake_ndi.h"
#include "kit_support.h"
#include "orvelune/live/ndi_output.h"
#include "test_support.h"

namespace orvelune::live {
namespace {

// The process id in the folder name keeps test processes running side by side apart. The folder is
// made on each call, which does no harm when it exists.
std::filesystem::path scratch(const std::string& name) {
  auto folder = std::filesystem::temp_directory_path() / ("ovl-ndi-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  return folder / name;
}

TEST(NdiFormat, FrameRates) {
  // Fractional broadcast rates become a multiple of 1000 over 1001, as 30000 / 1001 is about
  // 29.97; whole rates keep 1000 below the line. Zero and negative rates fall back to 30.
  const std::pair<double, OVLNDIFrameRate> cases[] = {
      {29.97, {30000, 1001}}, {23.976, {24000, 1001}}, {59.94, {60000, 1001}}, {30, {30000, 1000}},
      {25, {25000, 1000}},    {0, {30000, 1000}},      {-5, {30000, 1000}},    {24, {24000, 1000}},
  };
  for (const auto& [rate, expected] : cases) EXPECT_EQ(ndiFrameRate(rate), expected) << rate;
}

TEST(NdiFormat, FrameSizes) {
  struct Case {
    std::int64_t outputHeight;
    std::uint64_t width, height;
    OVLNDIFrameSize expected;
  };
  // The width follows the picture's shape. At a height of 4000 a 16:9 picture would be about 7111
  // wide, so the width is held at 4096 and the height becomes 4096 × 9 / 16 = 2304.
  const Case cases[] = {
      {1080, 1440, 1080, {1440, 1080}},  // 4:3
      {4000, 1920, 1080, {4096, 2304}},  // capped at 4096
      {0, 1280, 720, {1280, 720}},       // the picture's own height
      {1, 1, 1000, {2, 1}},              // never narrower than 2
  };
  for (const Case& c : cases) EXPECT_EQ(ndiFrameSize(c.outputHeight, c.width, c.height), c.expected) << c.outputHeight;
}

TEST(NdiLoader, CandidatesStartWithTheEnvironment) {
  setenv("ORVELUNE_NDI_LIBRARY", "/opt/x/libndi.so", 1);
  setenv("NDI_RUNTIME_DIR_V6", "/opt/ndi", 1);
  const auto paths = ndi::candidatePaths();
  // Unset before the first assertion, so that a failing one cannot leave the variables to later
  // tests. The last check relies on this too, as it asks for the list again without them.
  unsetenv("ORVELUNE_NDI_LIBRARY");
  unsetenv("NDI_RUNTIME_DIR_V6");
  ASSERT_GE(paths.size(), 3u);
  EXPECT_EQ(paths[0], "/opt/x/libndi.so");
  EXPECT_EQ(paths[1], "/opt/ndi/libndi.so.6");
  EXPECT_EQ(ndi::candidatePaths().front(), "/usr/local/lib/libndi.so.6");
}

TEST(NdiLoader, SkipsIncompleteAndUntrustedLibrariesAndLogsTheRealPath) {
  test::LogCapture log;
  const auto writable = scratch("libndi-writable.so");
  std::filesystem::copy_file(FAKE_NDI, writable, std::filesystem::copy_options::overwrite_existing);
  // Mode 0666 gives everyone write access, which is the reason the loader is expected to log for
  // this copy.
  chmod(writable.c_str(), 0666);
  const auto link = scratch("libndi-link.so");
  // Creating a symlink fails when the name is taken, so a leftover link goes first.
  std::filesystem::remove(link);
  std::filesystem::create_symlink(FAKE_NDI, link);

  // The usable library comes last, so each of the others has to be passed over to reach it. Four
  // paths give only three messages: the one that does not exist is skipped silently.
  auto api = ndi::load({"/nonexistent/libndi.so.6", FAKE_NDI_INCOMPLETE, writable.string(), link.string()});
  ASSERT_TRUE(api.has_value());
  // The loader is given the link but has to report the file behind it, so the expected path is
  // resolved the same way.
  const std::string real = std::filesystem::canonical(FAKE_NDI).string();
  EXPECT_EQ(api->libraryPath, real);
  const std::vector<std::string> expected = {
      std::string("NDI: ") + std::filesystem::canonical(FAKE_NDI_INCOMPLETE).string() + " is missing functions",
      "NDI: couldn't load " + std::filesystem::canonical(writable).string() + ": writable by others",
      "NDI: loaded " + real,
  };
  EXPECT_EQ(log.messages(), expected);
  EXPECT_EQ(log.entries().back().category, "output");
  std::filesystem::remove_all(writable.parent_path());
}

TEST(NdiLoader, FailedInitialisationStopsTheSearch) {
  test::LogCapture log;
  // The second library would load, yet it is not tried: there is no result and just the one
  // message.
  EXPECT_FALSE(ndi::load({FAKE_NDI_INIT_FAILS, FAKE_NDI}).has_value());
  EXPECT_EQ(log.messages(), std::vector<std::string>{"NDI: initialize failed (unsupported CPU?)"});
}

// Builds an output over the fake runtime with one 4:3 picture to send. Each test enables the
// output itself, so that it can set names, rates or connections before or after the sender starts.
struct NdiOutputTest : ::testing::Test {
  void SetUp() override {
    api = ndi::load({FAKE_NDI});
    ASSERT_TRUE(api.has_value());
    fake = fakeNdiRecord(FAKE_NDI);
    ASSERT_NE(fake, nullptr);
    device = gpu::Device::createNull();
    kit = test::makeKit(device);
    // The function returns a pointer into the fixture's own `api`, which must stay in place for as
    // long as the output lives.
    output = std::make_unique<OVLNDIOutput>(kit, [this] { return &*api; });
    queue = device->newCommandQueue("ndi test");
    picture = device->newTexture({gpu::PixelFormat::RGBA16Float, 1440, 1080, gpu::kTextureUsageShaderRead,
                                  gpu::StorageMode::Private, "picture"});
  }

  // One output frame: packed, copied and, once the buffer completed, sent.
  // A spoiled buffer (a stale texture in it) completes with an error.
  void sendFrame(bool spoiled = false) {
    gpu::CommandBuffer commandBuffer = queue->commandBuffer();
    if (spoiled) {
      gpu::TextureHandle stale = device->newTexture(
          {gpu::PixelFormat::RGBA8Unorm, 2, 2, gpu::kTextureUsageShaderRead, gpu::StorageMode::Private, "stale"});
      // Released before it is used, so the copy below refers to a texture that no longer exists.
      device->release(stale);
      gpu::BlitEncoder blit = commandBuffer.blitCommandEncoder();
      blit.copyTexture(stale, stale);
      blit.endEncoding();
    }
    // Has to come before the commit, because the copy out of the slot is recorded into this same
    // buffer.
    output->encodePicture(picture, commandBuffer);
    commandBuffer.commit();
    commandBuffer.waitUntilCompleted();
    output->waitForSendQueue();
  }
  // Takes every free slot of the picture's size and counts them.
  int freeSlots() {
    // The loop ends when slotForWidth finds no free slot and returns null. The slots counted stay
    // busy afterwards.
    int free = 0;
    while (auto slot = output->slotForWidth(1440, 1080)) {
      slot->setBusy(true);
      ++free;
    }
    return free;
  }

  std::shared_ptr<gpu::Device> device;
  std::shared_ptr<output::OVLOutputKit> kit;
  std::shared_ptr<gpu::CommandQueue> queue;
  gpu::TextureHandle picture;
  std::optional<ndi::Api> api;
  FakeNdiRecord* fake = nullptr;
  // Declared last and so destroyed first, while the runtime table, the kit and the device it uses
  // are still there.
  std::unique_ptr<OVLNDIOutput> output;
};

TEST_F(NdiOutputTest, StartsASenderUnderItsNameAndRestartsOnlyForANewName) {
  test::LogCapture log;
  output->setEnabled(true);
  EXPECT_FALSE(output->problem().has_value());
  EXPECT_EQ(fake->creates, 1);
  EXPECT_STREQ(fake->name, "Orvelune");
  EXPECT_FALSE(fake->groupsGiven);
  EXPECT_FALSE(fake->clockVideo);
  EXPECT_FALSE(fake->clockAudio);
  EXPECT_TRUE(log.contains("NDI: sending as \"Orvelune\""));

  // An empty name means the default, which is already in use, so no new sender is made.
  output->setSourceName("");
  EXPECT_EQ(output->sourceName(), "Orvelune");
  EXPECT_EQ(fake->creates, 1);
  output->setSourceName("Stage Left");
  // The old sender is destroyed on the send queue, so its count is only settled after this wait.
  output->waitForSendQueue();
  EXPECT_EQ(fake->destroys, 1);
  EXPECT_EQ(fake->creates, 2);
  EXPECT_STREQ(fake->name, "Stage Left");
  output->setSourceName("");
  EXPECT_EQ(output->sourceName(), "Orvelune");
}

TEST_F(NdiOutputTest, ReportsAMissingRuntimeOrSender) {
  OVLNDIOutput missing(kit, [] { return nullptr; });
  missing.setEnabled(true);
  EXPECT_EQ(missing.problem(), "NDI Runtime not installed");
  EXPECT_FALSE(missing.wantsFrames());

  // A copy of the working table with one function replaced, so sender creation is the only step
  // that fails. It is declared before the output that points to it and so outlives it.
  ndi::Api refusing = *api;
  refusing.send_create = [](const ndi::SendCreate*) -> ndi::Sender { return nullptr; };
  OVLNDIOutput failing(kit, [&] { return &refusing; });
  failing.setEnabled(true);
  EXPECT_EQ(failing.problem(), "Couldn't start the NDI sender");
}

TEST_F(NdiOutputTest, WantsFramesOnlyWhileAReceiverIsConnected) {
  output->setEnabled(true);
  EXPECT_FALSE(output->wantsFrames());
  fake->connections = 2;
  EXPECT_EQ(output->connections(), 2);
  EXPECT_TRUE(output->wantsFrames());
  fake->tally = {true, false};
  EXPECT_TRUE(output->onProgram());
  EXPECT_FALSE(output->onPreview());
  // A negative height counts as 0, which leaves the size to the picture itself.
  output->setOutputHeight(-1);
  EXPECT_EQ(output->pictureHeightForAspect(1.5), 0u);
  output->setOutputHeight(720);
  EXPECT_EQ(output->pictureHeightForAspect(1.5), 720u);
}

TEST_F(NdiOutputTest, SendsEachPackedSlotWithTheFrameRecord) {
  ASSERT_NE(kit, nullptr);
  output->setEnabled(true);
  output->setFrameRate(29.97);
  sendFrame();  // 4:3 at the default 1080
  ASSERT_EQ(fake->frames, 1);
  // Copied, because the next frame overwrites the record and the buffer addresses are compared
  // further down.
  const FakeNdiVideoFrame sent = fake->last;
  EXPECT_EQ(sent.xres, 1440);
  EXPECT_EQ(sent.yres, 1080);
  EXPECT_EQ(sent.FourCC, ndi::kFourCCUYVY);
  EXPECT_EQ(sent.frame_rate_N, 30000);
  EXPECT_EQ(sent.frame_rate_D, 1001);
  EXPECT_EQ(sent.picture_aspect_ratio, 0.0f);
  EXPECT_EQ(sent.frame_format_type, ndi::kFrameFormatProgressive);
  EXPECT_EQ(sent.timecode, INT64_MAX);
  EXPECT_NE(sent.p_data, nullptr);
  // The packed format takes 2 bytes per pixel, which makes 2880 bytes a row.
  EXPECT_EQ(sent.line_stride_in_bytes, 1440 * 2);
  EXPECT_EQ(sent.p_metadata, nullptr);
  EXPECT_EQ(sent.timestamp, 0);

  // The runtime reads the sent slot until the next frame; a frame whose
  // GPU work failed is dropped.
  output->setFrameRate(25);
  sendFrame();
  ASSERT_EQ(fake->frames, 2);
  EXPECT_NE(fake->last.p_data, sent.p_data);
  EXPECT_EQ(fake->last.frame_rate_N, 25000);
  EXPECT_EQ(fake->last.frame_rate_D, 1000);
  sendFrame(true);
  EXPECT_EQ(fake->frames, 2);
  // Of the three slots for this size, the first came back when the second frame replaced it and
  // the failed frame gave its own back. Only the second is still held by the runtime.
  EXPECT_EQ(freeSlots(), 2);
}

TEST_F(NdiOutputTest, ThreeBusySlotsDropTheFrame) {
  output->setEnabled(true);
  std::vector<std::shared_ptr<OVLNDISlot>> held;
  for (int i = 0; i < 3; ++i) held.push_back(output->slotForWidth(1920, 1080));
  for (const auto& slot : held) {
    ASSERT_NE(slot, nullptr);
    slot->setBusy(true);
  }
  EXPECT_EQ(output->slotForWidth(1920, 1080), nullptr);
  held[1]->setBusy(false);
  EXPECT_EQ(output->slotForWidth(1920, 1080), held[1]);

  // Packing at a new size makes new slots; with all of them on their way
  // another frame is not sent.
  std::vector<gpu::CommandBuffer> onTheGpu;
  // Nothing is committed inside the loop, so no slot can come back: the first three pictures take
  // all three and the fourth finds none.
  for (int i = 0; i < 4; ++i) {
    onTheGpu.push_back(queue->commandBuffer());
    output->encodePicture(picture, onTheGpu.back());
  }
  for (auto& commandBuffer : onTheGpu) commandBuffer.commit();
  for (auto& commandBuffer : onTheGpu) commandBuffer.waitUntilCompleted();
  output->waitForSendQueue();
  EXPECT_EQ(fake->frames, 3);
}

TEST_F(NdiOutputTest, DisablingDropsFramesInFlightThenFlushesAndDestroys) {
  output->setEnabled(true);
  sendFrame();
  gpu::CommandBuffer inFlight = queue->commandBuffer();
  output->encodePicture(picture, inFlight);
  // The slot is already taken and the copy recorded, but the buffer is not committed. Its
  // completion therefore arrives with the sender gone, and the frame has to be dropped there.
  output->setEnabled(false);
  inFlight.commit();  // the GPU finishes only after the stop
  inFlight.waitUntilCompleted();
  output->waitForSendQueue();
  EXPECT_EQ(fake->frames, 1);
  EXPECT_EQ(fake->flushes, 1);
  EXPECT_EQ(fake->destroys, 1);
  // The flush ends the runtime's hold on the sent slot, and the late completion frees the other.
  EXPECT_EQ(freeSlots(), 3) << "neither the sent nor the dropped frame holds a slot";
  sendFrame();
  EXPECT_EQ(fake->frames, 1) << "no sender";
}

}  // namespace
}  // namespace orvelune::live
