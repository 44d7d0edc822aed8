// Costs of the GPU layer: a command buffer's round trip, the encoding and
// execution cost of one small dispatch, and the copy kernel over a
// 1920 × 1080 RGBA16Float picture against a plain memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/device.h"
#include "orvelune_shaders/engineShaderLibrary.h"

namespace {

using namespace orvelune;
using namespace orvelune::gpu;

constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;
// Four 16-bit channels make 8 bytes a pixel, 16,588,800 in all. Widening kWidth first keeps the
// product out of 32-bit arithmetic if the size grows.
constexpr std::size_t kBytes = std::size_t{kWidth} * kHeight * 8;

struct Fixture {
  std::shared_ptr<Device> device;
  std::shared_ptr<CommandQueue> queue;
  ComputePipelineHandle copy;

  // Built on the first call and shared by the GPU benchmarks after that, so device and pipeline
  // creation stay outside their timed loops. The memcpy benchmark never calls it and can run alone
  // on a machine without a device; the others end the process there.
  static Fixture& get() {
    static Fixture fixture = [] {
      Fixture f;
      Status status;
      f.device = Device::createSystemDefault(status);
      if (!f.device) {
        std::fprintf(stderr, "bench-gpu: %s\n", status.message.c_str());
        std::exit(1);
      }
      f.queue = f.device->newCommandQueue("bench");
      f.copy = f.device->newComputePipeline({&engineShaderLibrary(), "copyImage", {}, {0, 0, 0}}, status);
      std::fprintf(stderr, "bench-gpu: device %s\n", f.device->info().name.c_str());
      return f;
    }();
    return fixture;
  }

  // The caller owns the handle and gives it back with device->release. Both usages are set because
  // the dispatch benchmark reads and writes the same textures in turn.
  TextureHandle texture(std::uint32_t w, std::uint32_t h, PixelFormat format) {
    return device->newTexture({format, w, h, kTextureUsageShaderRead | kTextureUsageShaderWrite,
                               StorageMode::Private, ""});
  }

  // Records one copy into an encoder the caller has opened; ending the encoding, committing and
  // waiting stay with the caller. The indices, source 0, destination 1 and origin bytes 0, must
  // match what the copyImage kernel expects.
  void encodeCopy(ComputeEncoder& encoder, TextureHandle from, TextureHandle to, std::uint32_t w,
                  std::uint32_t h) {
    const std::uint32_t origin[2] = {0, 0};
    encoder.setComputePipeline(copy);
    encoder.setTexture(from, 0);
    encoder.setTexture(to, 1);
    encoder.setBytes(origin, sizeof origin, 0);
    encoder.dispatchThreads(w, h);
  }
};

void BM_EmptyCommandBufferRoundTrip(benchmark::State& state) {
  auto& f = Fixture::get();
  for (auto _ : state) {
    CommandBuffer cb = f.queue->commandBuffer();
    cb.commit();
    cb.waitUntilCompleted();
  }
}
// Real time, because the thread spends the round trip mostly waiting and CPU time would miss that.
BENCHMARK(BM_EmptyCommandBufferRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Wall time per dispatch of a 1 × 1 copy, in command buffers of N dispatches,
// encoding and submission included.
void BM_DispatchOverhead(benchmark::State& state) {
  auto& f = Fixture::get();
  const TextureHandle a = f.texture(1, 1, PixelFormat::RGBA32Float);
  const TextureHandle b = f.texture(1, 1, PixelFormat::RGBA32Float);
  const auto dispatches = static_cast<int>(state.range(0));
  for (auto _ : state) {
    CommandBuffer cb = f.queue->commandBuffer();
    ComputeEncoder encoder = cb.computeCommandEncoder();
    // Swaps the textures each time: a to b, then b to a, then a to b. Each dispatch after the
    // first thus reads what the one before it wrote.
    for (int i = 0; i < dispatches; ++i) f.encodeCopy(encoder, i % 2 ? b : a, i % 2 ? a : b, 1, 1);
    encoder.endEncoding();
    cb.commit();
    cb.waitUntilCompleted();
  }
  // The reported time is for a whole command buffer; items per second counts dispatches. 100
  // iterations of 128 give 12,800 items, and the inverse of that rate is the time per dispatch.
  state.SetItemsProcessed(state.iterations() * dispatches);
  // Every iteration has waited for its command buffer, so no submitted work still uses the
  // textures here.
  f.device->release(a);
  f.device->release(b);
}
BENCHMARK(BM_DispatchOverhead)->Arg(1)->Arg(16)->Arg(128)->UseRealTime()->Unit(benchmark::kMicrosecond);

// GPU time (timestamps) of the copy kernel over a 1080p RGBA16Float picture.
void BM_CopyKernel1080pRGBA16Float(benchmark::State& state) {
  auto& f = Fixture::get();
  const TextureHandle from = f.texture(kWidth, kHeight, PixelFormat::RGBA16Float);
  const TextureHandle to = f.texture(kWidth, kHeight, PixelFormat::RGBA16Float);
  {
    // The first dispatch also compiles the kernel on software devices.
    CommandBuffer warm = f.queue->commandBuffer();
    ComputeEncoder encoder = warm.computeCommandEncoder();
    f.encodeCopy(encoder, from, to, kWidth, kHeight);
    encoder.endEncoding();
    warm.commit();
    warm.waitUntilCompleted();
  }
  double wallTotal = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    CommandBuffer cb = f.queue->commandBuffer();
    ComputeEncoder encoder = cb.computeCommandEncoder();
    f.encodeCopy(encoder, from, to, kWidth, kHeight);
    encoder.endEncoding();
    cb.commit();
    cb.waitUntilCompleted();
    wallTotal += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Read after the wait, since the timestamps belong to a finished command buffer. If they give
    // no positive span, 1e-9 s stands in, so a result near 0.000001 ms means there was no usable
    // GPU time.
    const double gpu = cb.gpuEndTime() - cb.gpuStartTime();
    state.SetIterationTime(gpu > 0 ? gpu : 1e-9);
  }
  // Counts the picture once per copy, not once for reading and once for writing. The memcpy
  // benchmark counts the same way, so the two rates compare directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
  // Mean wall time from creating the command buffer to its completion, shown beside the GPU time:
  // 0.5 s over 250 iterations gives 2 ms.
  state.counters["wall_ms"] = benchmark::Counter(wallTotal * 1000.0 / static_cast<double>(state.iterations()));
  f.device->release(from);
  f.device->release(to);
}
BENCHMARK(BM_CopyKernel1080pRGBA16Float)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Memcpy1080pRGBA16Float(benchmark::State& state) {
  // Both vectors are filled on construction, so their memory has been written once before the
  // timed loop starts.
  std::vector<std::byte> from(kBytes, std::byte{1});
  std::vector<std::byte> to(kBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kBytes);
    // This and the clobber below make the copied bytes count as used; without them the compiler
    // could drop the memcpy as dead work.
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_Memcpy1080pRGBA16Float)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
