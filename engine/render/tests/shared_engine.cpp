/*
 * Builds one device and one engine per process on first request and gives each GPU test a fixture
 * around them. sharedEngine takes its device from engineDevice, and both keep the status of their
 * creation, so a later caller sees the same outcome as the first. SetUp opens a queue for the test
 * and notes the validation message count; TearDown releases the textures made through texture()
 * and compares that count. In between, a test fills textures, renders and waits, and reads the
 * pixels back.
 */
#include "shared_engine.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace orvelune::gpu::testing {

std::shared_ptr<Device> engineDevice(Status* status) {
  static std::once_flag once;
  static std::shared_ptr<Device> device;
  static Status made;
  std::call_once(once, [] {
    const char* root = std::getenv("ORVELUNE_TEST_TMP");
    DeviceOptions options;
    // An unset or an empty ORVELUNE_TEST_TMP falls back to the system's temporary folder. The path
    // behind c_str() lives until the whole expression ends, by when its characters are copied.
    options.pipelineCacheDirectory =
        std::filesystem::path(root && *root ? root : std::filesystem::temp_directory_path().c_str()) /
        "engine-pipeline-cache";
    device = Device::createSystemDefault(made, options);
  });
  if (status) *status = made;
  return device;
}

Engine* sharedEngine(Status* status) {
  static std::once_flag once;
  static std::unique_ptr<Engine> engine;
  static Status made;
  std::call_once(once, [] {
    // Without a device, its failure stays in `made` and becomes the engine's own status.
    auto device = engineDevice(&made);
    if (device) engine = Engine::create(device, made);
    // The kernels are the reference these tests hold the engine to; each
    // render pass of a twin also costs lavapipe far more system time than a
    // dispatch, which the test run can ill afford. The twins' own test
    // draws every twin against its kernel. Without the hooks the twins are
    // kept for large pictures only, and these tests draw small ones.
#ifdef ORVELUNE_QA_HOOKS
    if (engine) engine->drawWithFragmentTwins(Engine::Twins::Never);
#endif
  });
  if (status) *status = made;
  return engine.get();
}

void EngineTest::SetUp() {
  Status status;
  engine = sharedEngine(&status);
  ASSERT_TRUE(engine) << "no engine for the GPU tests: " << status.message;
  device = engine->device();
  queue = device->newCommandQueue("engine tests");
  validationBefore_ = device->validationMessageCount();
}

void EngineTest::TearDown() {
  // TearDown also runs when SetUp stopped at its assertion, with no device to use.
  if (!device) return;
  queue.reset();
  for (TextureHandle t : textures_) device->release(t);
  // Compared after the releases, so messages they raise count too.
  EXPECT_EQ(device->validationMessageCount(), validationBefore_)
      << "the Vulkan validation layers reported problems (see the log above)";
}

TextureHandle EngineTest::texture(std::uint32_t width, std::uint32_t height,
                                  const std::vector<float>& pixels, PixelFormat format) {
  Status status;
  const TextureHandle t = device->newTexture(
      {format, width, height, kTextureUsageShaderRead | kTextureUsageShaderWrite,
       StorageMode::Private, "test picture"},
      &status);
  EXPECT_TRUE(t) << status.message;
  if (!t) return t;
  textures_.push_back(t);
  if (!pixels.empty()) {
    EXPECT_EQ(pixels.size(), std::size_t{width} * height * 4);
    // Four floats make 16 bytes a pixel: a row of 160 pixels takes 2560 bytes.
    status = device->replaceRegion(t, pixels.data(), std::uint64_t{width} * 16);
    EXPECT_FALSE(status.failed) << status.message;
  }
  return t;
}

std::vector<float> EngineTest::read(TextureHandle t) {
  const auto info = device->textureInfo(t);
  if (!info) return {};
  std::vector<float> pixels(std::size_t{info->width} * info->height * 4);
  const Status status = device->getBytes(t, pixels.data(), std::uint64_t{info->width} * 16);
  EXPECT_FALSE(status.failed) << status.message;
  return pixels;
}

RenderRequest stillRequest(TextureHandle source, TextureHandle destination,
                           const CRTParameters& look) {
  RenderRequest r;
  r.source.handle = source;
  r.destination.handle = destination;
  r.look = look;
  r.sourceEncoding = 258;
  return r;
}

Status EngineTest::render(const RenderRequest& request, PassLog* log) {
  CommandBuffer cb = queue->commandBuffer();
  // Committed even when encoding failed; the caller checks the returned status.
  const Status status = engine->encode(cb, request, log);
  cb.commit();
  cb.waitUntilCompleted();
  EXPECT_NE(cb.status(), CommandBufferStatus::Error) << cb.error();
  return status;
}

}  // namespace orvelune::gpu::testing
