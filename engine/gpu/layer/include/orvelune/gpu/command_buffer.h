// Command queues and command buffers: work is encoded into a command buffer,
// committed to its queue, and reported to completion handlers, which run on
// the queue's own completion thread in commit order.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <type_traits>

#include "orvelune/gpu/handles.h"

namespace orvelune::gpu {

class Device;

namespace detail {
class DeviceCore;
class QueueCore;
struct CommandBufferState;
}  // namespace detail

enum class CommandBufferStatus : std::uint8_t { NotEnqueued, Committed, Completed, Error };

// What a completion handler learns about its command buffer.
struct CompletedCommandBuffer {
  CommandBufferStatus status = CommandBufferStatus::Completed;
  std::string error;          // empty unless status is Error
  double gpuStartTime = 0.0;  // seconds on the GPU's clock; 0 when unknown
  double gpuEndTime = 0.0;
  std::uint64_t queueIdentity = 0;
};

using CompletedHandler = std::function<void(const CompletedCommandBuffer&)>;

enum class LoadAction : std::uint8_t { DontCare, Load, Clear };

struct RenderPassDescriptor {
  TextureHandle colorAttachment;
  LoadAction loadAction = LoadAction::Clear;
  std::array<double, 4> clearColor{0, 0, 0, 0};
  // The rectangle drawn (x, y, width, height); a zero size draws the whole
  // target.
  std::array<std::uint32_t, 4> area{0, 0, 0, 0};
};

struct Origin {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
};

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Shared by the encoders: bindings by texture index i (binding i) and buffer
// index j (binding 32 + j). Bindings last until the encoder ends.
class ResourceEncoder {
 public:
  void setTexture(TextureHandle texture, std::uint32_t index);
  void setTextures(std::span<const TextureHandle> textures, std::uint32_t firstIndex);
  void setBuffer(BufferHandle buffer, std::uint64_t offset, std::uint32_t index);
  // Copies the bytes into the command buffer's argument arena.
  void setBytes(const void* bytes, std::size_t length, std::uint32_t index);
  template <class Record>
  void setBytes(const Record& record, std::uint32_t index) {
    static_assert(std::is_trivially_copyable_v<Record>);
    setBytes(&record, sizeof(Record), index);
  }
  void endEncoding();

 protected:
  ResourceEncoder(detail::CommandBufferState* state, std::uint32_t encoder)
      : state_(state), encoder_(encoder) {}
  bool open() const;

  detail::CommandBufferState* state_;
  std::uint32_t encoder_;
};

class ComputeEncoder : public ResourceEncoder {
 public:
  void setComputePipeline(ComputePipelineHandle pipeline);
  // Exactly width × height × depth threads; kernels check their grid.
  void dispatchThreads(std::uint32_t width, std::uint32_t height, std::uint32_t depth = 1);
  void dispatchThreadgroups(std::uint32_t x, std::uint32_t y, std::uint32_t z = 1);

 private:
  friend class CommandBuffer;
  using ResourceEncoder::ResourceEncoder;
};

class RenderEncoder : public ResourceEncoder {
 public:
  // Bindings set on a render encoder are seen by both stages.
  void setRenderPipeline(RenderPipelineHandle pipeline);
  // Triangle strip.
  void drawPrimitives(std::uint32_t vertexStart, std::uint32_t vertexCount,
                      std::uint32_t instanceCount = 1, std::uint32_t baseInstance = 0);

 private:
  friend class CommandBuffer;
  using ResourceEncoder::ResourceEncoder;
};

class BlitEncoder {
 public:
  // Same pixel format; the rectangle must lie inside both textures.
  void copyTexture(TextureHandle source, Origin sourceOrigin, Size size,
                   TextureHandle destination, Origin destinationOrigin);
  void copyTexture(TextureHandle source, TextureHandle destination);  // whole, equal sizes
  void copyBufferToTexture(BufferHandle source, std::uint64_t offset, std::uint64_t bytesPerRow,
                           TextureHandle destination);
  void copyTextureToBuffer(TextureHandle source, BufferHandle destination,
                           std::uint64_t offset, std::uint64_t bytesPerRow);
  void copyBuffer(BufferHandle source, std::uint64_t sourceOffset, BufferHandle destination,
                  std::uint64_t destinationOffset, std::uint64_t length);
  void endEncoding();

 private:
  friend class CommandBuffer;
  BlitEncoder(detail::CommandBufferState* state, std::uint32_t encoder)
      : state_(state), encoder_(encoder) {}
  bool open() const;

  detail::CommandBufferState* state_;
  std::uint32_t encoder_;
};

// One unit of GPU work. Move-only; dropping one that was never committed
// releases what its completion handlers captured without running them.
// Encoding errors (a stale handle, a missing binding, a bad size) are kept;
// committing such a buffer submits nothing and completes it with Error.
class CommandBuffer {
 public:
  CommandBuffer() = default;
  ~CommandBuffer();
  CommandBuffer(CommandBuffer&&) noexcept;
  CommandBuffer& operator=(CommandBuffer&&) noexcept;
  CommandBuffer(const CommandBuffer&) = delete;
  CommandBuffer& operator=(const CommandBuffer&) = delete;

  explicit operator bool() const { return state_ != nullptr; }

  void setLabel(std::string label);
  const std::string& label() const;

  // Before commit only. Handlers run once, on the queue's completion thread.
  void addCompletedHandler(CompletedHandler handler);

  // One encoder at a time; starting one ends the previous.
  ComputeEncoder computeCommandEncoder();
  RenderEncoder renderCommandEncoder(const RenderPassDescriptor& pass);
  BlitEncoder blitCommandEncoder();

  void commit();
  // Ends a buffer that was never committed without running it: its handlers
  // run now, with an error, so that what they hold goes back.
  void discard();
  // Returns once the GPU has finished and the handlers have run.
  void waitUntilCompleted();

  CommandBufferStatus status() const;
  std::string error() const;  // the encoding or execution error
  double gpuStartTime() const;
  double gpuEndTime() const;
  std::uint64_t queueIdentity() const;
  // Whether it was made by a queue of `device`.
  bool belongsTo(const Device& device) const;

 private:
  friend class CommandQueue;
  explicit CommandBuffer(std::shared_ptr<detail::CommandBufferState> state);
  // Marks the buffer committed and closes its encoder; false if it was.
  bool endOnce();
  void completeUnrun(const char* reason);

  std::shared_ptr<detail::CommandBufferState> state_;
};

class CommandQueue {
 public:
  ~CommandQueue();  // waits for the buffers committed to it
  CommandQueue(const CommandQueue&) = delete;
  CommandQueue& operator=(const CommandQueue&) = delete;

  CommandBuffer commandBuffer();
  // Waits for the buffers committed so far; returns at once when called from
  // one of their completion handlers, which run on the queue's own thread.
  void waitUntilIdle();
  // Ends the buffers committed but not yet handed to the GPU (those waiting
  // for their pipelines, and every one behind them) without running them:
  // their handlers run with an error, in commit order. What the GPU was
  // handed runs to its end.
  void dropQueued();
  const std::string& label() const;
  // Distinct for every live queue.
  std::uint64_t identity() const;

 private:
  friend class Device;
  explicit CommandQueue(std::shared_ptr<detail::QueueCore> core);

  std::shared_ptr<detail::QueueCore> core_;
};

}  // namespace orvelune::gpu
