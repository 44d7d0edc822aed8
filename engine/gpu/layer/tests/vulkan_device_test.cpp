// The layer on a real Vulkan device (lavapipe where there is no GPU): kernels,
// function constants, the render pass, views, arrays and completion.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/device.h"
#include "orvelune_gpu_test_shaders/testShaderLibrary.h"
#include "orvelune_shaders/engineShaderLibrary.h"
#include "build_turns.h"
#include "shared_device.h"
#include "thread_scheduling.h"

namespace orvelune::gpu {
namespace {

using testing::GpuTest;

// Runs kernels, render passes and copies on the shared Vulkan device and compares the pixels or
// bytes with values worked out on the CPU. GpuDevice adds a queue to the shared-device fixture and
// notes the textures and pipelines its helpers make, so that TearDown can release them; the device
// outlives the test, so what is made around the helpers is released by the test itself. The usual
// path is to upload with replaceRegion, encode, call runAndWait and only then read. Tests of
// completion and ordering let handlers or threads write to locals and wait or join before looking
// at them. Tests of device creation make a device of their own with its own cache folder.
struct alignas(16) Vec4 {
  float x, y, z, w;
};
// scaleImage writes factor × pixel + add, channel by channel. The alignment of Vec4 pads the
// record to 32 bytes, the size the kernel reads.
struct ScaleUniforms {
  Vec4 add;
  float factor;
};
// One element of the array quadVertex reads, 32 bytes apart. rect holds two opposite corners as x,
// y, x, y in clip coordinates, where -1 to 1 spans the target.
struct Quad {
  Vec4 rect;
  Vec4 color;
};

const ShaderLibrary& tests() { return testing::testShaderLibrary(); }

class GpuDevice : public GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function only, so device can still be
    // null here.
    if (device) queue = device->newCommandQueue("GPU tests");
  }

  ComputePipelineHandle pipeline(const ShaderLibrary& library, const char* name,
                                 std::vector<FunctionConstant> constants = {}, bool inBackground = false) {
    Status status;
    auto p = device->newComputePipeline({&library, name, std::move(constants), {0, 0, 0}, inBackground}, status);
    EXPECT_FALSE(status.failed) << status.message;
    // Noted whether or not creation succeeded; TearDown ignores what release returns. With
    // inBackground the handle may come back before the build is done, and it can be encoded right
    // away.
    pipelines.push_back(p);
    return p;
  }

  TextureHandle texture(std::uint32_t w, std::uint32_t h, TextureUsage usage,
                        PixelFormat format = PixelFormat::RGBA32Float) {
    Status status;
    auto t = device->newTexture({format, w, h, usage, StorageMode::Private, ""}, &status);
    EXPECT_TRUE(t) << status.message;
    textures.push_back(t);
    return t;
  }

  // For live RGBA32Float textures only: the size assumes four floats a pixel and the row step 16
  // bytes a pixel. A 13 × 7 image gives 364 floats in rows of 208 bytes.
  std::vector<float> read(TextureHandle t) {
    auto info = *device->textureInfo(t);
    std::vector<float> pixels(std::size_t{info.width} * info.height * 4);
    Status status = device->getBytes(t, pixels.data(), std::uint64_t{info.width} * 16);
    EXPECT_FALSE(status.failed) << status.message;
    return pixels;
  }

  void runAndWait(CommandBuffer& cb) {
    cb.commit();
    cb.waitUntilCompleted();
    // Ends this helper on failure, not the calling test, which goes on to its own checks.
    ASSERT_EQ(cb.status(), CommandBufferStatus::Completed) << cb.error();
  }

  void TearDown() override {
    // gtest runs TearDown even after a fatal failure in SetUp, so there may be no device and
    // nothing to release.
    if (device) {
      // Results are ignored because a test may already have released a handle from this list, as
      // those named gone are; the second release merely reports failure.
      for (auto t : textures) device->release(t);
      for (auto p : pipelines) device->release(p);
      queue.reset();
    }
    // Comes last, so that validation messages caused by the releases above still count against
    // this test.
    GpuTest::TearDown();
  }

  std::shared_ptr<CommandQueue> queue;
  std::vector<TextureHandle> textures;
  std::vector<ComputePipelineHandle> pipelines;
};

TEST_F(GpuDevice, ScaleKernelRoundTripsAnRgba32FloatImage) {
  // Odd sizes leave partial threadgroups; rows are uploaded with padding.
  const std::uint32_t w = 13, h = 7, stride = (w + 3) * 16;
  // A row is 16 pixels or 256 bytes long, of which 13 × 16 = 208 carry the image. The other 48
  // stay zero and must not turn up as pixels.
  std::vector<std::byte> upload(stride * h);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const float px[4] = {float(x), float(y), float(x * y) / 8.0f, -1.5f};
      std::memcpy(upload.data() + y * stride + x * 16, px, 16);
    }
  }
  TextureHandle source = texture(w, h, kTextureUsageShaderRead);
  TextureHandle destination = texture(w, h, kTextureUsageShaderRead | kTextureUsageShaderWrite);
  ASSERT_FALSE(device->replaceRegion(source, upload.data(), stride).failed);

  CommandBuffer cb = queue->commandBuffer();
  ComputeEncoder encoder = cb.computeCommandEncoder();
  encoder.setComputePipeline(pipeline(tests(), "scaleImage"));
  encoder.setTexture(source, 0);
  encoder.setTexture(destination, 1);
  // At x = 3, y = 2 the source is (3, 2, 0.75, -1.5), so the result must be (6.25, 4.5, 2.25, -2).
  // The negative alpha also shows that nothing is clamped on the way.
  encoder.setBytes(ScaleUniforms{{0.25f, 0.5f, 0.75f, 1.0f}, 2.0f}, 0);
  encoder.dispatchThreads(w, h);
  encoder.endEncoding();
  runAndWait(cb);

  const auto out = read(destination);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const float* p = &out[(y * w + x) * 4];
      EXPECT_FLOAT_EQ(p[0], 2.0f * x + 0.25f);
      EXPECT_FLOAT_EQ(p[1], 2.0f * y + 0.5f);
      EXPECT_FLOAT_EQ(p[2], 2.0f * float(x * y) / 8.0f + 0.75f);
      EXPECT_FLOAT_EQ(p[3], -2.0f);
    }
  }
}

