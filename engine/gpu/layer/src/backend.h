// What lies behind the device's checked entry points: GPU objects, the
// recorded commands (already resolved to objects and checked) and the backend
// that makes objects and runs command lists. Vulkan and the do-nothing device
// implement it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/device.h"

namespace orvelune::gpu::detail {

struct TextureObject {
  virtual ~TextureObject() = default;
  TextureInfo info;
  std::mutex labelMutex;
  std::string label;
};

struct BufferObject {
  virtual ~BufferObject() = default;
  std::uint64_t length = 0;
  StorageMode storage = StorageMode::Shared;
  void* mapped = nullptr;
};

// A specialisation value resolved to its id and 32-bit pattern.
struct ResolvedConstant {
  std::uint32_t id;
  std::uint32_t bits;
};

struct ComputePipelineObject {
  virtual ~ComputePipelineObject() = default;
  const ShaderFunction* function = nullptr;
  ComputePipelineInfo info;
};

struct RenderPipelineObject {
  virtual ~RenderPipelineObject() = default;
  const ShaderFunction* vertex = nullptr;
  const ShaderFunction* fragment = nullptr;
  PixelFormat colorFormat = PixelFormat::Invalid;
  bool additiveBlending = false;
  std::vector<ShaderBinding> bindings;  // of both stages, by binding
};

// One descriptor as a command uses it.
struct BoundResource {
  std::uint32_t binding = 0;
  std::uint32_t element = 0;
  BindingKind kind = BindingKind::SampledTexture;
  std::shared_ptr<TextureObject> texture;
  std::shared_ptr<BufferObject> buffer;  // null with inArena: the bytes are in the arena
  bool inArena = false;
  std::uint64_t offset = 0;
  std::uint64_t range = 0;
};

struct DispatchCommand {
  std::shared_ptr<ComputePipelineObject> pipeline;
  std::vector<BoundResource> resources;
  std::array<std::uint32_t, 3> groups{1, 1, 1};
};

struct DrawCommand {
  std::shared_ptr<RenderPipelineObject> pipeline;
  std::vector<BoundResource> resources;
  std::uint32_t vertexStart = 0;
  std::uint32_t vertexCount = 0;
  std::uint32_t instanceCount = 1;
  std::uint32_t baseInstance = 0;
};

struct RenderPassCommand {
  std::shared_ptr<TextureObject> target;
  LoadAction loadAction = LoadAction::Clear;
  std::array<double, 4> clearColor{0, 0, 0, 0};
  std::array<std::uint32_t, 4> area{0, 0, 0, 0};  // a zero size: the whole target
  std::vector<DrawCommand> draws;
};

struct CopyCommand {
  enum class Kind : std::uint8_t { TextureToTexture, BufferToTexture, TextureToBuffer, BufferToBuffer };
  Kind kind = Kind::TextureToTexture;
  std::shared_ptr<TextureObject> sourceTexture;
  std::shared_ptr<TextureObject> destinationTexture;
  std::shared_ptr<BufferObject> sourceBuffer;
  std::shared_ptr<BufferObject> destinationBuffer;
  Origin sourceOrigin;
  Origin destinationOrigin;
  Size size;
  std::uint64_t bufferOffset = 0;  // the buffer side of a buffer/texture copy
  std::uint64_t bytesPerRow = 0;
  std::uint64_t sourceOffset = 0;  // buffer to buffer
  std::uint64_t destinationOffset = 0;
  std::uint64_t length = 0;
};

using Command = std::variant<DispatchCommand, RenderPassCommand, CopyCommand>;

// Alignment of records inside the argument arena; no device asks for more.
inline constexpr std::size_t kArenaAlignment = 256;

struct CommandList {
  std::vector<Command> commands;
  std::vector<std::byte> arena;

  void clear() {
    commands.clear();
    arena.clear();
  }
};

struct SubmissionResult {
  bool ok = true;
  std::string error;
  double gpuStartTime = 0.0;
  double gpuEndTime = 0.0;
};

// Work handed to the GPU; wait() blocks until it has finished.
class Submission {
 public:
  virtual ~Submission() = default;
  virtual SubmissionResult wait() = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const DeviceInfo& info() const = 0;
  virtual std::shared_ptr<TextureObject> newTexture(const TextureDescriptor& descriptor,
                                                    Status& status) = 0;
  virtual std::shared_ptr<TextureObject> newTextureView(
      const std::shared_ptr<TextureObject>& base, SwizzleChannels swizzle, Status& status) = 0;
  virtual std::shared_ptr<BufferObject> newBuffer(std::uint64_t length, StorageMode storage,
                                                  Status& status) = 0;
  virtual std::shared_ptr<ComputePipelineObject> newComputePipeline(
      const ShaderFunction& function, const std::vector<ResolvedConstant>& constants,
      const ComputePipelineInfo& info, bool inBackground, Status& status) = 0;
  virtual std::shared_ptr<RenderPipelineObject> newRenderPipeline(
      const ShaderFunction& vertex, const ShaderFunction& fragment,
      const std::vector<ResolvedConstant>& constants, std::vector<ShaderBinding> bindings,
      const RenderPipelineDescriptor& descriptor, Status& status) = 0;
  // Hands the list to the GPU; the list must stay alive until wait() returns.
  // Waits first for any pipeline the list runs that is still being built.
  virtual std::unique_ptr<Submission> submit(const CommandList& list, Status& status) = 0;
  // Whether submit would go ahead without waiting for a pipeline to be built.
  virtual bool readyToSubmit(const CommandList&) const { return true; }
  // Returns once submit would.
  virtual void waitUntilReadyToSubmit(const CommandList&) const {}
  virtual Status savePipelineCache() = 0;
  virtual std::uint64_t validationMessageCount() const = 0;
  // Pipelines still being built on threads of their own.
  virtual std::uint64_t pipelinesBuilding() const { return 0; }
};

std::unique_ptr<Backend> createVulkanBackend(const DeviceOptions& options, Status& status);
std::unique_ptr<Backend> createNullBackend(DeviceInfo info);

}  // namespace orvelune::gpu::detail
