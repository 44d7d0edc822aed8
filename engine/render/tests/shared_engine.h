// One engine for every test of a test binary: building its pipelines on a
// software device takes seconds, so it is made once, with its pipeline cache
// in a folder the test processes share.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "orvelune/engine/engine.h"
#include "orvelune/engine/pass_log.h"

namespace orvelune::gpu::testing {

// The device the engine runs on; null (with the reason) when there is none.
std::shared_ptr<Device> engineDevice(Status* status = nullptr);
// Made on first use; null when there is no device or creation failed.
Engine* sharedEngine(Status* status = nullptr);

// A request for one still: `source` through `look` into `destination`, both
// sRGB like a picture file.
RenderRequest stillRequest(TextureHandle source, TextureHandle destination,
                           const CRTParameters& look);

// Fails a test during which the validation layers (when switched on with
// ORVELUNE_VULKAN_VALIDATION=1) reported a warning or an error.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An RGBA32Float texture (shader read and write) holding `pixels` (RGBA,
  // rows from the top), or uninitialised when `pixels` is empty.
  TextureHandle texture(std::uint32_t width, std::uint32_t height,
                        const std::vector<float>& pixels = {},
                        PixelFormat format = PixelFormat::RGBA32Float);
  std::vector<float> read(TextureHandle texture);
  // Encodes, commits and waits; the status of the encode call.
  Status render(const RenderRequest& request, PassLog* log = nullptr);

  Engine* engine = nullptr;
  std::shared_ptr<Device> device;
  std::shared_ptr<CommandQueue> queue;

 private:
  std::vector<TextureHandle> textures_;
  std::uint64_t validationBefore_ = 0;
};

}  // namespace orvelune::gpu::testing