// Compiled at once or in the background, where the command buffer waits for it.
TEST_F(GpuDevice, FunctionConstantsSelectCode) {
  struct Case {
    // Constants left out keep the shader's defaults. The rows show them: without kUseValue the
    // kernel writes -1, and with it but without kValue it writes 1.
    std::vector<FunctionConstant> constants;
    float expected;
  } cases[] = {
      {{}, -1.0f},
      {{{"kUseValue", true}, {"kValue", 3.5f}}, 3.5f},
      {{{"kUseValue", false}, {"kValue", 3.5f}}, -1.0f},
      {{{"kUseValue", true}}, 1.0f},
  };
  for (const bool inBackground : {false, true}) {
    for (const auto& c : cases) {
      TextureHandle target = texture(4, 3, kTextureUsageShaderRead | kTextureUsageShaderWrite);
      CommandBuffer cb = queue->commandBuffer();
      ComputeEncoder encoder = cb.computeCommandEncoder();
      encoder.setComputePipeline(pipeline(tests(), "selectConstant", c.constants, inBackground));
      encoder.setTexture(target, 0);
      encoder.dispatchThreads(4, 3);
      encoder.endEncoding();
      runAndWait(cb);
      for (float v : read(target)) ASSERT_EQ(v, c.expected) << inBackground;
      // Run, so built: a build counts as under way only until it is done.
      EXPECT_EQ(device->pipelinesBuilding(), 0u) << inBackground;
    }
  }
  // One let go of while it may still compile waits for it.
  Status status;
  // Made without the fixture's helper, since the release under test is the one just below.
  const ComputePipelineHandle dropped =
      device->newComputePipeline({&tests(), "selectConstant", {{"kUseValue", true}}, {0, 0, 0}, true}, status);
  ASSERT_TRUE(dropped) << status.message;
  EXPECT_FALSE(device->release(dropped).failed);
}

TEST_F(GpuDevice, RenderPassBlendsQuadsAdditivelyOrReplaces) {
  // Quad A covers the left three quarters, quad B the right three quarters.
  const Quad quads[2] = {{{-1, -1, 0.5f, 1}, {0.25f, 0.5f, 0.0f, 1.0f}},
                         {{-0.5f, -1, 1, 1}, {0.5f, 0.25f, 1.0f, 1.0f}}};
  struct Case {
    bool additive;
    // The colour where the quads overlap. Added up it is 0.25 + 0.5, 0.5 + 0.25, 0 + 1 and 1 + 1;
    // alpha reaches 2 because blending adds it too and the float format does not clamp.
    Vec4 middle;
  } cases[] = {{true, {0.75f, 0.75f, 1.0f, 2.0f}}, {false, quads[1].color}};
  for (const auto& c : cases) {
    Status status;
    // The replacing one compiles in the background.
    RenderPipelineHandle rp = device->newRenderPipeline(
        {&tests(), "quadVertex", "quadFragment", {}, PixelFormat::RGBA32Float, c.additive, "quads", !c.additive},
        status);
    ASSERT_TRUE(rp) << status.message;
    TextureHandle target = texture(8, 2, kTextureUsageShaderRead | kTextureUsageRenderTarget);
    CommandBuffer cb = queue->commandBuffer();
    // Cleared to zero so that the additive case adds to nothing and the columns under a single
    // quad show exactly its colour.
    RenderEncoder encoder = cb.renderCommandEncoder({target, LoadAction::Clear, {0, 0, 0, 0}});
    encoder.setRenderPipeline(rp);
    encoder.setBytes(quads, sizeof quads, 0);
    // Four vertices for each of two instances. Instances blend in order, so without blending the
    // second quad is what remains in the overlap.
    encoder.drawPrimitives(0, 4, 2);
    encoder.endEncoding();
    runAndWait(cb);
    const auto out = read(target);
    for (std::uint32_t y = 0; y < 2; ++y) {
      for (std::uint32_t x = 0; x < 8; ++x) {
        const float* p = &out[(y * 8 + x) * 4];
        // Eight columns across -1 to 1 are 0.25 wide. The first quad ends at 0.5 and covers
        // columns 0 to 5, the second starts at -0.5 and covers 2 to 7, so 2 to 5 are shared.
        const Vec4 want = x < 2 ? quads[0].color : x >= 6 ? quads[1].color : c.middle;
        EXPECT_FLOAT_EQ(p[0], want.x) << x;
        EXPECT_FLOAT_EQ(p[1], want.y) << x;
        EXPECT_FLOAT_EQ(p[2], want.z) << x;
        EXPECT_FLOAT_EQ(p[3], want.w) << x;
      }
    }
    // Render pipelines are not in the fixture's lists, so each round releases its own.
    device->release(rp);
  }
}

