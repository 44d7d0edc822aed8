#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "orvelune/live/ndi_output.h"
#include "test_support.h"

namespace orvelune::live {
namespace {

// The record the fake runtime keeps (tests/fake_ndi.c).
struct FakeNdiRecord {
  int creates;
  int destroys;
  int frames;
  int flushes;
  int connections;
  char name[256];
  bool groupsGiven;
  bool clockVideo;
  bool clockAudio;
  ndi::VideoFrameV2 last;
  std::uint8_t firstBytes[4];
  ndi::Tally tally;
};

FakeNdiRecord* record(const char* library) {
  // Opening the loaded library again gives the same instance.
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  auto get = reinterpret_cast<FakeNdiRecord* (*)()>(dlsym(handle, "fake_ndi_record"));
  return get != nullptr ? get() : nullptr;
}

std::filesystem::path scratch(const std::string& name) {
  auto folder = std::filesystem::temp_directory_path() / ("ovl-ndi-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  return folder / name;
}

TEST(NdiFormat, FrameRates) {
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
  chmod(writable.c_str(), 0666);
  const auto link = scratch("libndi-link.so");
  std::filesystem::remove(link);
  std::filesystem::create_symlink(FAKE_NDI, link);

  auto api = ndi::load({"/nonexistent/libndi.so.6", FAKE_NDI_INCOMPLETE, writable.string(), link.string()});
  ASSERT_TRUE(api.has_value());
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
  EXPECT_FALSE(ndi::load({FAKE_NDI_INIT_FAILS, FAKE_NDI}).has_value());
  EXPECT_EQ(log.messages(), std::vector<std::string>{"NDI: initialize failed (unsupported CPU?)"});
}

struct NdiOutputTest : ::testing::Test {
  void SetUp() override {
    api = ndi::load({FAKE_NDI});
    ASSERT_TRUE(api.has_value());
    fake = record(FAKE_NDI);
    ASSERT_NE(fake, nullptr);
    *fake = {};
    device = gpu::Device::createNull();
    output = std::make_unique<OVLNDIOutput>(device, [this] { return &*api; });
  }
  std::shared_ptr<gpu::Device> device;
  std::optional<ndi::Api> api;
  FakeNdiRecord* fake = nullptr;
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

  output->setSourceName("");
  EXPECT_EQ(output->sourceName(), "Orvelune");
  EXPECT_EQ(fake->creates, 1);
  output->setSourceName("Stage Left");
  output->waitForSendQueue();
  EXPECT_EQ(fake->destroys, 1);
  EXPECT_EQ(fake->creates, 2);
  EXPECT_STREQ(fake->name, "Stage Left");
  output->setSourceName("");
  EXPECT_EQ(output->sourceName(), "Orvelune");
}

TEST_F(NdiOutputTest, ReportsAMissingRuntimeOrSender) {
  OVLNDIOutput missing(gpu::Device::createNull(), [] { return nullptr; });
  missing.setEnabled(true);
  EXPECT_EQ(missing.problem(), "NDI Runtime not installed");
  EXPECT_FALSE(missing.wantsFrames());

  ndi::Api refusing = *api;
  refusing.send_create = [](const ndi::SendCreate*) -> ndi::Sender { return nullptr; };
  OVLNDIOutput failing(gpu::Device::createNull(), [&] { return &refusing; });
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
  output->setOutputHeight(-1);
  EXPECT_EQ(output->pictureHeightForAspect(1.5), 0u);
  output->setOutputHeight(720);
  EXPECT_EQ(output->pictureHeightForAspect(1.5), 720u);
}

TEST_F(NdiOutputTest, SendsEachPackedSlotWithTheFrameRecord) {
  output->setEnabled(true);
  output->setFrameRate(29.97);
  auto slot = output->beginFrame(1440, 1080);  // 4:3 at the default 1080
  ASSERT_NE(slot, nullptr);
  EXPECT_TRUE(slot->busy());
  slot->data()[0] = 0x80;
  output->submitFrame(slot, true);
  output->waitForSendQueue();
  ASSERT_EQ(fake->frames, 1);
  const ndi::VideoFrameV2& sent = fake->last;
  EXPECT_EQ(sent.xres, 1440);
  EXPECT_EQ(sent.yres, 1080);
  EXPECT_EQ(sent.FourCC, ndi::kFourCCUYVY);
  EXPECT_EQ(sent.frame_rate_N, 30000);
  EXPECT_EQ(sent.frame_rate_D, 1001);
  EXPECT_EQ(sent.picture_aspect_ratio, 0.0f);
  EXPECT_EQ(sent.frame_format_type, ndi::kFrameFormatProgressive);
  EXPECT_EQ(sent.timecode, INT64_MAX);
  EXPECT_EQ(sent.p_data, slot->data());
  EXPECT_EQ(sent.line_stride_in_bytes, 1440 * 2);
  EXPECT_EQ(sent.p_metadata, nullptr);
  EXPECT_EQ(sent.timestamp, 0);
  EXPECT_EQ(fake->firstBytes[0], 0x80);
  EXPECT_TRUE(slot->busy()) << "the runtime still reads it";

  // The next frame frees the previous slot; a failed GPU frame is dropped.
  auto second = output->beginFrame(1440, 1080);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, slot);
  output->submitFrame(second, true);
  output->waitForSendQueue();
  EXPECT_FALSE(slot->busy());
  auto failed = output->beginFrame(1440, 1080);
  output->submitFrame(failed, false);
  output->waitForSendQueue();
  EXPECT_EQ(fake->frames, 2);
  EXPECT_FALSE(failed->busy());
}

TEST_F(NdiOutputTest, ThreeBusySlotsDropTheFrame) {
  output->setEnabled(true);
  std::vector<std::shared_ptr<OVLNDISlot>> held;
  for (int i = 0; i < 3; ++i) held.push_back(output->beginFrame(1920, 1080));
  for (const auto& slot : held) ASSERT_NE(slot, nullptr);
  EXPECT_EQ(output->beginFrame(1920, 1080), nullptr);
  held[1]->setBusy(false);
  EXPECT_EQ(output->beginFrame(1920, 1080), held[1]);
}

TEST_F(NdiOutputTest, DisablingDropsFramesInFlightThenFlushesAndDestroys) {
  output->setEnabled(true);
  auto sent = output->beginFrame(1920, 1080);
  output->submitFrame(sent, true);
  auto queue = device->newCommandQueue("test");
  gpu::CommandBuffer commandBuffer = queue->commandBuffer();
  auto inFlight = output->beginFrame(1920, 1080);
  output->finishFrame(inFlight, commandBuffer);
  output->waitForSendQueue();
  output->setEnabled(false);
  commandBuffer.commit();  // the GPU finishes only after the stop
  commandBuffer.waitUntilCompleted();
  output->waitForSendQueue();
  EXPECT_EQ(fake->frames, 1);
  EXPECT_EQ(fake->flushes, 1);
  EXPECT_EQ(fake->destroys, 1);
  EXPECT_FALSE(sent->busy());
  EXPECT_FALSE(inFlight->busy());
  EXPECT_EQ(output->beginFrame(1920, 1080), nullptr) << "no sender";
}

}  // namespace
}  // namespace orvelune::live
