/*
 * Runs a real preview renderer under test control, with its main-queue work carried out as the
 * tests pump it. SetUp puts a function in front of the engine that counts each encode, keeps its
 * request and can refuse it, so tests can tell rendering from merely presenting again. Stills are
 * uploaded as BGRA textures and wrapped as frames; attach() joins a surface and a view to the
 * renderer, and waitForPictures() needs that surface. TearDown shuts the renderer down before it
 * drops it.
 */
#include "renderer_fixture.h"

#include <thread>

#include "orvelune/engine/engine.h"
#include "orvelune/parameter_schema.h"
#include "orvelune/presets.h"
#include "shared_engine.h"

namespace orvelune::preview::testing {

exec::PumpedMainQueue& mainQueue() {
  // Looked up and cast once, then kept for the life of the process. The main queue has to be the
  // pumped kind.
  static auto queue = std::dynamic_pointer_cast<exec::PumpedMainQueue>(exec::mainQueue());
  return *queue;
}

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  return mainQueue().pumpUntil(done, timeout);
}

// The condition never holds, so the whole duration is spent pumping.
void pumpFor(std::chrono::milliseconds duration) { mainQueue().pumpUntil([] { return false; }, duration); }

std::vector<double> valuesOf(const CRTParameters& look) { return OVLValuesFromParameters(look); }

CRTParameters neutralLook() { return parametersFor("Clean Slate"); }

void RendererTest::SetUp() {
  Status status;
  device = gpu::testing::engineDevice(&status);
  ASSERT_TRUE(device) << "no Vulkan device: " << status.message;
  mainQueue();
  RendererOptions options;
  options.device = device;
  options.encoder = [this](gpu::CommandBuffer& commandBuffer, const gpu::RenderRequest& request) {
    // Counted and recorded before the refusal, so refused encodes show in both. The renderer
    // member is read only when an encode runs, by which time create() must have returned.
    ++encodes;
    lastRequest = request;
    if (refuseEncodes) return Status::failure("refused for the test");
    return renderer->engine()->encode(commandBuffer, request);
  };
  // Applied last, so a test can replace any default set above.
  if (adjustOptions) adjustOptions(options);
  Error error;
  renderer = OVLPreviewRenderer::create(options, &error);
  ASSERT_TRUE(renderer) << error.message;
}

void RendererTest::TearDown() {
  if (renderer) renderer->invalidatePreviewHost();
  // Let pictures on the GPU come back before the objects go.
  pumpFor(std::chrono::milliseconds(50));
  view.reset();
  renderer.reset();
}

std::shared_ptr<media::OVLFrame> RendererTest::still(std::uint32_t width, std::uint32_t height,
                                                     std::array<std::uint8_t, 3> rgb) {
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    // Bytes go in as blue, green, red, alpha: {180, 90, 40} is stored as 40, 90, 180, 255.
    pixels[i] = rgb[2];
    pixels[i + 1] = rgb[1];
    pixels[i + 2] = rgb[0];
    pixels[i + 3] = 255;
  }
  return frameOf(pixels.data(), width, height, std::uint64_t{width} * 4);
}

std::shared_ptr<media::OVLFrame> RendererTest::frameOf(const std::uint8_t* pixels, std::uint32_t width,
                                                       std::uint32_t height, std::uint64_t bytesPerRow) {
  const gpu::TextureHandle texture = device->newTexture(
      {gpu::PixelFormat::BGRA8Unorm, width, height, gpu::kTextureUsageShaderRead, gpu::StorageMode::Private, "still"});
  EXPECT_TRUE(texture);
  EXPECT_FALSE(device->replaceRegion(texture, pixels, bytesPerRow).failed);
  return std::make_shared<media::OVLFrame>(texture, std::make_shared<media::OVLOwnedTexture>(device, texture));
}

void RendererTest::attach(PointSize bounds) {
  surface = std::make_shared<TestSurface>(bounds);
  view = OVLPreviewView::create(surface);
  renderer->attachToView(view);
}

bool RendererTest::waitForPictures(std::size_t count) {
  // At least the count, not exactly it, since another redraw may arrive between two checks.
  return pumpUntil([&] { return surface->frameCount() >= count; });
}

}  // namespace orvelune::preview::testing
