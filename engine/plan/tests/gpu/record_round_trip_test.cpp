// Every uniform record, written from C++ with a distinct value in every
// word, comes back unchanged from a kernel that reads it through its GLSL
// declaration and copies it member by member.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/device.h"
#include "orvelune/gpu/shader_library.h"
#include "orvelune_plan_round_trip_shaders/roundTripShaderLibrary.h"
#include "round_trip_records.h"
#include "shared_device.h"

namespace orvelune::gpu {
namespace {

class RecordRoundTrip : public testing::GpuTest {};

TEST_F(RecordRoundTrip, EveryRecordSurvivesTheGpu) {
  if (!device) GTEST_SKIP() << "no GPU device";
  const ShaderLibrary& library = testing::roundTripShaderLibrary();
  auto queue = device->newCommandQueue("record round trip");
  for (const auto& record : testing::kRoundTripRecords) {
    SCOPED_TRACE(record.kernel);
    ASSERT_EQ(record.size % 4, 0u);
    const ShaderFunction* function = library.find(record.kernel);
    ASSERT_NE(function, nullptr);
    const ShaderBinding* source = function->findBinding(kBufferBindingBase);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->recordSize, record.size);
    // Word k holds the float k + 1: distinct, exact as a float and as an
    // integer, so a member read from the wrong offset shows.
    std::vector<std::uint32_t> words(record.size / 4);
    for (std::size_t k = 0; k < words.size(); ++k) {
      const float value = static_cast<float>(k + 1);
      std::memcpy(&words[k], &value, 4);
    }
    Status status;
    const ComputePipelineHandle pipeline =
        device->newComputePipeline({&library, record.kernel, {}, {0, 0, 0}}, status);
    ASSERT_FALSE(status.failed) << status.message;
    const BufferHandle copy = device->newBuffer(record.size);
    ASSERT_TRUE(copy);
    std::memset(device->contents(copy), 0, record.size);

    CommandBuffer cb = queue->commandBuffer();
    ComputeEncoder encoder = cb.computeCommandEncoder();
    encoder.setComputePipeline(pipeline);
    encoder.setBytes(words.data(), record.size, 0);
    encoder.setBuffer(copy, 0, 1);
    encoder.dispatchThreads(1, 1);
    encoder.endEncoding();
    cb.commit();
    cb.waitUntilCompleted();
    ASSERT_EQ(cb.status(), CommandBufferStatus::Completed) << cb.error();

    std::vector<std::uint32_t> back(words.size());
    std::memcpy(back.data(), device->contents(copy), record.size);
    for (std::size_t k = 0; k < words.size(); ++k) {
      ASSERT_EQ(back[k], words[k]) << "byte offset " << 4 * k;
    }
    device->release(copy);
    device->release(pipeline);
  }
}

}  // namespace
}  // namespace orvelune::gpu
