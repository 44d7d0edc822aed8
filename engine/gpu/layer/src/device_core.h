// Shared state behind the public Device, CommandQueue and CommandBuffer: the
// handle tables, the backend, and each queue's completion thread.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backend.h"

namespace orvelune::gpu::detail {

template <class T, HandleKind K>
class HandleTable {
 public:
  Handle<K> insert(std::shared_ptr<T> object) {
    std::lock_guard lock(mutex_);
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.push_back({});
    }
    Slot& slot = slots_[index];
    slot.object = std::move(object);
    ++live_;
    return Handle<K>::make(index, slot.generation);
  }

  std::shared_ptr<T> find(Handle<K> handle) const {
    std::lock_guard lock(mutex_);
    const Slot* slot = locate(handle);
    return slot ? slot->object : nullptr;
  }

  std::shared_ptr<T> remove(Handle<K> handle) {
    std::lock_guard lock(mutex_);
    Slot* slot = const_cast<Slot*>(locate(handle));
    if (!slot) return nullptr;
    auto object = std::move(slot->object);
    // Generation 0 never appears in a handle, so a null handle is never live.
    slot->generation = (slot->generation + 1) & 0xffffffu;
    if (slot->generation == 0) slot->generation = 1;
    free_.push_back(handle.index());
    --live_;
    return object;
  }

  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return live_;
  }

 private:
  struct Slot {
    std::uint32_t generation = 1;
    std::shared_ptr<T> object;
  };

  const Slot* locate(Handle<K> handle) const {
    if (!handle || handle.index() >= slots_.size()) return nullptr;
    const Slot& slot = slots_[handle.index()];
    if (!slot.object || slot.generation != handle.generation()) return nullptr;
    return &slot;
  }

  mutable std::mutex mutex_;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::size_t live_ = 0;
};

class DeviceCore {
 public:
  explicit DeviceCore(std::unique_ptr<Backend> backend) : backend(std::move(backend)) {}

  std::unique_ptr<Backend> backend;
  HandleTable<TextureObject, HandleKind::Texture> textures;
  HandleTable<BufferObject, HandleKind::Buffer> buffers;
  HandleTable<ComputePipelineObject, HandleKind::ComputePipeline> computePipelines;
  HandleTable<RenderPipelineObject, HandleKind::RenderPipeline> renderPipelines;

  struct Work {
    std::uint64_t count = 0;
    double seconds = 0.0;
  };
  std::mutex workMutex;
  std::map<std::string, Work> work;  // by command buffer label
  std::atomic<std::uint64_t> pipelinesMade{0};
};

class QueueCore;

enum class EncoderKind : std::uint8_t { None, Compute, Render, Blit };

struct BufferBinding {
  std::shared_ptr<BufferObject> buffer;
  bool inArena = false;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

struct CommandBufferState {
  std::shared_ptr<DeviceCore> device;
  std::weak_ptr<QueueCore> queue;
  std::uint64_t queueIdentity = 0;
  std::string label;

  // Completion, guarded by mutex.
  std::mutex mutex;
  std::condition_variable finishedSignal;
  CommandBufferStatus status = CommandBufferStatus::NotEnqueued;
  bool finished = false;
  std::string error;
  double gpuStartTime = 0.0;
  double gpuEndTime = 0.0;
  std::vector<CompletedHandler> handlers;
  std::unique_ptr<Submission> submission;
  // Committed but not yet handed to the GPU; guarded by the queue's mutex.
  bool held = false;

  // Encoding, on the one thread that encodes.
  CommandList list;
  EncoderKind encoderKind = EncoderKind::None;
  std::uint32_t openEncoder = 0;
  std::uint32_t encoderSerial = 0;
  std::array<std::shared_ptr<TextureObject>, kMaxTextureIndex + 1> textures;
  std::array<BufferBinding, kMaxBufferIndex + 1> buffers;
  std::shared_ptr<ComputePipelineObject> computePipeline;
  std::shared_ptr<RenderPipelineObject> renderPipeline;

  // Keeps the first encoding error; later ones follow from it.
  void fail(std::string message) {
    if (error.empty()) error = std::move(message);
  }
  bool committed() const { return status != CommandBufferStatus::NotEnqueued; }
  std::uint32_t beginEncoder(EncoderKind kind);
  void endEncoder();
};

class QueueCore {
 public:
  QueueCore(std::shared_ptr<DeviceCore> device, std::string label, std::uint64_t identity);

  void start(const std::shared_ptr<QueueCore>& self);
  // Waits for everything committed, then ends the queue's threads.
  void shutdown();
  // False once the queue is shutting down. Never waits for the GPU: a buffer
  // whose pipelines are still being built is submitted by the queue's own
  // thread once they are, and every buffer after it behind it.
  bool commit(const std::shared_ptr<CommandBufferState>& state);
  // Waits for what was committed so far; at once on the completion thread.
  void waitUntilIdle();
  // Ends, unrun, every buffer committed but not yet handed to the GPU.
  void dropHeld();

  const std::shared_ptr<DeviceCore> device;
  const std::string label;
  const std::uint64_t identity;

 private:
  void run();
  void submitHeld();
  void submit(CommandBufferState& state);

  std::mutex commitMutex_;  // keeps submission order equal to queue order
  std::mutex mutex_;
  std::condition_variable changed_;
  std::condition_variable drained_;
  std::condition_variable heldChanged_;
  std::deque<std::shared_ptr<CommandBufferState>> inFlight_;
  std::deque<std::shared_ptr<CommandBufferState>> held_;  // in commit order, each also in inFlight_
  const CommandBufferState* submitting_ = nullptr;        // the first held one, taken by the submitter
  std::uint64_t committed_ = 0;
  std::uint64_t completed_ = 0;
  bool stopping_ = false;
  std::thread watcher_;
  std::thread submitter_;
};

}  // namespace orvelune::gpu::detail