TEST_F(GpuDevice, RenderPassDrawsOnlyInsideItsArea) {
  // Fills the whole target, so nothing but the pass area can keep pixels from being drawn.
  const Quad everywhere = {{-1, -1, 1, 1}, {0.5f, 0.25f, 1.0f, 1.0f}};
  Status status;
  RenderPipelineHandle rp = device->newRenderPipeline(
      {&tests(), "quadVertex", "quadFragment", {}, PixelFormat::RGBA32Float, false, "quads"}, status);
  ASSERT_TRUE(rp) << status.message;
  TextureHandle target = texture(8, 4, kTextureUsageShaderRead | kTextureUsageRenderTarget);
  CommandBuffer cb = queue->commandBuffer();
  // Cleared everywhere first, then drawn over three columns of the middle rows.
  cb.renderCommandEncoder({target, LoadAction::Clear, {0.125, 0, 0, 1}}).endEncoding();
  // The area is x, y, width, height: columns 2 to 4 of rows 1 and 2. Load keeps the 0.125 of the
  // pass before, which is what the pixels outside are checked for.
  RenderEncoder encoder = cb.renderCommandEncoder({target, LoadAction::Load, {0, 0, 0, 0}, {2, 1, 3, 2}});
  encoder.setRenderPipeline(rp);
  encoder.setBytes(&everywhere, sizeof everywhere, 0);
  encoder.drawPrimitives(0, 4, 1);
  encoder.endEncoding();
  runAndWait(cb);
  const auto out = read(target);
  for (std::uint32_t y = 0; y < 4; ++y) {
    for (std::uint32_t x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
      EXPECT_FLOAT_EQ(out[(y * 8 + x) * 4], inside ? 0.5f : 0.125f) << x << ", " << y;
    }
  }
  device->release(rp);
}

TEST_F(GpuDevice, ASoftwareDeviceCanDrawIntoWhatKernelsWrite) {
  const TextureUsage readWrite = kTextureUsageShaderRead | kTextureUsageShaderWrite;
  const TextureInfo written = *device->textureInfo(texture(4, 4, readWrite));
  const TextureInfo read = *device->textureInfo(texture(4, 4, kTextureUsageShaderRead));
  // Tells what the texture can do, not what was asked: render-target usage is not among the flags,
  // yet a software device allows drawing.
  EXPECT_EQ(written.drawable, device->info().software);
  EXPECT_EQ(written.usage, readWrite);  // as asked, for callers that match textures by usage
  EXPECT_FALSE(read.drawable);
}

TEST_F(GpuDevice, ArraysTakeConsecutiveTextureIndices) {
  std::vector<TextureHandle> layers;
  for (float v : {1.0f, 2.0f, 4.0f}) {
    TextureHandle t = texture(2, 2, kTextureUsageShaderRead);
    std::vector<float> fill(16, v);
    // Two pixels of 16 bytes make the 32-byte row.
    ASSERT_FALSE(device->replaceRegion(t, fill.data(), 32).failed);
    layers.push_back(t);
  }
  TextureHandle target = texture(2, 2, kTextureUsageShaderRead | kTextureUsageShaderWrite);
  CommandBuffer cb = queue->commandBuffer();
  ComputeEncoder encoder = cb.computeCommandEncoder();
  encoder.setComputePipeline(pipeline(tests(), "sumLayers"));
  // Fills indices 8, 9 and 10. The layers hold 1, 2 and 4, so a layer left out or bound twice
  // gives a sum other than 7.
  encoder.setTextures(layers, 8);
  encoder.setTexture(target, 1);
  encoder.dispatchThreads(2, 2);
  encoder.endEncoding();
  runAndWait(cb);
  for (float v : read(target)) EXPECT_EQ(v, 7.0f);
}

TEST_F(GpuDevice, ChainedCommandsInOneBufferSeeEachOthersWrites) {
  // Each step reads what the one before wrote (or overwrites what it read);
  // the CPU follows the same steps. Under the validation layers a barrier
  // too narrow for the pair it separates is reported as a hazard.
  struct Step {
    bool copy;  // a blit copy; else scaleImage (× 2, + 1)
    int from, to;
  };
  const std::vector<std::vector<Step>> chains = {
      {{false, 0, 1}, {false, 1, 2}, {false, 2, 0}},  // read after write
      {{false, 0, 1}, {false, 2, 0}, {false, 1, 0}},  // write after read, write after write
      {{false, 0, 1}, {true, 1, 2}, {false, 2, 0}},   // through a copy
      {{true, 0, 1}, {false, 1, 2}, {true, 2, 0}, {false, 0, 1}},
  };
  const std::uint32_t w = 5, h = 3;
  const std::size_t n = std::size_t{w} * h * 4;
  const ComputePipelineHandle scale = pipeline(tests(), "scaleImage");
  for (std::size_t c = 0; c < chains.size(); ++c) {
    std::vector<std::vector<float>> want(3, std::vector<float>(n));
    TextureHandle slot[3];
    for (int t = 0; t < 3; ++t) {
      // Starts texture t at 10 × t plus a small pattern, so that reading the wrong texture shows.
      for (std::size_t i = 0; i < n; ++i) want[t][i] = float(i % 7) + 10.0f * float(t);
      slot[t] = texture(w, h, kTextureUsageShaderRead | kTextureUsageShaderWrite);
      ASSERT_FALSE(device->replaceRegion(slot[t], want[t].data(), w * 16).failed);
    }
    // The whole chain goes into one buffer, so the order between its steps rests on barriers
    // inside it, not on separate submissions.
    CommandBuffer cb = queue->commandBuffer();
    for (const Step& step : chains[c]) {
      if (step.copy) {
        BlitEncoder blit = cb.blitCommandEncoder();
        blit.copyTexture(slot[step.from], {0, 0}, {w, h}, slot[step.to], {0, 0});
        blit.endEncoding();
        // Follows the order of encoding: a step must read what the earlier ones left, just as the
        // device has to.
        want[step.to] = want[step.from];
      } else {
        ComputeEncoder encoder = cb.computeCommandEncoder();
        encoder.setComputePipeline(scale);
        encoder.setTexture(slot[step.from], 0);
        encoder.setTexture(slot[step.to], 1);
        encoder.setBytes(ScaleUniforms{{1.0f, 1.0f, 1.0f, 1.0f}, 2.0f}, 0);
        encoder.dispatchThreads(w, h);
        encoder.endEncoding();
        for (std::size_t i = 0; i < n; ++i) want[step.to][i] = 2.0f * want[step.from][i] + 1.0f;
      }
    }
    runAndWait(cb);
    // Values stay small whole numbers under doubling and adding 1, so float results are exact and
    // can be compared as equal.
    for (int t = 0; t < 3; ++t) EXPECT_EQ(read(slot[t]), want[t]) << "chain " << c << ", texture " << t;
  }
}

