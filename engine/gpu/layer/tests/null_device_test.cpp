// Bookkeeping of the layer on the do-nothing device: handles, argument checks
// at the boundary, and command-buffer completion semantics.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/device.h"
#include "orvelune_gpu_test_shaders/testShaderLibrary.h"

namespace orvelune::gpu {
namespace {

// Drives the public device, queue and command-buffer calls and compares the results with expected
// statuses and exact error strings, so a reworded message breaks these tests. The fixture makes a
// fresh null device and queue per test, which is why live counts and slot indices start from a
// known state. Table-driven tests push one descriptor or one small encoding per case through the
// same path: get a buffer, encode, end the encoder, commit, wait, then read status and error.
// Where a committed buffer's handler writes to locals, the test waits before reading them. The
// reflection test needs no device, and the last test runs only when an environment variable is
// set.
const ShaderLibrary& library() { return testing::testShaderLibrary(); }

// The 16-byte alignment passes on to any struct that holds a Vec4, hence the tail padding in
// ScaleUniforms.
struct alignas(16) Vec4 {
  float x, y, z, w;
};
struct ScaleUniforms {
  Vec4 add;
  float factor;
};
// Vec4 takes 16 bytes and factor 4; the alignment rounds 20 up to 32. The reflection check and the
// short-record message below rely on the same 32.
static_assert(sizeof(ScaleUniforms) == 32);

TEST(GpuShaderLibrary, ReflectionDescribesBindingsRecordsAndConstants) {
  const ShaderFunction* scale = library().find("scaleImage");
  ASSERT_NE(scale, nullptr);
  EXPECT_EQ(scale->stage, ShaderStage::Compute);
  // Asserted rather than expected, because the lines below index bindings[0] to bindings[2] and
  // must not read past a shorter list.
  ASSERT_EQ(scale->bindingCount, 3u);
  EXPECT_EQ(scale->bindings[0].kind, BindingKind::StorageTexture);
  EXPECT_EQ(scale->bindings[0].access, BindingAccess::Read);
  EXPECT_EQ(scale->bindings[1].access, BindingAccess::Write);
  // Buffer index 0 shows up in the reflection as binding kBufferBindingBase, while the texture
  // array of sumLayers is found further down under its plain index 8.
  EXPECT_EQ(scale->bindings[2].binding, kBufferBindingBase);
  EXPECT_EQ(scale->bindings[2].recordSize, sizeof(ScaleUniforms));
  EXPECT_EQ(scale->localSize[0], 8u);
  EXPECT_TRUE(scale->localSizeSpecialisable);

  const ShaderFunction* select = library().find("selectConstant");
  ASSERT_NE(select, nullptr);
  ASSERT_EQ(select->constantCount, 2u);
  EXPECT_STREQ(select->constants[0].name, "kUseValue");
  EXPECT_EQ(select->constants[0].type, ConstantType::Bool);
  EXPECT_STREQ(select->constants[1].name, "kValue");
  EXPECT_EQ(select->constants[1].type, ConstantType::Float);

  const ShaderBinding* layers = library().find("sumLayers")->findBinding(8);
  ASSERT_NE(layers, nullptr);
  EXPECT_EQ(layers->count, 3u);
  EXPECT_EQ(layers->kind, BindingKind::SampledTexture);

  const ShaderBinding* quads = library().find("quadVertex")->findBinding(kBufferBindingBase);
  ASSERT_NE(quads, nullptr);
  // The buffer has no fixed record size, so recordSize is 0 and runtimeStride gives the bytes of
  // one element instead: two four-float vectors, 32.
  EXPECT_EQ(quads->recordSize, 0u);
  EXPECT_EQ(quads->runtimeStride, 32u);
  EXPECT_EQ(library().find("noSuchKernel"), nullptr);
}

class GpuNullDevice : public ::testing::Test {
 protected:
  // The cases below test against the 1024 and 16384 given here: a threadgroup of 2048 threads is
  // refused, and a texture side of 16384 passes where 16385 does not.
  std::shared_ptr<Device> device = Device::createNull({"null", false, 8, 1024, 16384, 16, true, true});
  // Initialised from device, so it must stay declared after it; members are destroyed in reverse
  // order, so the queue's reference goes first.
  std::shared_ptr<CommandQueue> queue = device->newCommandQueue("test");

