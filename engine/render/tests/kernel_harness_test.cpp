// The harness the kernel tests stand on: a kernel run on its own gives back
// what it wrote, and a mismatch is reported with its pictures.
#include <gtest/gtest.h>

#include <gtest/gtest-spi.h>

#include "kernel_harness.h"

namespace orvelune::gpu::testing {
namespace {

class KernelHarness : public KernelTest {};

TEST_F(KernelHarness, CopyImageRunsAloneAndReadsBackInEveryFormat) {
  Picture picture(7, 5);
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      picture.set(x, y, {x / 8.0f, y / 8.0f, 0.5f, 1.0f});
    }
  }
  for (PixelFormat format : {PixelFormat::RGBA32Float, PixelFormat::RGBA16Float}) {
    const TextureHandle source = upload(picture, format);
    const TextureHandle out = blank(picture.width, picture.height);
    const std::uint32_t origin[2] = {0, 0};
    ASSERT_TRUE(run("copyImage", Bindings{}.texture(0, source).texture(1, out).record(0, origin),
                    picture.width, picture.height));
    expectNear(download(out), picture, 1e-3f);
  }
}

TEST_F(KernelHarness, AMismatchFails) {
  const Picture black(3, 2), white(3, 2, 1.0f);
  EXPECT_NONFATAL_FAILURE(expectNear(black, white, 0.1f), "24 channel values differ");
}

}  // namespace
}  // namespace orvelune::gpu::testing