TEST_F(GpuDevice, CopyKernelReadsASwizzledViewFromAnOrigin) {
  // BGRA bytes seen through a red/blue swap read as RGBA; the copy covers
  // the rectangle from the origin and leaves the rest alone.
  TextureHandle bgra = texture(3, 1, kTextureUsageShaderRead, PixelFormat::RGBA8Unorm);
  const std::uint8_t bytes[12] = {0, 0, 0, 0, 10, 20, 30, 40, 50, 60, 70, 80};
  ASSERT_FALSE(device->replaceRegion(bgra, bytes, 12).failed);
  TextureHandle view = device->newTextureView(bgra, kSwapRedBlue);
  ASSERT_TRUE(view);
  TextureHandle target = texture(3, 1, kTextureUsageShaderRead | kTextureUsageShaderWrite);
  const float before[12] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  ASSERT_FALSE(device->replaceRegion(target, before, sizeof before).failed);
  // The kernel reads and writes from this pixel on. With two threads it covers pixels 1 and 2 and
  // leaves pixel 0 of the target at 9.
  const std::uint32_t origin[2] = {1, 0};
  CommandBuffer cb = queue->commandBuffer();
  ComputeEncoder encoder = cb.computeCommandEncoder();
  encoder.setComputePipeline(pipeline(engineShaderLibrary(), "copyImage"));
  encoder.setTexture(view, 0);
  encoder.setTexture(target, 1);
  encoder.setBytes(origin, sizeof origin, 0);
  encoder.dispatchThreads(2, 1);
  encoder.endEncoding();
  runAndWait(cb);
  const auto out = read(target);
  // In steps of 1/255, as the upload was. Bytes 10, 20, 30, 40 come back as 30, 20, 10, 40: red
  // and blue change places, green and alpha do not. The untouched 9 becomes 9 × 255.
  const float want[12] = {9 * 255, 9 * 255, 9 * 255, 9 * 255, 30, 20, 10, 40, 70, 60, 50, 80};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(out[i] * 255.0f, want[i], 1e-3) << i;
  // Views made directly are not in the fixture's list; this one goes before TearDown releases the
  // texture under it.
  device->release(view);
}

TEST_F(GpuDevice, CompletionHandlerRunsOnceOffThreadAfterTheWork) {
  const std::uint64_t length = 1 << 16;
  BufferHandle from = device->newBuffer(length);
  BufferHandle to = device->newBuffer(length);
  auto* source = static_cast<std::uint8_t*>(device->contents(from));
  // Steps of 7 run through every byte value before repeating after 256 bytes, so a destination
  // left at zero or copied at a wrong small offset does not compare equal.
  for (std::uint64_t i = 0; i < length; ++i) source[i] = static_cast<std::uint8_t>(i * 7);
  std::memset(device->contents(to), 0, length);

  std::atomic<int> runs{0};
  std::atomic<bool> sawCopy{false};
  std::thread::id handlerThread;
  double start = 0, end = 0;
  CommandBuffer cb = queue->commandBuffer();
  cb.addCompletedHandler([&](const CompletedCommandBuffer& done) {
    handlerThread = std::this_thread::get_id();
    // Compared inside the handler, since the copy must already be visible to the host when
    // completion is announced, not just after the wait.
    sawCopy = std::memcmp(device->contents(to), device->contents(from), length) == 0;
    start = done.gpuStartTime;
    end = done.gpuEndTime;
    ++runs;
  });
  BlitEncoder blit = cb.blitCommandEncoder();
  blit.copyBuffer(from, 0, to, 0, length);
  blit.endEncoding();
  runAndWait(cb);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(sawCopy);
  EXPECT_NE(handlerThread, std::this_thread::get_id());
  // Equal times are allowed, as a short copy may start and end within one tick of the timestamp
  // clock.
  EXPECT_GE(end, start);
  EXPECT_EQ(cb.gpuEndTime(), end);
  device->release(from);
  device->release(to);
}

