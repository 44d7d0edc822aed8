// The shared device, the present pipeline and the kit for the GPU tests of
// the outputs, with small helpers to make and read textures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "orvelune/output/output_kit.h"
#include "orvelune_present_shaders/presentShaderLibrary.h"
#include "shared_device.h"

namespace orvelune::output::testing {

// Each test gets its own pipeline, kit and queue on top of the device from GpuTest. Textures made
// through make() or picture() belong to the fixture, so tests don't release them.
class KitTest : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    // The skip leaves SetUp at once, with present, kit and queue empty. TearDown still runs then,
    // so it has to cope with that. Derived fixtures must check IsSkipped() before they go on.
    if (!device) GTEST_SKIP() << "no Vulkan device";
    Status status;
    present = newPresentPipeline(*device, media::presentShaderLibrary(), status);
    ASSERT_TRUE(present) << status.message;
    kit = OVLOutputKit::create(device, present, media::presentShaderLibrary());
    ASSERT_TRUE(kit);
    queue = device->newCommandQueue("output tests");
  }
  void TearDown() override {
    // The kit goes before the present pipeline, which it uses but doesn't release.
    kit.reset();
    queue.reset();
    for (auto t : textures_) device->release(t);
    if (present) device->release(present);
    GpuTest::TearDown();
  }


 public:
  // An RGBA32Float picture from RGBA floats, rows from the top.
  gpu::TextureHandle picture(std::uint32_t width, std::uint32_t height, const std::vector<float>& rgba) {
    gpu::TextureHandle t = make(gpu::PixelFormat::RGBA32Float, width, height, gpu::kTextureUsageShaderRead);
    // A row is width * 16 bytes: four floats of four bytes for each pixel.
    EXPECT_TRUE(device->replaceRegion(t, rgba.data(), width * 16).ok());
    return t;
  }
  gpu::TextureHandle make(gpu::PixelFormat format, std::uint32_t width, std::uint32_t height,
                          gpu::TextureUsage usage) {
    gpu::TextureHandle t = device->newTexture({format, width, height, usage, gpu::StorageMode::Private, "test"});
    EXPECT_TRUE(t);
    // Recorded here so that TearDown releases it.
    textures_.push_back(t);
    return t;
  }
  std::vector<std::uint8_t> bytes(gpu::TextureHandle t) {
    const auto info = device->textureInfo(t);
    // Rows come back tightly packed: 64 pixels of RGBA16Float take 512 bytes.
    const std::uint32_t row = info->width * gpu::bytesPerPixel(info->format);
    std::vector<std::uint8_t> out(std::size_t(row) * info->height);
    EXPECT_TRUE(device->getBytes(t, out.data(), row).ok());
    return out;
  }

  gpu::RenderPipelineHandle present;
  std::shared_ptr<OVLOutputKit> kit;
  std::shared_ptr<gpu::CommandQueue> queue;

 private:
  std::vector<gpu::TextureHandle> textures_;
};

}  // namespace orvelune::output::testing
