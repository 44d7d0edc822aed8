/*
 * Pins down the defaults of a render request, what its copies share, and how an image's kind and
 * layout are read. No device is involved: the handles are made-up numbers that are only compared.
 */
#include "orvelune/gpu/render_request.h"

#include <gtest/gtest.h>

#include "orvelune/gpu/feedback_state.h"

namespace orvelune::gpu {
namespace {

TEST(GpuRenderRequest, AFreshRequestHasTheDocumentedDefaults) {
  const RenderRequest r;
  EXPECT_EQ(r.frameRate, 30.0);
  EXPECT_EQ(r.focusMaskBlur, 12.0f);
  EXPECT_EQ(r.focusMaskRect, (std::array<float, 4>{0, 0, 1, 1}));
  EXPECT_EQ(r.pixelAspect, 1.0f);
  EXPECT_EQ(r.sourceEncoding, 0);
  EXPECT_FALSE(r.hasRegion || r.hasViewport || r.allowFrameGaps || r.focusMaskInvert);
  // The pointers let one loop check the request's own images without copying them.
  for (const GpuImage* image : {&r.source, &r.destination, &r.sourceB, &r.focusMask}) {
    EXPECT_TRUE(image->empty());
  }
  EXPECT_TRUE(r.history.empty());
  EXPECT_FALSE(r.feedbackState || r.audio || r.lines);
  EXPECT_EQ(r.look, CRTParameters{});
}

TEST(GpuRenderRequest, CopiesShareTheFeedbackStateAndCopyTheImages) {
  RenderRequest original;
  original.feedbackState = std::make_shared<FeedbackState>();
  original.history.resize(3);
  original.history[0].handle = TextureHandle::make(4, 1);
  {
    // The inner scope ends the copy's life, so the use count can be seen to go from 2 back to 1.
    RenderRequest copy = original;
    EXPECT_EQ(copy.feedbackState, original.feedbackState);
    EXPECT_EQ(original.feedbackState.use_count(), 2);
    // Writing to the copy's history must leave the original at handle 4, which shows that the
    // vector's elements are separate.
    copy.history[0].handle = TextureHandle::make(5, 1);
    EXPECT_EQ(original.history[0].texture(), TextureHandle::make(4, 1));
  }
  EXPECT_EQ(original.feedbackState.use_count(), 1);  // the copy let go of its share only
}

TEST(GpuImages, KindSelectsTheHandleAndLayoutsHaveTheirSizes) {
  GpuImage texture;
  texture.handle = TextureHandle::make(1, 1);
  EXPECT_EQ(texture.texture(), TextureHandle::make(1, 1));
  // Asking for the kind an image does not have gives an empty handle, not the stored one
  // reinterpreted.
  EXPECT_FALSE(texture.buffer());
  GpuImage rows;
  rows.kind = GpuImage::kBuffer;
  rows.handle = BufferHandle::make(2, 1);
  EXPECT_EQ(rows.buffer(), BufferHandle::make(2, 1));
  EXPECT_FALSE(rows.texture());
  EXPECT_EQ(bytesPerPixel(GpuImage::kLayoutRGBA32Float), 16u);
  EXPECT_EQ(bytesPerPixel(GpuImage::kLayoutRGBA16Float), 8u);
  EXPECT_EQ(bytesPerPixel(GpuImage::kLayoutR32Float), 4u);
  // An unknown layout gives 0 bytes, so callers have to check before dividing by the result.
  EXPECT_EQ(bytesPerPixel(3), 0u);
}

}  // namespace
}  // namespace orvelune::gpu