// A software device's timestamp pool answers only once its queue has run
// dry, which would hold a frame's completion until whatever was queued
// behind it had run as well.
TEST_F(GpuDevice, ABufferIsToldCompleteAsItsOwnWorkEndsNotWhenTheQueueRunsDry) {
  const std::uint32_t side = 2048;
  const TextureHandle a = texture(side, side, kTextureUsageShaderRead | kTextureUsageShaderWrite);
  const TextureHandle b = texture(side, side, kTextureUsageShaderRead | kTextureUsageShaderWrite);
  const ComputePipelineHandle scale = pipeline(tests(), "scaleImage");
  const auto passes = [&](int count) {
    CommandBuffer cb = queue->commandBuffer();
    ComputeEncoder encoder = cb.computeCommandEncoder();
    encoder.setComputePipeline(scale);
    for (int i = 0; i < count; ++i) {
      // The two textures swap roles from pass to pass: the first reads b and writes a, the next
      // reads a and writes b. Each pass thus depends on the one before, and they cannot overlap.
      encoder.setTexture(i % 2 ? a : b, 0);
      encoder.setTexture(i % 2 ? b : a, 1);
      // Factor 1 and add 0 are beside the point; the pixels are never read, only the time the work
      // takes.
      encoder.setBytes(ScaleUniforms{{0, 0, 0, 0}, 1.0f}, 0);
      encoder.dispatchThreads(side, side);
    }
    encoder.endEncoding();
    return cb;
  };
  using Clock = std::chrono::steady_clock;
  Clock::time_point shortHeard, longHeard;
  CommandBuffer shortOne = passes(1);
  shortOne.addCompletedHandler([&](const CompletedCommandBuffer&) { shortHeard = Clock::now(); });
  CommandBuffer longOne = passes(6);
  longOne.addCompletedHandler([&](const CompletedCommandBuffer&) { longHeard = Clock::now(); });
  shortOne.commit();
  longOne.commit();
  // Completions come in commit order, so waiting for the later buffer covers both handlers and
  // both time points.
  longOne.waitUntilCompleted();
  ASSERT_EQ(shortOne.status(), CommandBufferStatus::Completed) << shortOne.error();
  ASSERT_EQ(longOne.status(), CommandBufferStatus::Completed) << longOne.error();
  const double longWork = longOne.gpuEndTime() - longOne.gpuStartTime();
  ASSERT_GT(longWork, 0.0);
  // Six passes run after the single one. If the short buffer is announced when its own work ends,
  // the gap is close to longWork; if it is held until the queue is dry, the gap is near zero. Half
  // leaves room for scheduling delays.
  EXPECT_GT(std::chrono::duration<double>(longHeard - shortHeard).count(), 0.5 * longWork);
}

TEST_F(GpuDevice, DroppedOrFailedBuffersNeverRunTheirWork) {
  TextureHandle target = texture(4, 4, kTextureUsageShaderRead | kTextureUsageShaderWrite);
  const ComputePipelineHandle select = pipeline(tests(), "selectConstant");
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> watch = token;
  {
    CommandBuffer dropped = queue->commandBuffer();
    dropped.addCompletedHandler([token = std::move(token)](const CompletedCommandBuffer&) { FAIL(); });
    ComputeEncoder encoder = dropped.computeCommandEncoder();
    encoder.setComputePipeline(select);
    encoder.setTexture(target, 0);
    encoder.dispatchThreads(4, 4);
    encoder.endEncoding();
  }
  EXPECT_TRUE(watch.expired());

  // A buffer with an encoding error is not submitted at all.
  std::vector<float> zeros(64, 0.0f);
  // selectConstant without constants writes -1, so zeros at the end of the test show that neither
  // the discarded buffer nor the failing one below ran its dispatch.
  ASSERT_FALSE(device->replaceRegion(target, zeros.data(), 64).failed);

  // A discarded buffer tells its handlers at once, with an error.
  CommandBuffer discarded = queue->commandBuffer();
  // Starts as the status that is not expected, so Error shows that the handler did run.
  CommandBufferStatus heard = CommandBufferStatus::Completed;
  discarded.addCompletedHandler([&heard](const CompletedCommandBuffer& done) { heard = done.status; });
  {
    ComputeEncoder work = discarded.computeCommandEncoder();
    work.setComputePipeline(select);
    work.setTexture(target, 0);
    work.dispatchThreads(4, 4);
  }
  discarded.discard();
  // Read without a wait in between: the handler has to run before discard returns.
  EXPECT_EQ(heard, CommandBufferStatus::Error);
  EXPECT_EQ(discarded.error(), "the command buffer was discarded");
  discarded.commit();  // ended already: nothing more
  discarded.waitUntilCompleted();

  TextureHandle gone = texture(4, 4, kTextureUsageShaderRead);
  device->release(gone);
  CommandBuffer failing = queue->commandBuffer();
  ComputeEncoder encoder = failing.computeCommandEncoder();
  encoder.setComputePipeline(select);
  encoder.setTexture(target, 0);
  encoder.dispatchThreads(4, 4);
  // The error comes after a dispatch that was valid by itself. That earlier work must not run
  // either, as a failed buffer is dropped as a whole.
  encoder.setTexture(gone, 1);
  encoder.endEncoding();
  failing.commit();
  failing.waitUntilCompleted();
  EXPECT_EQ(failing.status(), CommandBufferStatus::Error);
  for (float v : read(target)) EXPECT_EQ(v, 0.0f);
}

