// The GPU device: every entry point of the layer that makes, inspects or
// releases GPU objects. Arguments are checked here, once; what lies behind
// (Vulkan, or the do-nothing device) trusts them.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "orvelune/gpu/formats.h"
#include "orvelune/gpu/handles.h"
#include "orvelune/gpu/shader_library.h"
#include "orvelune/status.h"

namespace orvelune::gpu {

class CommandQueue;
namespace detail {
class DeviceCore;
}

struct DeviceOptions {
  // Folder of the on-disk pipeline cache; empty: $XDG_CACHE_HOME/orvelune,
  // else ~/.cache/orvelune.
  std::filesystem::path pipelineCacheDirectory;
  // Vulkan validation layers; unset: on when ORVELUNE_VULKAN_VALIDATION=1.
  std::optional<bool> validation;
  // Its driver's threads, its queues' and its pipeline builds run below the
  // program's other threads: for work that must never go ahead of another
  // device's (thumbnails beside the live picture). It leaves the pipeline
  // cache file to the program's main device.
  bool background = false;
};

struct DeviceInfo {
  std::string name;
  bool software = false;                       // a CPU implementation (lavapipe)
  std::uint32_t threadExecutionWidth = 1;      // the subgroup size
  std::uint32_t maxThreadsPerThreadgroup = 1;  // at most 1,024
  std::uint32_t maxTextureSide = 16384;
  std::uint32_t maxThreadgroupMemory = 16384;  // bytes of shared memory a work group may use
  std::uint32_t bufferOffsetAlignment = 16;    // for setBuffer offsets
  bool rgba32FloatBlending = false;            // additive render passes into RGBA32Float
  bool rgba32FloatFiltering = false;           // linear sampling of RGBA32Float
  bool uniformStandardLayout = false;          // uniform buffers laid out as std430
  bool background = false;                     // made with DeviceOptions::background
};

struct TextureDescriptor {
  PixelFormat format = PixelFormat::RGBA32Float;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  TextureUsage usage = kTextureUsageShaderRead;
  StorageMode storage = StorageMode::Private;
  std::string label;
};

struct TextureInfo {
  PixelFormat format = PixelFormat::Invalid;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  TextureUsage usage = 0;
  StorageMode storage = StorageMode::Private;
  bool swizzled = false;  // a view that reorders channels; sampling only
  // Render passes may draw into it though its usage does not say so: a
  // software device makes what kernels write drawable where it can.
  bool drawable = false;
};

// A function constant given by the name it has in the kernel.
struct FunctionConstant {
  std::string name;
  std::variant<bool, std::int32_t, std::uint32_t, float> value;
};

struct ComputePipelineDescriptor {
  const ShaderLibrary* library = nullptr;
  std::string function;
  std::vector<FunctionConstant> constants;
  // Threads per threadgroup; zeros take the kernel's own default.
  std::array<std::uint32_t, 3> threadgroupSize{0, 0, 0};
  // Compiled on a thread of its own: the handle is usable at once, and the
  // first command buffer that runs the pipeline waits for it. A failure to
  // compile then fails that command buffer.
  bool inBackground = false;
};

struct RenderPipelineDescriptor {
  const ShaderLibrary* library = nullptr;
  std::string vertexFunction;
  std::string fragmentFunction;
  std::vector<FunctionConstant> constants;
  PixelFormat colorFormat = PixelFormat::RGBA32Float;
  bool additiveBlending = false;  // source one + destination one, colour and alpha
  std::string label;
  bool inBackground = false;  // as for a compute pipeline
};

struct ComputePipelineInfo {
  std::array<std::uint32_t, 3> threadgroupSize{1, 1, 1};
  std::uint32_t maxTotalThreadsPerThreadgroup = 1;
  std::uint32_t threadExecutionWidth = 1;
};

// The GPU time that command buffers of one label took, for accounts of
// where a device's time goes.
struct GpuWork {
  std::string label;  // empty for unlabelled buffers
  std::uint64_t count = 0;
  double seconds = 0.0;
};

class Device {
 public:
  // A real GPU first, a software implementation otherwise; fails with
  // "no Metal device" when there is neither.
  static std::shared_ptr<Device> createSystemDefault(Status& status,
                                                     const DeviceOptions& options = {});
  // Keeps the books of every object but draws nothing; command buffers
  // complete at once. For planning and bookkeeping tests.
  static std::shared_ptr<Device> createNull(DeviceInfo info = {});

  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  const DeviceInfo& info() const;

  // Textures: 1 to maxTextureSide pixels a side, usage bits among the known
  // ones. A null handle when refused; `status`, when given, says why.
  TextureHandle newTexture(const TextureDescriptor& descriptor, Status* status = nullptr);
  // A view of `texture` with its channels reordered, for sampling.
  TextureHandle newTextureView(TextureHandle texture, SwizzleChannels swizzle,
                               Status* status = nullptr);
  std::optional<TextureInfo> textureInfo(TextureHandle texture) const;
  void setLabel(TextureHandle texture, std::string_view label);
  std::string label(TextureHandle texture) const;
  // Whole-texture copies between host memory and the texture. Rows are
  // bytesPerRow apart in `bytes`. replaceRegion returns once the bytes are
  // taken, without waiting for the GPU: work committed after it sees them,
  // as with a write to the texture's memory. getBytes waits for the GPU.
  Status replaceRegion(TextureHandle texture, const void* bytes, std::uint64_t bytesPerRow);
  Status getBytes(TextureHandle texture, void* bytes, std::uint64_t bytesPerRow);

  BufferHandle newBuffer(std::uint64_t length, StorageMode storage = StorageMode::Shared,
                         Status* status = nullptr);
  std::uint64_t bufferLength(BufferHandle buffer) const;  // 0 for a stale handle
  void* contents(BufferHandle buffer) const;              // null unless shared

  ComputePipelineHandle newComputePipeline(const ComputePipelineDescriptor& descriptor,
                                           Status& status);
  std::optional<ComputePipelineInfo> pipelineInfo(ComputePipelineHandle pipeline) const;
  RenderPipelineHandle newRenderPipeline(const RenderPipelineDescriptor& descriptor,
                                         Status& status);

  // Objects still used by committed command buffers live until those
  // complete. A stale handle or a second release fails.
  Status release(TextureHandle texture);
  Status release(BufferHandle buffer);
  Status release(ComputePipelineHandle pipeline);
  Status release(RenderPipelineHandle pipeline);

  std::shared_ptr<CommandQueue> newCommandQueue(std::string label);

  // Writes the pipeline cache to disk now (it is also written when the
  // device goes away).
  Status savePipelineCache();
  // Warnings and errors the validation layers reported so far.
  std::uint64_t validationMessageCount() const;
  // Every completed command buffer's GPU time so far, by label, largest first.
  std::vector<GpuWork> gpuWork() const;
  // Compute and render pipelines made so far. A software device compiles
  // each one, and compiling is what a change of the look costs most.
  std::uint64_t pipelinesMade() const;
  // Of those, the ones whose compiling has not finished yet.
  std::uint64_t pipelinesBuilding() const;
  // Live objects of each kind; for leak checks.
  std::size_t liveTextureCount() const;
  std::size_t liveBufferCount() const;

  const std::shared_ptr<detail::DeviceCore>& core() const { return core_; }

 private:
  explicit Device(std::shared_ptr<detail::DeviceCore> core);

  std::shared_ptr<detail::DeviceCore> core_;
  std::shared_ptr<CommandQueue> transferQueue_;
};

}  // namespace orvelune::gpu