  TextureHandle texture(TextureUsage usage, PixelFormat format = PixelFormat::RGBA32Float) {
    return device->newTexture({format, 16, 16, usage, StorageMode::Private, ""});
  }
  ComputePipelineHandle pipeline(const char* name) {
    Status status;
    auto p = device->newComputePipeline({&library(), name, {}, {0, 0, 0}}, status);
    // A helper that returns a value cannot use ASSERT, so a failure is recorded here and the
    // handle goes back to the test anyway.
    EXPECT_FALSE(status.failed) << status.message;
    return p;
  }
};

TEST_F(GpuNullDevice, StaleHandlesAndSecondReleasesAreCaught) {
  TextureHandle t = texture(kTextureUsageShaderRead);
  ASSERT_TRUE(t);
  EXPECT_EQ(device->liveTextureCount(), 1u);
  EXPECT_FALSE(device->release(t).failed);
  EXPECT_FALSE(device->textureInfo(t).has_value());
  Status again = device->release(t);
  EXPECT_TRUE(again.failed);
  EXPECT_EQ(again.message, "stale texture handle");

  // The slot is reused with a new generation; the old handle stays dead.
  TextureHandle reused = texture(kTextureUsageShaderRead);
  // The only slot was just freed, so the new texture must land in it: same index, other
  // generation, hence unequal handles.
  EXPECT_EQ(reused.index(), t.index());
  EXPECT_NE(reused, t);
  // Releasing through the old handle must fail without touching the texture that now holds the
  // slot, which the next line confirms.
  EXPECT_TRUE(device->release(t).failed);
  EXPECT_TRUE(device->textureInfo(reused).has_value());

  // A handle of one kind never passes for another.
  BufferHandle b = device->newBuffer(64);
  // The bits of a handle also tell its kind, so those of a buffer give a false texture handle
  // instead of an index into the textures.
  EXPECT_FALSE(TextureHandle::fromBits(b.bits()));
  EXPECT_EQ(ResourceHandle(b).texture(), TextureHandle{});
  EXPECT_EQ(ResourceHandle(b).buffer(), b);
  EXPECT_FALSE(device->release(b).failed);
  // A length of 0 can stand for a dead handle because newBuffer(0) is refused, as the next test
  // checks.
  EXPECT_EQ(device->bufferLength(b), 0u);
}

TEST_F(GpuNullDevice, TextureDescriptorsAreCheckedAtTheBoundary) {
  struct Case {
    // Kept as a plain number and cast at the call, so a row can hold a value the layer refuses,
    // such as 99.
    std::uint64_t format;
    std::uint32_t width, height;
    TextureUsage usage;
    bool accepted;
  } cases[] = {
      {125, 0, 1080, 1, false},   {125, 16385, 10, 1, false}, {125, 10, 16385, 1, false},
      {125, 16384, 16384, 3, true}, {125, 1, 1, 7, true},     {99, 4, 4, 1, false},
      {0, 4, 4, 1, false},        {80, 4, 4, 8, false},
  };
  for (const auto& c : cases) {
    Status status;
    TextureHandle t = device->newTexture(
        {static_cast<PixelFormat>(c.format), c.width, c.height, c.usage, StorageMode::Private, ""},
        &status);
    EXPECT_EQ(static_cast<bool>(t), c.accepted) << c.format << " " << c.width << "x" << c.height;
    // Handle and status must agree: an accepted row gives a handle and no failure, a refused one a
    // failure and no handle.
    EXPECT_EQ(status.failed, !c.accepted) << status.message;
  }
  EXPECT_FALSE(device->newBuffer(0));
}

TEST_F(GpuNullDevice, PipelinesAreCheckedByNameStageConstantAndSize) {
  struct Case {
    const char* function;
    std::vector<FunctionConstant> constants;
    std::array<std::uint32_t, 3> size;
    const char* error;  // empty: accepted
  } cases[] = {
      {"selectConstant", {{"kUseValue", true}, {"kValue", 2.0f}}, {0, 0, 0}, ""},
      {"selectConstant", {}, {32, 32, 1}, ""},
      {"noSuchKernel", {}, {0, 0, 0}, "the shader library has no function 'noSuchKernel'"},
      {"quadVertex", {}, {0, 0, 0}, "function 'quadVertex' is not a compute kernel"},
      {"selectConstant", {{"kOther", true}}, {0, 0, 0}, "function 'selectConstant' has no function constant 'kOther'"},
      {"selectConstant", {{"kUseValue", 1.0f}}, {0, 0, 0}, "function constant 'kUseValue' has the wrong type"},
      {"selectConstant", {}, {32, 32, 2}, "threadgroup of 2048 threads exceeds 1024"},
  };
  for (const auto& c : cases) {
    Status status;
    auto p = device->newComputePipeline({&library(), c.function, c.constants, c.size}, status);
    // Status is new for each row, so no message carries over from the row before, and this one
    // comparison serves accepted and refused rows alike.
    EXPECT_EQ(status.message, c.error);
    EXPECT_EQ(static_cast<bool>(p), std::string(c.error).empty());
    // Sizes are compared only where the row asked for one. The accepted 32 × 32 × 1 is exactly the
    // limit of 1024 threads; a depth of 2 makes 2048 and is refused.
    if (p && c.size[0]) {
      EXPECT_EQ(device->pipelineInfo(p)->threadgroupSize, c.size);
    }
  }
}

TEST_F(GpuNullDevice, EncodingErrorsFailTheCommandBuffer) {
  const TextureHandle readable = texture(kTextureUsageShaderRead);
  const TextureHandle writable = texture(kTextureUsageShaderRead | kTextureUsageShaderWrite);
  // Made from the texture with both usages, so the swizzle is the one thing wrong with it when it
  // is bound as an image.
  const TextureHandle view = device->newTextureView(writable, kSwapRedBlue);
  const TextureHandle released = texture(kTextureUsageShaderRead);
  device->release(released);
  const TextureHandle half = texture(kTextureUsageShaderRead, PixelFormat::RGBA16Float);
  const ScaleUniforms record{{0, 0, 0, 0}, 2.0f};
  const float tooShort = 1.0f;

  // Each row supplies just the argument setup; pipeline, dispatch and commit are the same for them
  // all, so the outcome depends on the bindings alone.
  struct Case {
    const char* name;
    std::function<void(ComputeEncoder&)> encode;
    const char* error;
  } cases[] = {
      {"complete", [&](ComputeEncoder& e) { e.setTexture(readable, 0); e.setTexture(writable, 1); e.setBytes(record, 0); }, ""},
      {"missing texture", [&](ComputeEncoder& e) { e.setTexture(readable, 0); e.setBytes(record, 0); },
       "texture 1 of 'scaleImage' is not bound"},
      {"missing record", [&](ComputeEncoder& e) { e.setTexture(readable, 0); e.setTexture(writable, 1); },
       "buffer 0 of 'scaleImage' is not bound"},
      {"short record", [&](ComputeEncoder& e) { e.setTexture(readable, 0); e.setTexture(writable, 1); e.setBytes(&tooShort, 4, 0); },
       "buffer 0 of 'scaleImage' holds 4 bytes; the kernel reads 32"},
      {"read-only output", [&](ComputeEncoder& e) { e.setTexture(readable, 0); e.setTexture(readable, 1); e.setBytes(record, 0); },
       "texture 1 of 'scaleImage' lacks shader-write usage"},
      {"view as image", [&](ComputeEncoder& e) { e.setTexture(view, 0); e.setTexture(writable, 1); e.setBytes(record, 0); },
       "texture 0 of 'scaleImage' is a swizzled view, which only sampling may use"},
      {"format other than declared", [&](ComputeEncoder& e) { e.setTexture(half, 0); e.setTexture(writable, 1); e.setBytes(record, 0); },
       "texture 0 of 'scaleImage' is RGBA16Float but the kernel declares RGBA32Float"},
      {"stale handle", [&](ComputeEncoder& e) { e.setTexture(released, 0); },
       "stale texture handle at texture index 0"},
      {"index past 31", [&](ComputeEncoder& e) { e.setTexture(readable, 32); }, "texture index 32 is past 31"},
  };
  const ComputePipelineHandle scale = pipeline("scaleImage");
  for (const auto& c : cases) {
    CommandBuffer cb = queue->commandBuffer();
    // Starts with a text no row expects, so a handler that never ran is told apart from one that
    // reported success.
    std::string seen = "not run";
    cb.addCompletedHandler([&](const CompletedCommandBuffer& done) { seen = done.error; });
    ComputeEncoder encoder = cb.computeCommandEncoder();
    encoder.setComputePipeline(scale);
    c.encode(encoder);
    // In the last two rows arguments are also missing at this point, yet the message expected is
    // that of the earlier setTexture: the first error is the one that stays.
    encoder.dispatchThreads(16, 16);
    encoder.endEncoding();
    cb.commit();
    cb.waitUntilCompleted();
    EXPECT_EQ(cb.status(), *c.error ? CommandBufferStatus::Error : CommandBufferStatus::Completed) << c.name;
    EXPECT_EQ(cb.error(), c.error) << c.name;
    EXPECT_EQ(seen, c.error) << c.name;
  }
}

TEST_F(GpuNullDevice, GpuWorkIsCountedByLabelAndOnlyForWorkThatRan) {
  struct Case {
    const char* label;
    bool fails;
  } cases[] = {{"picture", false}, {"thumbnail", false}, {"picture", false}, {"", false}, {"picture", true}};
  const TextureHandle gone = texture(kTextureUsageShaderRead);
  device->release(gone);
  for (const Case& c : cases) {
    CommandBuffer cb = queue->commandBuffer();
    cb.setLabel(c.label);
    BlitEncoder blit = cb.blitCommandEncoder();
    if (c.fails) blit.copyTexture(gone, gone);
    // An encoder that recorded nothing still makes a buffer that runs and counts.
    blit.endEncoding();
    cb.commit();
    cb.waitUntilCompleted();
  }
  std::map<std::string, std::uint64_t> counted;
  for (const GpuWork& work : device->gpuWork()) counted[work.label] = work.count;
  // Three buffers carry the label picture, but the last fails on its released texture and never
  // runs, so the count is 2.
  EXPECT_EQ(counted, (std::map<std::string, std::uint64_t>{{"", 1}, {"picture", 2}, {"thumbnail", 1}}));
}

TEST_F(GpuNullDevice, HandlersRunOnceOffTheCallerInCommitOrder) {
  std::mutex mutex;
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  std::vector<CommandBuffer> buffers;
  for (int i = 0; i < 20; ++i) {
    CommandBuffer cb = queue->commandBuffer();
    cb.addCompletedHandler([&, i](const CompletedCommandBuffer& done) {
      // Handlers run on another thread than the test, and they share order and threads with it.
      std::lock_guard lock(mutex);
      order.push_back(i);
      threads.push_back(std::this_thread::get_id());
      EXPECT_EQ(done.status, CommandBufferStatus::Completed);
      EXPECT_EQ(done.queueIdentity, queue->identity());
    });
    cb.commit();
    cb.commit();  // a second commit changes nothing
    buffers.push_back(std::move(cb));
  }
  // Returns after the buffer's handler has run, so the vectors can be read below without the lock.
  for (auto& cb : buffers) cb.waitUntilCompleted();
  // Exactly 20 also shows that the second commit did not run a handler again.
  ASSERT_EQ(order.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
  for (auto id : threads) EXPECT_NE(id, std::this_thread::get_id());
  EXPECT_NE(queue->identity(), device->newCommandQueue("other")->identity());
}

TEST_F(GpuNullDevice, DroppingAnUncommittedBufferReleasesCapturesUnrun) {
  auto token = std::make_shared<int>(1);
  // Once token is moved into the handler, the stored closure owns the only strong reference, so
  // watch expires exactly when that closure is destroyed.
  std::weak_ptr<int> watch = token;
  bool ran = false;
  {
    CommandBuffer cb = queue->commandBuffer();
    cb.addCompletedHandler([token = std::move(token), &ran](const CompletedCommandBuffer&) { ran = true; });
    EXPECT_FALSE(watch.expired());
  }
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(ran);

  // Moving a buffer over an uncommitted one drops the latter the same way.
  auto second = std::make_shared<int>(2);
  std::weak_ptr<int> watchSecond = second;
  CommandBuffer kept = queue->commandBuffer();
  kept.addCompletedHandler([second = std::move(second)](const CompletedCommandBuffer&) {});
  kept = queue->commandBuffer();
  EXPECT_TRUE(watchSecond.expired());
}

TEST_F(GpuNullDevice, WaitingUntilIdleOutwaitsEveryHandlerButNeverItsOwn) {
  std::atomic<int> runs{0};
  std::atomic<bool> innerReturned{false};
  for (int i = 0; i < 5; ++i) {
    CommandBuffer cb = queue->commandBuffer();
    cb.addCompletedHandler([&, i](const CompletedCommandBuffer&) {
      // The pause makes it likely that the wait below starts while handlers are still outstanding.
      // The count goes up after it, so 5 means five finished handlers, not five started ones.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      // From a handler the wait would be for itself: it must not block.
      if (i == 0) {
        queue->waitUntilIdle();
        innerReturned = true;
      }
      ++runs;
    });
    cb.commit();  // dropped unwaited: only the queue's own wait covers it
  }
  queue->waitUntilIdle();
  EXPECT_EQ(runs, 5);
  EXPECT_TRUE(innerReturned);
  queue->waitUntilIdle();  // nothing committed: at once
}

TEST_F(GpuNullDevice, CommittedBuffersOutliveTheirQueueAndLateCommitsFail) {
  CommandBuffer late = queue->commandBuffer();
  std::atomic<int> runs{0};
  late.addCompletedHandler([&](const CompletedCommandBuffer& done) {
    EXPECT_EQ(done.status, CommandBufferStatus::Error);
    ++runs;
  });
  queue.reset();
  // The buffer does not keep its queue usable. The commit ends it with an error, the handler still
  // runs once, and the wait below returns although there is no queue.
  late.commit();
  late.waitUntilCompleted();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(late.error(), "the command queue was destroyed before commit");
}

}  // namespace
}  // namespace orvelune::gpu

namespace orvelune::gpu {
namespace {

// Run by its own CTest entry with no Vulkan driver visible; skipped otherwise.
TEST(GpuNoDevice, CreationFailsWithTheDocumentedMessage) {
  // Only the presence of the variable counts; whatever its value, the test runs.
  if (!std::getenv("ORVELUNE_TEST_NO_DEVICE")) GTEST_SKIP() << "needs a machine without Vulkan drivers";
  Status status;
  EXPECT_FALSE(Device::createSystemDefault(status));
  EXPECT_TRUE(status.failed);
  EXPECT_EQ(status.message, "no Metal device");
}

}  // namespace
}  // namespace orvelune::gpu
