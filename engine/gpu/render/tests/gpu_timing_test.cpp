/*
 * Checks that the timing callback fires once with the right figure for completed GPU work, and not
 * at all for failed work or work without times. The first test copies an image on a shared real
 * device, once properly and once with a broken target; the second runs an empty command buffer on
 * the null device.
 */
#include "orvelune/gpu/gpu_timing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "orvelune_shaders/engineShaderLibrary.h"
#include "shared_device.h"

namespace orvelune::gpu {
namespace {

class GpuTiming : public testing::GpuTest {};

TEST_F(GpuTiming, ReportsMillisecondsOnceForCompletedWorkOnly) {
  auto queue = device->newCommandQueue("timing");
  Status status;
  const ComputePipelineHandle copy =
      device->newComputePipeline({&engineShaderLibrary(), "copyImage", {}, {0, 0, 0}}, status);
  ASSERT_TRUE(copy) << status.message;
  const TextureHandle source = device->newTexture({PixelFormat::RGBA32Float, 256, 256, kTextureUsageShaderRead, StorageMode::Private, ""});
  const TextureHandle target = device->newTexture(
      {PixelFormat::RGBA32Float, 256, 256, kTextureUsageShaderRead | kTextureUsageShaderWrite, StorageMode::Private, ""});
  const std::uint32_t origin[2] = {0, 0};

  struct Case {
    const char* name;
    bool breakIt;
  } cases[] = {{"completed", false}, {"failed", true}};
  for (const auto& c : cases) {
    // Atomic because the callback runs on a thread other than the test's; calls is raised last,
    // after the time and thread id are stored.
    std::atomic<int> calls{0};
    std::atomic<double> milliseconds{0};
    std::thread::id thread;
    CommandBuffer cb = queue->commandBuffer();
    addGpuTimingHandler(cb, [&](double ms) {
      milliseconds = ms;
      thread = std::this_thread::get_id();
      ++calls;
    });
    addGpuTimingHandler(cb, {});  // adds nothing
    ComputeEncoder encoder = cb.computeCommandEncoder();
    encoder.setComputePipeline(copy);
    encoder.setTexture(source, 0);
    // The made-up handle names no texture the test created, which makes the command buffer end in
    // Error, so the handler must return before it looks at any times.
    encoder.setTexture(c.breakIt ? TextureHandle::make(999, 9) : target, 1);
    encoder.setBytes(origin, sizeof origin, 0);
    encoder.dispatchThreads(256, 256);
    encoder.endEncoding();
    cb.commit();
    cb.waitUntilCompleted();
    if (c.breakIt) {
      EXPECT_EQ(cb.status(), CommandBufferStatus::Error) << c.name;
      EXPECT_EQ(calls, 0) << c.name;
    } else {
      ASSERT_EQ(cb.status(), CommandBufferStatus::Completed) << cb.error();
      // Without a positive time span the handler makes no call by design, so the case is skipped
      // and not failed.
      if (cb.gpuEndTime() <= cb.gpuStartTime()) GTEST_SKIP() << "this device reports no GPU times";
      EXPECT_EQ(calls, 1);
      // Both sides use the same formula on the same two times, so the tolerance only has to absorb
      // rounding.
      EXPECT_NEAR(milliseconds, (cb.gpuEndTime() - cb.gpuStartTime()) * 1000.0, 1e-9);
      EXPECT_NE(thread, std::this_thread::get_id());
    }
  }
  device->release(source);
  device->release(target);
  device->release(copy);
}

// Waiting for completion matters here too: checking before it would pass even if a call were still
// to come.
TEST(GpuTimingNull, NoTimesMeansNoCall) {
  auto device = Device::createNull();
  auto queue = device->newCommandQueue("timing");
  int calls = 0;
  CommandBuffer cb = queue->commandBuffer();
  addGpuTimingHandler(cb, [&](double) { ++calls; });
  cb.commit();
  cb.waitUntilCompleted();
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace orvelune::gpu