TEST(GpuBuildTurns, ABuildWaitedForGoesBeforeOnesBuiltInCase) {
  // One turn, held here; a build in case waits first, then one that is
  // hurried. The hurried one goes first, and the other still gets its turn.
  detail::BuildTurns turns(1);
  detail::BuildTurns::Ticket mine, inCase, waitedFor;
  // Taking the only turn here keeps both threads from passing take until the give below.
  turns.take(mine);
  std::mutex mutex;
  std::vector<const char*> order;
  auto build = [&](detail::BuildTurns::Ticket& ticket, const char* name) {
    return std::thread([&turns, &ticket, &mutex, &order, name] {
      turns.take(ticket);
      {
        std::lock_guard lock(mutex);
        // Written between take and give. With a single turn, this is the order in which the turns
        // were granted.
        order.push_back(name);
      }
      turns.give();
    });
  };
  std::thread first = build(inCase, "in case");
  std::thread second = build(waitedFor, "waited for");
  turns.hurry(waitedFor);
  turns.hurry(mine);  // started already: nothing changes
  turns.give();
  // Both threads hold references to the tickets, the mutex and order, so they must end before
  // order is read and before any of these go out of scope.
  first.join();
  second.join();
  EXPECT_EQ(order, (std::vector<const char*>{"waited for", "in case"}));
}

TEST_F(GpuDevice, UploadsAreSeenInTheOrderTheyWereMadeWithoutWaitingForThem) {
  // An upload returns before its copy ran: a second upload, a kernel on
  // another queue and a read-back after it must still see the copies in
  // order, and a texture released at once must outlive its copy.
  const std::uint32_t w = 6, h = 5;
  const std::size_t n = std::size_t{w} * h * 4;
  std::vector<float> first(n, 1.0f), second(n);
  // Each component gets its own number, so a copy with the wrong rows or the older upload of ones
  // cannot pass.
  for (std::size_t i = 0; i < n; ++i) second[i] = float(i);
  TextureHandle source = texture(w, h, kTextureUsageShaderRead);
  TextureHandle scaled = texture(w, h, kTextureUsageShaderRead | kTextureUsageShaderWrite);
  ASSERT_FALSE(device->replaceRegion(source, first.data(), w * 16).failed);
  // Goes to the same texture as the line above. If the two copies changed places, the kernel would
  // read ones and write 3 throughout.
  ASSERT_FALSE(device->replaceRegion(source, second.data(), w * 16).failed);
  CommandBuffer cb = queue->commandBuffer();
  ComputeEncoder encoder = cb.computeCommandEncoder();
  encoder.setComputePipeline(pipeline(tests(), "scaleImage"));
  encoder.setTexture(source, 0);
  encoder.setTexture(scaled, 1);
  encoder.setBytes(ScaleUniforms{{1.0f, 1.0f, 1.0f, 1.0f}, 2.0f}, 0);
  encoder.dispatchThreads(w, h);
  encoder.endEncoding();
  runAndWait(cb);
  std::vector<float> want(n);
  for (std::size_t i = 0; i < n; ++i) want[i] = 2.0f * second[i] + 1.0f;
  EXPECT_EQ(read(scaled), want);
  EXPECT_EQ(read(source), second);

  TextureHandle dropped = device->newTexture({PixelFormat::RGBA32Float, w, h, kTextureUsageShaderRead,
                                              StorageMode::Private, ""});
  ASSERT_TRUE(dropped);
  // The release follows at once, while the copy may not have run; the device has to keep the
  // texture's memory until it has.
  ASSERT_FALSE(device->replaceRegion(dropped, second.data(), w * 16).failed);
  EXPECT_FALSE(device->release(dropped).failed);
  EXPECT_EQ(read(source), second);  // the queue still runs after the dropped texture's copy
}

