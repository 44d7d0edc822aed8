/*
 * Carries the pictures of a continuous feedback loop from one frame to the next. A frame runs
 * advanceContinuousFeedback with the state's lock held by the caller; it empties the slots or
 * shifts held into previousHeld, after which the caller stores the new pictures. Slots and command
 * buffers share ownership of each FeedbackImage, so its texture goes back to the pool when the
 * last of them lets go.
 */
#include "orvelune/gpu/feedback_state.h"

#include <cmath>
#include <utility>

#include "orvelune/gpu/texture_pool.h"

namespace orvelune::gpu {

FeedbackImage::FeedbackImage(TextureHandle texture, std::uint32_t width, std::uint32_t height,
                             std::shared_ptr<TexturePool> pool)
    : texture_(texture), width_(width), height_(height), pool_(std::move(pool)) {}

FeedbackImage::~FeedbackImage() {
  // Goes through recycle as a frame of one texture, so it also restarts the pool's count of newly
  // made bytes.
  if (pool_ && texture_) pool_->recycleRetired(texture_);
}

std::shared_ptr<FeedbackImage> makeFeedbackImage(CommandBuffer& commandBuffer,
                                                 const std::shared_ptr<TexturePool>& pool,
                                                 std::uint32_t width, std::uint32_t height) {
  const TextureHandle texture = pool->acquire(PixelFormat::RGBA32Float, width, height,
                                              kTextureUsageShaderRead | kTextureUsageShaderWrite);
  if (!texture) return nullptr;
  pool->device().setLabel(texture, "Orvelune continuous feedback");
  auto image = std::make_shared<FeedbackImage>(texture, width, height, pool);
  // The handler does nothing; its capture keeps the image alive until the GPU is done, even if
  // each slot is emptied earlier.
  commandBuffer.addCompletedHandler([image](const CompletedCommandBuffer&) {});
  return image;
}

void FeedbackState::Impl::releaseImages() {
  previousMotion.reset();
  motion.reset();
  keyedDisplay.reset();
  previousHeld.reset();
  held.reset();
}

FeedbackState::FeedbackState() : impl_(std::make_unique<Impl>()) {}

FeedbackState::~FeedbackState() = default;

void FeedbackState::reset() {
  std::lock_guard lock(impl_->lock);
  impl_->releaseImages();
  // lastFrame and lastRate may stay, since they are compared only while held is set. Putting
  // lastResetAt back to -1 lets the same reset time fire again.
  impl_->lastQueue = 0;
  impl_->lastResetAt = -1.0f;
}

void advanceContinuousFeedback(FeedbackState::Impl& s, const ContinuousFeedbackFrame& f) {
  const float r = f.resetAt;
  // A negative resetAt means no timed reset. At 30 fps a resetAt of 1.0 is due from frame
  // llround(30 * 1.0) = 30 on, and lastResetAt stops it from firing again at 31.
  const bool dueByTime = r >= 0.0f &&
                         f.frameIndex >= std::llround(f.frameRate * static_cast<double>(r)) &&
                         r != s.lastResetAt;
  bool reset = dueByTime;
  if (s.held) {
    reset = reset || s.held->width() != f.gridWidth || s.held->height() != f.lines ||
            f.queueIdentity != s.lastQueue || f.frameRate != s.lastRate ||
            static_cast<std::uint8_t>(f.signalPath) != s.lastSignalPath ||
            static_cast<std::uint8_t>(f.keyed) != s.lastKeyed || f.frameIndex < s.lastFrame ||
            (!f.allowFrameGaps && f.frameIndex > s.lastFrame + 1);
  }
  if (reset) {
    s.releaseImages();
    if (dueByTime) s.lastResetAt = r;
  }
  // Drawing the same frame twice shifts nothing, so the second pass still sees the picture of the
  // frame before it.
  if (s.held && f.frameIndex != s.lastFrame) {
    s.previousHeld = s.held;
    // Motion passes on only between neighbours: a permitted jump from 10 to 12 keeps frame 10's
    // held picture but no motion.
    s.previousMotion = f.frameIndex == s.lastFrame + 1 ? s.motion : nullptr;
  }
  // Written as a negation so that a NaN motion also clears both slots.
  if (f.freeze || f.style != 1 || !(f.motion > 0.0f)) {
    s.motion.reset();
    s.previousMotion.reset();
  }
  s.lastFrame = f.frameIndex;
  s.lastRate = f.frameRate;
  s.lastQueue = f.queueIdentity;
  s.lastSignalPath = f.signalPath;
  s.lastKeyed = f.keyed;
}

// Captures shares of the current slots, so a later advance or reset cannot recycle a texture this
// command buffer still uses.
void holdFeedbackImages(CommandBuffer& commandBuffer, const FeedbackState::Impl& s) {
  commandBuffer.addCompletedHandler(
      [held = s.held, previousHeld = s.previousHeld, keyed = s.keyedDisplay, motion = s.motion,
       previousMotion = s.previousMotion](const CompletedCommandBuffer&) {});
}

}  // namespace orvelune::gpu
