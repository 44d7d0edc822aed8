// GPU copies of the most recent input frames, by frame number, so that a
// render can be given the frames that precede it. One thread at a time.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/device.h"

namespace orvelune::media {

class OVLHistoryRing {
 public:
  explicit OVLHistoryRing(std::shared_ptr<gpu::Device> device);
  ~OVLHistoryRing();
  OVLHistoryRing(const OVLHistoryRing&) = delete;
  OVLHistoryRing& operator=(const OVLHistoryRing&) = delete;

  // Encodes a copy of `texture` as frame `index` into `commandBuffer`,
  // keeping `capacity` earlier frames. A push that does not continue the run
  // (a seek, a new source) empties the ring first; the same index twice is
  // stored once.
  void push(gpu::TextureHandle texture, std::int64_t index, std::uint64_t capacity,
            gpu::CommandBuffer& commandBuffer);
  // The stored frames before `index`, newest first, at most `limit`.
  std::vector<gpu::TextureHandle> framesPreceding(std::int64_t index, std::uint64_t limit) const;
  bool continuesAt(std::int64_t index) const { return hasLast_ && index == lastIndex_ + 1; }
  // Keeps the copies as spares for reuse.
  void reset();
  // Lets every copy go, spares too.
  void release();
  // Every stored copy, newest first.
  std::vector<gpu::TextureHandle> frames() const { return {frames_.begin(), frames_.end()}; }
  std::size_t spareCount() const { return spare_.size(); }

 private:
  std::shared_ptr<gpu::Device> device_;
  std::deque<gpu::TextureHandle> frames_;
  std::vector<gpu::TextureHandle> spare_;
  std::int64_t lastIndex_ = 0;
  bool hasLast_ = false;
};

}  // namespace orvelune::media