TEST_F(GpuDevice, BuffersBehindAPipelineStillBuildingKeepTheirOrderAndTheirErrors) {
  // The first buffer runs a pipeline that has only just started building in
  // the background, so commit hands it to the queue; the copy and the kernel
  // after it read what it wrote, and the failing one between still reports
  // its own error. The queue is then waited for, or dropped, which must
  // also wait for what it still holds.
  const ComputePipelineHandle scale = pipeline(tests(), "scaleImage");
  for (const bool dropQueue : {false, true}) {
    if (!queue) queue = device->newCommandQueue("GPU tests");
    // Differs between the rounds, so each builds a pipeline with other constants and pixels of the
    // first round could not pass in the second.
    const float value = dropQueue ? 2.5f : 3.5f;
    TextureHandle written = texture(4, 3, kTextureUsageShaderRead | kTextureUsageShaderWrite);
    TextureHandle copied = texture(4, 3, kTextureUsageShaderRead | kTextureUsageShaderWrite);
    TextureHandle scaled = texture(4, 3, kTextureUsageShaderRead | kTextureUsageShaderWrite);
    TextureHandle gone = texture(4, 3, kTextureUsageShaderRead);
    device->release(gone);

    std::mutex mutex;
    // Stores the handler's argument itself, so status and error can be checked after the queue is
    // gone.
    std::vector<std::pair<int, CompletedCommandBuffer>> seen;
    std::vector<CommandBuffer> buffers;
    for (int i = 0; i < 4; ++i) {
      buffers.push_back(queue->commandBuffer());
      buffers.back().addCompletedHandler([&, i](const CompletedCommandBuffer& done) {
        std::lock_guard lock(mutex);
        seen.emplace_back(i, done);
      });
    }
    {
      ComputeEncoder encoder = buffers[0].computeCommandEncoder();
      // Encoded while the build may still be going on; the buffers behind this one must not
      // overtake it.
      encoder.setComputePipeline(pipeline(tests(), "selectConstant", {{"kUseValue", true}, {"kValue", value}}, true));
      encoder.setTexture(written, 0);
      encoder.dispatchThreads(4, 3);
      encoder.endEncoding();
    }
    {
      BlitEncoder blit = buffers[1].blitCommandEncoder();
      blit.copyTexture(written, copied);
      blit.endEncoding();
    }
    {
      BlitEncoder blit = buffers[2].blitCommandEncoder();
      // Writes to the texture the second buffer filled and the fourth reads. It must fail without
      // changing it or holding up the buffer behind.
      blit.copyTexture(gone, copied);
      blit.endEncoding();
    }
    {
      ComputeEncoder encoder = buffers[3].computeCommandEncoder();
      encoder.setComputePipeline(scale);
      encoder.setTexture(copied, 0);
      encoder.setTexture(scaled, 1);
      encoder.setBytes(ScaleUniforms{{1.0f, 1.0f, 1.0f, 1.0f}, 2.0f}, 0);
      encoder.dispatchThreads(4, 3);
      encoder.endEncoding();
    }
    // Committed back to back, so the later three can arrive while the first still waits for its
    // pipeline.
    for (auto& cb : buffers) cb.commit();
    if (dropQueue) {
      // Dropping comes in the last round, so the fixture's queue is null from here on. The reads
      // below go through the device, and TearDown's reset of a null pointer does nothing.
      queue.reset();
    } else {
      queue->waitUntilIdle();
    }
    {
      std::lock_guard lock(mutex);
      // Four entries without waiting for single buffers: idling the queue and destroying it both
      // have to wait for the handlers.
      ASSERT_EQ(seen.size(), 4u) << dropQueue;
      for (int i = 0; i < 4; ++i) {
        // The failed buffer is reported in its place, third, although it had nothing to run and
        // could have been announced earlier.
        EXPECT_EQ(seen[i].first, i) << dropQueue;
        EXPECT_EQ(seen[i].second.status, i == 2 ? CommandBufferStatus::Error : CommandBufferStatus::Completed)
            << i << " " << seen[i].second.error;
      }
      EXPECT_EQ(seen[2].second.error, "stale source texture handle in a copy");
    }
    EXPECT_EQ(buffers[2].error(), "stale source texture handle in a copy");
    for (float v : read(copied)) ASSERT_EQ(v, value) << dropQueue;
    // 3.5 gives 8 and 2.5 gives 6, through the whole chain of background kernel, copy and scale.
    for (float v : read(scaled)) ASSERT_EQ(v, 2.0f * value + 1.0f) << dropQueue;
  }
}

TEST_F(GpuDevice, PipelineCacheIsWrittenToItsFolder) {
  // A device of its own, so that only its folder is looked at: the test
  // folder around it is changed by other test processes all the time.
  const auto folder = testing::temporaryFolder("written-pipeline-cache");
  DeviceOptions options;
  options.pipelineCacheDirectory = folder;
  Status status;
  auto own = Device::createSystemDefault(status, options);
  ASSERT_TRUE(own) << status.message;
  auto made = own->newComputePipeline({&tests(), "scaleImage", {}, {0, 0, 0}}, status);
  ASSERT_TRUE(made) << status.message;
  // Saved by an explicit call, so the file can be looked for while the device still exists.
  ASSERT_FALSE(own->savePipelineCache().failed);
  bool found = false;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // rfind with position 0 tries just the start of the name, which makes it a prefix test. An
    // empty file does not count as written.
    found |= entry.path().filename().string().rfind("vulkan-pipelines-", 0) == 0 && entry.file_size() > 0;
  }
  EXPECT_TRUE(found);
  own->release(made);
  // The fixture compares the count of the shared device only, so this device needs a check of its
  // own.
  EXPECT_EQ(own->validationMessageCount(), 0u);
}

TEST_F(GpuDevice, MakingADeviceLeavesTheCallersSchedulingAsItWas) {
  // The driver's threads start with a short slice; the thread that made the
  // device, and every thread it starts later, keep their own. A slice of
  // this test's choosing shows what came back.
  using detail::schedulingOfThisThread;
  const std::optional<detail::ThreadScheduling> original = schedulingOfThisThread();
  ASSERT_TRUE(original);
  detail::ThreadScheduling chosen = *original;
  chosen.slice = 2'345'000;
  // Setting can fail outright, or succeed while the slice is not taken over; reading it back
  // catches the second. In either case there is nothing to compare later.
  if (!detail::setSchedulingOfThisThread(chosen) || schedulingOfThisThread()->slice != chosen.slice) {
    GTEST_SKIP() << "this kernel has no slices of choice";
  }
  DeviceOptions options;
  options.pipelineCacheDirectory = testing::temporaryFolder("scheduling-device");
  Status status;
  auto own = Device::createSystemDefault(status, options);
  const detail::ThreadScheduling after = *schedulingOfThisThread();
  // Put back before the assertion, because a failed ASSERT returns at once and later tests run on
  // this same thread. What is checked was read one line earlier.
  detail::setSchedulingOfThisThread(*original);
  ASSERT_TRUE(own) << status.message;
  EXPECT_EQ(after.policy, chosen.policy);
  EXPECT_EQ(after.nice, chosen.nice);
  EXPECT_EQ(after.slice, chosen.slice);
}

