// The view the renderer draws into: drawing on demand, its drawable size, and
// pictures read back and handed to the surface.
#include <gtest/gtest.h>

#include <algorithm>

#include "orvelune/preview/preview_view.h"
#include "orvelune/preview/test_surface.h"
#include "renderer_fixture.h"
#include "shared_device.h"

namespace orvelune::preview {
namespace {

using namespace std::chrono_literals;
using testing::pumpFor;
using testing::pumpUntil;

// Clears each drawable to a colour and presents it.
class ClearingDelegate : public PreviewViewDelegate {
 public:
  explicit ClearingDelegate(std::shared_ptr<gpu::CommandQueue> queue) : queue_(std::move(queue)) {}

  void drawableSizeWillChange(OVLPreviewView&, PixelSize size) override { sizes.push_back(size); }
  void drawInView(OVLPreviewView& view) override {
    // Counted before a drawable is asked for, so a draw that finds none free still adds to the
    // total. The refused-draw test depends on this.
    ++draws;
    const auto drawable = view.nextDrawable();
    if (!drawable) return;
    gpu::CommandBuffer commandBuffer = queue_->commandBuffer();
    // The pass draws no geometry: its Clear load action alone fills the texture, and ending the
    // encoder at once is enough.
    commandBuffer.renderCommandEncoder({drawable->texture, gpu::LoadAction::Clear, view.clearColor()}).endEncoding();
    // The drawable is tied to the command buffer before the commit, while the buffer is still
    // open.
    view.present(*drawable, commandBuffer);
    commandBuffer.commit();
  }

  int draws = 0;
  std::vector<PixelSize> sizes;

 private:
  std::shared_ptr<gpu::CommandQueue> queue_;
};

class PreviewViewTest : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so without this check the
    // lines below would go on with no device.
    if (HasFatalFailure()) return;
    // Called only for its effect: the first call looks up the main queue and keeps it for the
    // pumping helpers.
    testing::mainQueue();
    // 40 x 30 points at scale 2 make a drawable of 80 x 60 pixels, the size the tests below
    // expect.
    surface = std::make_shared<TestSurface>(PointSize{40, 30}, 2.0);
    view = OVLPreviewView::create(surface);
    view->setDevice(device);
    delegate = std::make_shared<ClearingDelegate>(device->newCommandQueue("view test"));
    view->setDelegate(delegate);
  }
  void TearDown() override {
    // Main-queue work left by the last pictures runs here, while the view and the device still
    // exist. The view then goes before the base class tears down.
    pumpFor(30ms);
    view.reset();
    GpuTest::TearDown();
  }

  std::shared_ptr<TestSurface> surface;
  std::shared_ptr<OVLPreviewView> view;
  std::shared_ptr<ClearingDelegate> delegate;
};

TEST_F(PreviewViewTest, RequestsForDisplayBecomeOneDrawAndNoneWhileHidden) {
  view->setNeedsDisplay();
  view->setNeedsDisplay();
  view->setNeedsDisplay();
  // A request only marks the view: with nothing pumped yet, no draw can have happened.
  EXPECT_EQ(delegate->draws, 0);
  pumpFor(30ms);
  EXPECT_EQ(delegate->draws, 1);

  view->setHidden(true);
  view->setNeedsDisplay();
  pumpFor(30ms);
  EXPECT_EQ(delegate->draws, 1);
  // Drawing now does not wait for the queue.
  view->draw();
  // The view is still hidden and nothing was pumped since the last check, so draw() passes over
  // both the hidden state and the queue.
  EXPECT_EQ(delegate->draws, 2);
}

TEST_F(PreviewViewTest, TheDrawableFollowsTheSurfaceUnlessItsSizeIsFixed) {
  EXPECT_EQ(view->drawableSize(), (PixelSize{80, 60}));
  surface->resize({50, 25}, 2.0);
  EXPECT_EQ(view->drawableSize(), (PixelSize{100, 50}));
  // Only the resize is reported. The first size of 80 x 60 was in place before the delegate was
  // set and never reaches it.
  ASSERT_EQ(delegate->sizes.size(), 1u);
  EXPECT_EQ(delegate->sizes[0], (PixelSize{100, 50}));
  surface->setWindowVisible(false);  // not a size change
  EXPECT_EQ(delegate->sizes.size(), 1u);

  view->setDrawableSize({64, 48});
  // A size set while the drawable follows the surface is kept but has no effect yet; turning the
  // following off below brings 64 x 48 into force.
  EXPECT_EQ(view->drawableSize(), (PixelSize{100, 50}));
  view->setAutoResizeDrawable(false);
  EXPECT_EQ(view->drawableSize(), (PixelSize{64, 48}));
  surface->resize({10, 10});
  EXPECT_EQ(view->drawableSize(), (PixelSize{64, 48}));
  // The switch to the fixed size was itself reported, and the surface's later resize to 10 x 10
  // added no other size after it.
  EXPECT_EQ(delegate->sizes.back(), (PixelSize{64, 48}));

  // A width of zero leaves no pixels once the drawable follows the surface again, so the view
  // hands out no drawable instead of an empty texture.
  surface->resize({0, 10});
  view->setAutoResizeDrawable(true);
  EXPECT_FALSE(view->nextDrawable());  // nothing to draw into
}

