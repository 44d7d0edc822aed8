/*
 * Runs a video source on small generated clips with a manual clock and a main queue that the tests
 * pump themselves. The orientation becomes known only through that queue, so a test can hold the
 * source in its early state, where it gives no pictures, and then let it proceed. Player frames
 * are awaited separately by polling.
 */
#include "orvelune/media/video_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "clips.h"
#include "orvelune/testing/eventually.h"
#include "shared_device.h"

namespace orvelune::media {
namespace {

struct VideoSourceTest : testing::Test {
  std::shared_ptr<exec::PumpedMainQueue> main = std::make_shared<exec::PumpedMainQueue>();
  // A start other than zero keeps host time and item time apart: host time 50 has to come out as
  // item time 0.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(50);

  bool playerHasFrame(OVLVideoSource& source) {
    return test_support::eventually([&] { return source.player().hasNewPixelBufferForItemTime(0); });
  }
};

TEST_F(VideoSourceTest, ShowsNothingBeforeTheOrientationIsKnown) {
  OVLVideoSource source(test::countingClip(2), nullptr, main, clock);
  // Waits without pumping, so the null results below come from the unknown orientation and not
  // from a player that has no frame yet.
  ASSERT_TRUE(playerHasFrame(source));
  EXPECT_FALSE(source.orientationKnown());
  EXPECT_EQ(source.newPixelBufferForHostTime(clock->now()), nullptr);
  EXPECT_EQ(source.newPixelBufferForItemTime(0), nullptr);
  EXPECT_EQ(source.frameRate(), 30);

  ASSERT_TRUE(main->pumpUntil([&] { return source.orientationKnown(); }, std::chrono::seconds(30)));
  EXPECT_EQ(source.frameRate(), 25);
  double itemTime = -1;
  PixelBufferRef picture = source.newPixelBufferForHostTime(clock->now(), &itemTime);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(itemTime, 0);
  // Frame 0 is still delivered, so the refused requests above did not use it up.
  EXPECT_EQ(test::frameIndexOf(*picture), 0);
  // Nothing new for the same time: the preview keeps its picture.
  EXPECT_EQ(source.newPixelBufferForHostTime(clock->now()), nullptr);
  EXPECT_EQ(source.newPixelBufferForItemTime(std::nan("")), nullptr);
}

TEST_F(VideoSourceTest, PortraitRecordingsArriveUpright) {
  OVLVideoSource source(test::cornerClip(270), nullptr, main, clock);
  ASSERT_TRUE(main->pumpUntil([&] { return source.orientationKnown(); }, std::chrono::seconds(30)));
  ASSERT_TRUE(playerHasFrame(source));
  PixelBufferRef picture = source.newPixelBufferForItemTime(0);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width(), 48);
  EXPECT_EQ(picture->height(), 64);
  // The size alone would also fit a quarter turn the wrong way; the bright top right corner
  // settles the direction.
  EXPECT_TRUE(test::brightAt(*picture, 47, 0));
}

TEST_F(VideoSourceTest, AFileThatCannotPlayKeepsThirtyAndGivesNothing) {
  OVLVideoSource source(test::writeFile("garbage.mp4", std::string(5000, '\x01')), nullptr, main, clock);
  // A failed load must also settle the orientation, otherwise this wait would run into its time
  // limit.
  ASSERT_TRUE(main->pumpUntil([&] { return source.orientationKnown(); }, std::chrono::seconds(30)));
  EXPECT_EQ(source.frameRate(), 30);
  EXPECT_EQ(source.newPixelBufferForItemTime(0), nullptr);
  EXPECT_EQ(source.uprightPixelBuffer(nullptr), nullptr);
}

// The queue outlives the source here, so pumping it afterwards runs whatever the load left there.
// The test has no closing check: it passes if that work does not touch the destroyed source.
TEST_F(VideoSourceTest, ALateTrackLoadAfterTheSourceIsGoneDoesNothing) {
  {
    OVLVideoSource source(test::countingClip(2), nullptr, main, clock);
    ASSERT_TRUE(playerHasFrame(source));
  }
  main->pump();
}

using VideoSourceFrames = gpu::testing::GpuTest;

TEST_F(VideoSourceFrames, HandsOnUprightFramesFromTheCache) {
  auto main = std::make_shared<exec::PumpedMainQueue>();
  auto clock = std::make_shared<ManualClock>(5);
  auto cache = OVLTextureCache::create(device);
  ASSERT_NE(cache, nullptr);
  OVLVideoSource source(test::cornerClip(270), cache, main, clock);
  EXPECT_EQ(source.newFrameForHostTime(clock->now()), nullptr);
  ASSERT_TRUE(main->pumpUntil([&] { return source.orientationKnown(); }, std::chrono::seconds(30)));
  std::shared_ptr<OVLFrame> frame;
  // The successful poll keeps its frame, because asking again for the same host time may give
  // nothing new.
  ASSERT_TRUE(test_support::eventually([&] { return (frame = source.newFrameForHostTime(clock->now())) != nullptr; }));
  const auto info = device->textureInfo(frame->texture());
  EXPECT_EQ(info->format, gpu::PixelFormat::RGBA16Float);
  EXPECT_EQ(info->width, 48u);
  EXPECT_EQ(info->height, 64u);
  EXPECT_EQ(frame->pixelBuffer()->width(), 48);
  EXPECT_EQ(source.frameForCopiedPixelBuffer(nullptr), nullptr);
}

}  // namespace
}  // namespace orvelune::media