// The threads of this process and their nice values, from /proc.
std::map<int, int> niceOfEveryThread() {
  std::map<int, int> nice;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream stat(task.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // The name in parentheses may hold spaces; the fields after it do not.
    const auto close = line.rfind(')');
    // A thread may end between the listing and the read. The line is then empty, and the thread is
    // left out.
    if (close == std::string::npos) continue;
    // Skips the parenthesis and the space after it, so the first word read is the state.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    // State is field 3 and nice field 19 of the line.
    for (int i = 3; i <= 19 && fields >> field; ++i) {
      // The folder under task is named after the thread id, which becomes the key.
      if (i == 19) nice[std::stoi(task.path().filename())] = std::stoi(field);
    }
  }
  return nice;
}

TEST_F(GpuDevice, ABackgroundDevicesThreadsRunBelowTheCallerWhoseOwnPriorityStays) {
  const auto folder = testing::temporaryFolder("background-device");
  DeviceOptions options;
  options.pipelineCacheDirectory = folder;
  options.background = true;
  // Linux keeps nice values per thread, and getpriority accepts a thread id, so this is the value
  // of the calling thread alone.
  const int callerNice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
  // Taken before the device is made, so that threads of the shared device and of the test program
  // are not judged below.
  const std::map<int, int> before = niceOfEveryThread();
  Status status;
  auto own = Device::createSystemDefault(status, options);
  ASSERT_TRUE(own) << status.message;
  EXPECT_TRUE(own->info().background);
  EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))), callerNice);

  // The driver's threads and the queue's, whoever started them.
  std::shared_ptr<CommandQueue> ownQueue = own->newCommandQueue("background");
  // Outside the range of nice values, -20 to 19, so the check below also fails if the handler
  // never ran.
  std::atomic<int> handlerNice{-100};
  CommandBuffer cb = ownQueue->commandBuffer();
  cb.addCompletedHandler([&](const CompletedCommandBuffer&) {
    handlerNice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
  });
  runAndWait(cb);
  // A higher nice value means a lower priority, hence at least and not at most.
  EXPECT_GE(handlerNice, detail::kBackgroundNice);
  // The validation layers start threads of their own wherever they are
  // first called.
  const char* validation = std::getenv("ORVELUNE_VULKAN_VALIDATION");
  if (!validation || std::string_view(validation) != "1") {
    int started = 0;
    for (const auto& [thread, nice] : niceOfEveryThread()) {
      if (before.contains(thread)) continue;
      ++started;
      EXPECT_GE(nice, detail::kBackgroundNice) << "thread " << thread;
    }
    // Without this count the loop would pass even if it had found no new thread to check.
    EXPECT_GT(started, 0);
  }

  // The cache file is the main device's to write.
  auto made = own->newComputePipeline({&tests(), "scaleImage", {}, {0, 0, 0}}, status);
  ASSERT_TRUE(made) << status.message;
  // Saving reports success although nothing is written: a background device treats it as nothing
  // to do, not as an error.
  EXPECT_FALSE(own->savePipelineCache().failed);
  std::error_code error;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder, error), {}), 0);
  own->release(made);
}

TEST_F(GpuDevice, MakingADeviceAsksForTwoDriverThreadsACoreUnlessTheUserChose) {
  // Puts the variable back on any way out, including a failed ASSERT. An empty optional means it
  // was not set before, so it is removed again, and later devices see the user's environment.
  struct Restore {
    std::optional<std::string> saved;
    ~Restore() {
      if (saved) setenv("LP_NUM_THREADS", saved->c_str(), 1);
      else unsetenv("LP_NUM_THREADS");
    }
  } restore;
  if (const char* set = std::getenv("LP_NUM_THREADS")) restore.saved = set;
  cpu_set_t cores;
  ASSERT_EQ(sched_getaffinity(0, sizeof cores, &cores), 0);
  // Counts the cores this process may run on, which can be fewer than the machine has.
  const int count = CPU_COUNT(&cores);
  DeviceOptions options;
  options.pipelineCacheDirectory = testing::temporaryFolder("driver-threads");
  struct Case {
    const char* before;
    std::string after;
  };
  // On four cores an unset variable must become 8; on one core it must stay unset. A value already
  // there, 3, is kept.
  for (const Case& c : {Case{nullptr, count > 1 ? std::to_string(2 * count) : ""}, Case{"3", "3"}}) {
    if (c.before) setenv("LP_NUM_THREADS", c.before, 1);
    else unsetenv("LP_NUM_THREADS");
    Status status;
    auto own = Device::createSystemDefault(status, options);
    ASSERT_TRUE(own) << status.message;
    // Making the device changes the environment of this process, so the result can be read
    // straight back.
    const char* after = std::getenv("LP_NUM_THREADS");
    EXPECT_EQ(after ? std::string(after) : "", c.after) << (c.before ? c.before : "unset");
  }
}

TEST_F(GpuDevice, ReportsWhatTheEngineNeedsToKnow) {
  const DeviceInfo& info = device->info();
  EXPECT_FALSE(info.name.empty());
  EXPECT_GE(info.threadExecutionWidth, 1u);
  EXPECT_LE(info.maxThreadsPerThreadgroup, 1024u);
  EXPECT_EQ(info.maxTextureSide, 16384u);
  Status status;
  // One pixel past the side reported above, so creation must refuse it before the driver's own
  // limits matter.
  EXPECT_FALSE(device->newTexture({PixelFormat::RGBA32Float, 16385, 1, 1, StorageMode::Private, ""}, &status));
}

}  // namespace
}  // namespace orvelune::gpu
