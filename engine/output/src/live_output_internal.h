// What the live output shares between its rendering and its recorder, and
// with the completion handlers of its command buffers.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <semaphore>
#include <vector>

#include "orvelune/gpu/device.h"
#include "orvelune/output/live_output.h"

namespace orvelune::output {

struct FrameSlots {
  std::atomic<std::uint32_t> rendering{0};
  std::counting_semaphore<OVLLiveOutput::kMaxFramesInFlight> slots{OVLLiveOutput::kMaxFramesInFlight};
};

// Host-visible buffers a recorded frame is copied into on the GPU; a few,
// so that a slow writer makes the recorder drop frames instead of queueing.
// The last appended one is kept back to be written again while the picture
// stands still.
struct RecordingPool {
  static constexpr std::size_t kBuffers = OVLLiveOutput::kMaxFramesInFlight + 1;

  RecordingPool(std::shared_ptr<gpu::Device> device, std::uint64_t bytesPerRow, std::uint64_t height);
  ~RecordingPool();
  RecordingPool(const RecordingPool&) = delete;
  RecordingPool& operator=(const RecordingPool&) = delete;

  // A null handle when every buffer is in use.
  gpu::BufferHandle take();
  void give(gpu::BufferHandle buffer);
  // `buffer` becomes the last appended picture; the one before goes back.
  void keepAsLast(gpu::BufferHandle buffer);
  gpu::BufferHandle lastAppended();

  std::shared_ptr<gpu::Device> device;
  std::uint64_t bytesPerRow;
  std::uint64_t height;
  std::mutex mutex;
  std::vector<gpu::BufferHandle> idle;
  gpu::BufferHandle last;
  std::size_t made = 0;
};

std::uint64_t textureWidth(const gpu::Device& device, gpu::TextureHandle texture);
std::uint64_t textureHeight(const gpu::Device& device, gpu::TextureHandle texture);

}  // namespace orvelune::output
