// Pictures carried from one rendered frame to the next for one playback,
// export or plug-in instance: the held feedback pictures and motion samples,
// each a pooled texture that returns to the pool when its last holder lets go.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "orvelune/gpu/command_buffer.h"
#include "orvelune/gpu/handles.h"

namespace orvelune::gpu {

class TexturePool;

// One pooled RGBA32Float texture (shader read and write). Shared; the last
// holder's release recycles the texture.
class FeedbackImage {
 public:
  FeedbackImage(TextureHandle texture, std::uint32_t width, std::uint32_t height,
                std::shared_ptr<TexturePool> pool);
  ~FeedbackImage();
  FeedbackImage(const FeedbackImage&) = delete;
  FeedbackImage& operator=(const FeedbackImage&) = delete;

  TextureHandle texture() const { return texture_; }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }

 private:
  TextureHandle texture_;
  std::uint32_t width_;
  std::uint32_t height_;
  std::shared_ptr<TexturePool> pool_;
};

// A new feedback image from the pool, labelled "Orvelune continuous
// feedback" and kept alive until the command buffer completes; null when the
// pool has no such texture to give.
std::shared_ptr<FeedbackImage> makeFeedbackImage(CommandBuffer& commandBuffer,
                                                 const std::shared_ptr<TexturePool>& pool,
                                                 std::uint32_t width, std::uint32_t height);

class FeedbackState {
 public:
  // Members in this order so that destruction releases previousMotion first
  // and held last, then the locks.
  struct Impl {
    std::mutex lock;        // held for the whole encoding of a continuous frame
    std::mutex secondLock;
    std::shared_ptr<FeedbackImage> held;
    std::shared_ptr<FeedbackImage> previousHeld;
    std::shared_ptr<FeedbackImage> keyedDisplay;
    std::shared_ptr<FeedbackImage> motion;
    std::shared_ptr<FeedbackImage> previousMotion;
    std::uint64_t lastQueue = 0;  // identity of the queue of the last frame
    std::int64_t lastFrame = 0;
    double lastRate = 0.0;
    float lastResetAt = -1.0f;
    std::uint8_t lastSignalPath = 0;
    std::uint8_t lastKeyed = 0;

    void releaseImages();
  };

  FeedbackState();
  ~FeedbackState();
  FeedbackState(const FeedbackState&) = delete;
  FeedbackState& operator=(const FeedbackState&) = delete;

  // Drops every image and forgets the queue and the applied reset time; the
  // last frame and rate stay.
  void reset();

  Impl& impl() { return *impl_; }
  const Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// What the continuous bookkeeping needs to know about a frame.
struct ContinuousFeedbackFrame {
  std::int64_t frameIndex = 0;
  double frameRate = 30.0;
  bool allowFrameGaps = false;
  std::uint32_t gridWidth = 0;
  std::uint32_t lines = 0;
  std::uint64_t queueIdentity = 0;
  float resetAt = -1.0f;     // feedbackResetAt
  bool signalPath = false;   // feedbackPathSignal
  bool keyed = false;        // feedbackKeyed
  bool freeze = false;       // feedbackFreeze
  std::uint32_t style = 0;   // the feedback record's style
  float motion = 0.0f;       // the feedback record's motion
};

// Keeps or drops the held pictures for this frame and advances the previous
// ones. The caller holds `state.lock`.
void advanceContinuousFeedback(FeedbackState::Impl& state, const ContinuousFeedbackFrame& frame);

// Keeps the five slot images alive until the command buffer completes.
void holdFeedbackImages(CommandBuffer& commandBuffer, const FeedbackState::Impl& state);

}  // namespace orvelune::gpu
