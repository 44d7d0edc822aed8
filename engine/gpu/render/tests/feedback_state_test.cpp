/*
 * Checks which pictures the feedback state keeps, shifts or drops from frame to frame, and when
 * their textures return to the pool. The fixture runs on the null device and imitates the encoder:
 * render advances the state under its lock and then stores new pictures. The cases compare shared
 * pointers, so they check which picture sits in a slot and not what it shows.
 */
#include "orvelune/gpu/feedback_state.h"

#include <gtest/gtest.h>

#include <functional>

#include "orvelune/gpu/texture_pool.h"

namespace orvelune::gpu {
namespace {

class GpuFeedbackState : public ::testing::Test {
 protected:
  std::shared_ptr<Device> device = Device::createNull();
  // Members are built in declaration order, so the device has to stand before the pool and the
  // queue that use it.
  std::shared_ptr<TexturePool> pool = std::make_shared<TexturePool>(device);
  std::shared_ptr<CommandQueue> queue = device->newCommandQueue("feedback");
  FeedbackState state;

  // Builds the image without makeFeedbackImage, so no command buffer keeps a share and the slots
  // alone decide its lifetime.
  std::shared_ptr<FeedbackImage> image(std::uint32_t w = 64, std::uint32_t h = 48) {
    const TextureHandle t = pool->acquire(PixelFormat::RGBA32Float, w, h, kTextureUsageShaderRead | kTextureUsageShaderWrite);
    return std::make_shared<FeedbackImage>(t, w, h, pool);
  }

  // One continuous frame as the encoder runs it: bookkeeping, then new held
  // and motion pictures.
  void render(ContinuousFeedbackFrame f) {
    auto& s = state.impl();
    std::lock_guard lock(s.lock);
    advanceContinuousFeedback(s, f);
    // Must come after the advance, which has by then copied the old held picture to previousHeld;
    // storing first would lose it.
    s.held = image(f.gridWidth, f.lines);
    if (f.style == 1 && f.motion > 0 && !f.freeze) s.motion = image(16, 12);
  }

