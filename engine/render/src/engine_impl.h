// What an engine holds: its device, every pipeline, the texture pool and its
// own queue. Immutable after creation except through the pool's own lock, the
// kernels built on first use and the specialised pipelines, each made under
// a lock of its own.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kernels.h"
#include "pipeline_features.h"
#include "variant_cache.h"
#include "orvelune/engine/engine.h"
#include "orvelune/gpu/gpu_image.h"
#include "orvelune/line_structure.h"

namespace orvelune::gpu {

class Frame;

struct Engine::Impl {
  // The last scan-line measurement of a GPU picture, shared with the
  // completion handler of the read-back that refreshes it.
  struct LineCache {
    std::mutex mutex;
    std::optional<LineStructure> result;
    std::int64_t resultAt = 0;     // steady clock, nanoseconds
    std::int64_t requestedAt = 0;  // of the read-back in flight
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool valid = false;
    bool pending = false;
  };

  std::shared_ptr<Device> device;
  std::shared_ptr<LineCache> lineCache = std::make_shared<LineCache>();
  // One buffer-image measurement at a time; guards the sample buffer, which
  // only grows.
  std::mutex lineSampleLock;
  BufferHandle lineSampleBuffer;
  // Each built the first time kernel() asks for it.
  std::array<ComputePipelineHandle, kKernelCount> kernels{};
  // tube[kFullRaster][kSplatBeam], each built as plainTube() first asks.
  ComputePipelineHandle tube[2][2]{};
  // The library the pipelines came from, for the specialised ones.
  const ShaderLibrary* library = nullptr;
  std::shared_ptr<TexturePool> pool;
  std::shared_ptr<CommandQueue> hostMemoryQueue;

  ~Impl();

  // Built on a thread of its own on first use: the first command buffer that
  // runs it waits for it. Null when it cannot be made.
  ComputePipelineHandle kernel(Kernel k);
  ComputePipelineHandle plainTube(bool fullRaster, bool splatBeam);
  // Starts building every kernel not built yet.
  void buildEveryKernel();

  // `k`, or the tube variant, compiled for one specialisation: made the
  // first time a frame asks and kept as the cache of variants allows. The
  // unspecialised pipeline when it cannot be made. `frame` is the asking
  // frame's number from beginFrame().
  // `onceSettled`: a combination that frames sweep past is drawn by the
  // kernel's own pipeline until a second frame asks for it.
  ComputePipelineHandle specialised(Kernel k, const Specialisation& s, std::uint64_t frame,
                                    bool onceSettled = false);
  ComputePipelineHandle specialisedTube(bool fullRaster, bool splatBeam, const Specialisation& s,
                                        std::uint64_t frame, bool onceSettled = false);
  // A frame's hold on the variants it uses, from its first look-up until its
  // encoding ends.
  std::uint64_t beginFrame();
  void endFrame(std::uint64_t frame);
  // What the kept variants weigh (by estimate) and how many there are.
  std::pair<std::uint64_t, std::size_t> variantsKept();
  std::uint64_t nextVariantFrame();
  void releaseVariantsUnusedSince(std::uint64_t frame);
  void keepVariants(std::uint64_t bytes, std::size_t count);

  // A variant and its fragment twins hold about this many bytes of the
  // software device's compiled code and state for each byte of SPIR-V they
  // were built from (3 to 12 MB a pipeline).
  static constexpr std::uint64_t kCompiledBytesPerSpirvByte = 128;
  // The heaviest built-in look draws a frame through 16 variants weighing
  // about 90 MB by that estimate: room for four such looks at once (the
  // picture, a second output, a look being compared and one gliding in)
  // keeps every picture on screen specialised, while a controller sweeping
  // its knobs, whose every message can make a new combination, is held to
  // the same few hundred megabytes.
  static constexpr std::uint64_t kVariantBytesKept = 384ull << 20;
  static constexpr std::size_t kMostVariantsKept = 128;

  // The kernel behind `pipeline` built as a fragment shader, to draw the one
  // picture it writes: texture index `target` among `bound`. Made the first
  // time a frame asks, for each format drawn into. Null unless the device is
  // a software one (where drawing a picture costs about a third less than
  // writing it from a kernel), the kernel has a twin, its picture can be
  // drawn into and the draw covers at least kLeastTwinPixels.
  struct FragmentTwin {
    RenderPipelineHandle pipeline;
    std::uint32_t target = 0;
  };
  FragmentTwin fragmentTwin(ComputePipelineHandle pipeline, std::span<const TextureHandle> bound,
                            std::uint64_t pixels);
  // Fewer pixels than this are left to the kernel: the driver's work to set
  // up a render pass (many times what a dispatch costs it) outweighs what a
  // small picture saves.
  static constexpr std::uint64_t kLeastTwinPixels = 1u << 16;
  // What a compute pipeline was made from, for its fragment twin.
  void noteOrigin(ComputePipelineHandle pipeline, std::string function,
                  std::vector<FunctionConstant> constants);

  // The texture behind `image`, for reading (usage 1) or writing (usage 2).
  // Buffer images are copied into a working texture before the frame's
  // first pass and, when written, back into their buffer after its last;
  // a BGRA buffer read is seen through a red/blue swap. Null with `status`
  // set when the image cannot be used.
  TextureHandle resolve(const GpuImage& image, TextureUsage usage, Frame& frame, Status& status);

  // The scan-line structure of `image` (resolved as `texture`): a texture's
  // from a cached read-back that never waits, a buffer image's at once.
  std::optional<LineStructure> measureLines(const GpuImage& image, TextureHandle texture,
                                            CommandBuffer& commandBuffer);
  std::optional<LineStructure> measureBufferLines(const GpuImage& image, CommandQueue& queue);

#ifdef ORVELUNE_QA_HOOKS
  std::atomic<int> feedbackImageLimit{-1};
  std::atomic<bool> specialising{true};
  std::atomic<Twins> drawingTwins{Twins::LargePictures};
  std::atomic<bool> filmingWholeScreen{false};
#endif

 private:
  std::mutex kernelLock_;
  std::array<bool, kKernelCount> kernelFailed_{};
  bool tubeFailed_[2][2]{};
  // By kernel (the tube variants after the table) and specialisation.
  using VariantKey = std::pair<std::size_t, Specialisation>;
  ComputePipelineHandle variant(std::size_t slot, const char* name, const Specialisation& s,
                                std::vector<FunctionConstant> constants, ComputePipelineHandle plain,
                                std::uint64_t frame, bool onceSettled);
  // Forgets and releases variants the cache let go, with their twins.
  void releaseVariants(std::vector<ComputePipelineHandle> evicted);
  std::mutex variantLock_;
  VariantCache<VariantKey, ComputePipelineHandle> variants_{{kVariantBytesKept, kMostVariantsKept}};
  struct Origin {
    std::string function;
    std::vector<FunctionConstant> constants;
    std::optional<std::uint32_t> target{};  // the one picture it writes, once examined
    bool examined = false;
    std::optional<VariantKey> variant{};  // the cache's key, for a variant
    std::uint64_t bytes = 0;              // what the twins are charged, for a variant
  };
  std::unordered_map<ComputePipelineHandle, Origin> origins_;
  std::map<std::pair<std::uint64_t, PixelFormat>, RenderPipelineHandle> twins_;
};

}  // namespace orvelune::gpu