TEST_F(PreviewViewTest, PicturesReachTheSurfaceAsBGRARowsFromTheTop) {
  view->setClearColor({1.0, 0.5, 0.0, 1.0});
  view->setColorSpace(ColorSpace::Rec709);
  view->draw();
  ASSERT_TRUE(pumpUntil([&] { return surface->frameCount() == 1; }));
  const TestSurface::Frame& frame = surface->lastFrame();
  EXPECT_EQ(frame.width, 80u);
  EXPECT_EQ(frame.height, 60u);
  EXPECT_EQ(frame.colorSpace, ColorSpace::Rec709);
  // The last pixel of the last row. Red is 255 and blue 0, so swapped channels would show; green
  // is 0.5 * 255 = 127.5, which may round either way, hence the tolerance of 1.
  const auto pixel = frame.rgba(79, 59);
  EXPECT_EQ(pixel[0], 255);
  EXPECT_NEAR(pixel[1], 128, 1);
  EXPECT_EQ(pixel[2], 0);
  EXPECT_EQ(pixel[3], 255);
  EXPECT_EQ(view->counters().presented, 1u);

  // With a transaction the caller commits, waits and hands over at once.
  view->setPresentsWithTransaction(true);
  const auto drawable = view->nextDrawable();
  ASSERT_TRUE(drawable);
  const auto queue = device->newCommandQueue("now");
  gpu::CommandBuffer commandBuffer = queue->commandBuffer();
  commandBuffer.renderCommandEncoder({drawable->texture, gpu::LoadAction::Clear, {0, 0, 1, 1}}).endEncoding();
  view->present(*drawable, commandBuffer);
  commandBuffer.commit();
  commandBuffer.waitUntilCompleted();
  view->presentPending();
  // Nothing was pumped since present(), so the second picture came through presentPending() alone.
  EXPECT_EQ(surface->frameCount(), 2u);
  EXPECT_EQ(surface->lastFrame().rgba(0, 0)[2], 255);
}

TEST_F(PreviewViewTest, PresentedHandlersHearWhetherTheirPictureReachedTheSurface) {
  const auto queue = device->newCommandQueue("handlers");
  std::vector<std::pair<int, bool>> heard;
  const auto drawFrame = [&](int id) {
    const auto drawable = view->nextDrawable();
    // Inside the lambda a failed assertion leaves only the lambda, not the test.
    ASSERT_TRUE(drawable);
    gpu::CommandBuffer commandBuffer = queue->commandBuffer();
    commandBuffer.renderCommandEncoder({drawable->texture, gpu::LoadAction::Clear, {0, 0, 0, 1}}).endEncoding();
    // The id is copied because the handler runs after drawFrame has returned. The list is a local
    // taken by reference, so the test waits for each handler before it ends.
    view->addPresentedHandler(*drawable, [&heard, id](bool presented) { heard.emplace_back(id, presented); });
    view->present(*drawable, commandBuffer);
    commandBuffer.commit();
    commandBuffer.waitUntilCompleted();
  };
  // Both finish before the main queue runs: each still reaches the surface,
  // in the order drawn.
  drawFrame(1);
  drawFrame(2);
  EXPECT_TRUE(heard.empty()) << "handlers run on the main queue";
  ASSERT_TRUE(pumpUntil([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard, (std::vector<std::pair<int, bool>>{{1, true}, {2, true}}));
  EXPECT_EQ(surface->frameCount(), 2u);
  EXPECT_EQ(view->counters().presented, 2u);

  drawFrame(3);
  ASSERT_TRUE(pumpUntil([&] { return heard.size() == 3; }));
  EXPECT_EQ(heard.back(), (std::pair<int, bool>{3, true}));
}

TEST_F(PreviewViewTest, AtMostTheMaximumOfDrawablesIsOnLoan) {
  view->setMaximumDrawableCount(2);
  auto first = view->nextDrawable();
  auto second = view->nextDrawable();
  ASSERT_TRUE(first && second);
  // Two drawables on loan together must not share a texture, or one picture would overwrite the
  // other.
  EXPECT_NE(first->texture, second->texture);
  // The third is refused at once rather than waited for.
  EXPECT_FALSE(view->hasFreeDrawable());
  EXPECT_FALSE(view->nextDrawable());
  // Discarding gives a drawable back without presenting it, so a place is free at once, with no
  // pumping.
  view->discard(*second);
  EXPECT_TRUE(view->hasFreeDrawable());
  EXPECT_TRUE(view->nextDrawable());
}

TEST_F(PreviewViewTest, ADrawRefusedForWantOfADrawableHappensWhenOneComesBack) {
  view->setMaximumDrawableCount(1);
  view->draw();
  EXPECT_EQ(delegate->draws, 1);
  // The first picture holds the only drawable until the surface took it.
  view->draw();
  // This draw was counted but got no drawable, so it made no picture.
  EXPECT_EQ(delegate->draws, 2);
  EXPECT_EQ(surface->frameCount(), 0u);
  ASSERT_TRUE(pumpUntil([&] { return surface->frameCount() == 2; }));
  // Three draws for two pictures: the first took the drawable, the second was refused, and the
  // third was started by the view itself once the first picture had been handed over.
  EXPECT_EQ(delegate->draws, 3);
  EXPECT_EQ(view->counters().presented, 2u);

  // Nothing refused, nothing drawn again.
  pumpFor(30ms);
  EXPECT_EQ(delegate->draws, 3);
}

}  // namespace
}  // namespace orvelune::preview