  // The size equals that of the pictures render stores and the queue is not 0, so consecutive
  // frames reset nothing unless a case changes a field.
  static ContinuousFeedbackFrame frame(std::int64_t index) {
    ContinuousFeedbackFrame f;
    f.frameIndex = index;
    f.gridWidth = 64;
    f.lines = 48;
    f.queueIdentity = 7;
    f.style = 1;
    f.motion = 0.5f;
    return f;
  }
};

TEST_F(GpuFeedbackState, FreshAndResetStatesHoldNothing) {
  // Stays valid across state.reset(), which empties the same Impl and does not build a new one.
  const auto& s = state.impl();
  EXPECT_FALSE(s.held || s.previousHeld || s.keyedDisplay || s.motion || s.previousMotion);
  EXPECT_EQ(s.lastResetAt, -1.0f);
  state.reset();
  EXPECT_EQ(s.lastResetAt, -1.0f);
  EXPECT_EQ(s.lastQueue, 0u);

  render(frame(4));
  state.reset();
  EXPECT_FALSE(s.held);
  EXPECT_EQ(s.lastQueue, 0u);
  EXPECT_EQ(s.lastFrame, 4);  // frame and rate survive a reset
  EXPECT_EQ(s.lastRate, 30.0);
}

TEST_F(GpuFeedbackState, BookkeepingKeepsOrDropsThePreviousPictures) {
  struct Case {
    const char* name;
    std::function<void(ContinuousFeedbackFrame&)> change;  // applied to frame 11 after frame 10
    bool reset;              // all slots emptied before this frame
    bool previousIsLast;     // previousHeld is frame 10's held picture
    bool previousMotion;     // previousMotion is frame 10's motion
  } cases[] = {
      {"next frame", [](auto&) {}, false, true, true},
      {"same frame again", [](auto& f) { f.frameIndex = 10; }, false, false, false},
      {"step back", [](auto& f) { f.frameIndex = 9; }, true, false, false},
      {"jump without gaps", [](auto& f) { f.frameIndex = 12; }, true, false, false},
      {"jump with gaps", [](auto& f) { f.frameIndex = 12; f.allowFrameGaps = true; }, false, true, false},
      {"rate change", [](auto& f) { f.frameRate = 25.0; }, true, false, false},
      {"path switch", [](auto& f) { f.signalPath = true; }, true, false, false},
      {"keying switch", [](auto& f) { f.keyed = true; }, true, false, false},
      {"other queue", [](auto& f) { f.queueIdentity = 8; }, true, false, false},
      {"grid resize", [](auto& f) { f.lines = 50; }, true, false, false},
      {"frozen", [](auto& f) { f.freeze = true; }, false, true, false},
      {"other style", [](auto& f) { f.style = 0; }, false, true, false},
  };
  for (const auto& c : cases) {
    // Going back from frame 11 to 9 between cases is no step back here: reset emptied held, so the
    // old frame number is not compared.
    state.reset();
    render(frame(9));
    // Two frames are needed so that previousHeld is already filled with frame 9's picture; only
    // then can the repeated frame show that nothing was shifted.
    render(frame(10));
    auto& s = state.impl();
    const auto lastHeld = s.held;
    const auto lastMotion = s.motion;
    const auto previousBefore = s.previousHeld;
    ContinuousFeedbackFrame next = frame(11);
    c.change(next);
    {
      std::lock_guard lock(s.lock);
      // Calls the bookkeeping alone, not render, because a newly stored picture would hide whether
      // held had been emptied.
      advanceContinuousFeedback(s, next);
    }
    EXPECT_EQ(!s.held, c.reset) << c.name;
    if (c.previousIsLast) {
      EXPECT_EQ(s.previousHeld, lastHeld) << c.name;
    } else if (!c.reset) {
      EXPECT_EQ(s.previousHeld, previousBefore) << c.name;  // not advanced
    } else {
      EXPECT_FALSE(s.previousHeld) << c.name;
    }
    // The check on lastMotion keeps two null pointers from counting as a match.
    EXPECT_EQ(s.previousMotion == lastMotion && lastMotion, c.previousMotion) << c.name;
    EXPECT_EQ(s.lastFrame, next.frameIndex) << c.name;
  }
}

TEST_F(GpuFeedbackState, ResetTimeAppliesOnce) {
  ContinuousFeedbackFrame f = frame(29);
  f.resetAt = 1.0f;  // frame 30 at 30 fps
  render(f);
  auto& s = state.impl();
  f.frameIndex = 30;
  render(f);
  // The reset empties held before the shift is considered, so nothing moves into previousHeld.
  EXPECT_FALSE(s.previousHeld);  // reset before this frame
  EXPECT_EQ(s.lastResetAt, 1.0f);
  // Frame 31 is past the due frame 30 as well, but resetAt now equals lastResetAt.
  f.frameIndex = 31;
  render(f);
  EXPECT_TRUE(s.previousHeld);  // the same reset time does not fire again
}

TEST_F(GpuFeedbackState, ImagesReturnToThePoolWhenTheirLastHolderLetsGo) {
  CommandBuffer cb = queue->commandBuffer();
  auto made = makeFeedbackImage(cb, pool, 32, 24);
  ASSERT_TRUE(made);
  EXPECT_EQ(device->label(made->texture()), "Orvelune continuous feedback");
  const TextureHandle texture = made->texture();
  state.impl().held = made;
  state.impl().previousHeld = made;
  // Dropping the local share and both slots leaves the completion handler as the image's last
  // holder.
  made.reset();
  state.reset();
  EXPECT_TRUE(pool->idleTextures().empty());  // the command buffer still holds it
  cb.commit();
  cb.waitUntilCompleted();
  ASSERT_EQ(pool->idleTextures().size(), 1u);
  EXPECT_EQ(pool->idleTextures()[0].texture, texture);

  // The pool refuses a width of 0, so the function returns null before it would add a handler to
  // this already completed command buffer.
  EXPECT_FALSE(makeFeedbackImage(cb, pool, 0, 24));
}

}  // namespace
}  // namespace orvelune::gpu
