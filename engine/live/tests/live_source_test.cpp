/*
 * Checks how a live source hands frames and its end to the main queue, and how the factory turns
 * down sources it cannot open. Delivered frames go into a single place that takeFrame empties,
 * while the callbacks wait on the main queue. The tests pump that queue by hand, so they can look
 * at the state before and after a callback runs.
 */
#include "orvelune/live/live_source.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace orvelune::live {
namespace {

using test::mainQueue;

// Adds nothing to the base class beyond a public constructor that make_shared can call, so the
// tests see the shared behaviour alone.
class PlainSource : public OVLLiveSource {
 public:
  PlainSource() = default;
};

// The texture handle is empty; the tests tell frames apart by pointer.
std::shared_ptr<media::OVLFrame> frame() { return std::make_shared<media::OVLFrame>(gpu::TextureHandle{}, nullptr); }

TEST(LiveSource, BurstOfFramesGivesOneNoticeAndOnlyTheNewestFrame) {
  auto source = std::make_shared<PlainSource>();
  int notices = 0;
  source->setOnFrame([&] { ++notices; });
  auto first = frame();
  auto second = frame();
  auto third = frame();
  source->deliver(first);
  source->deliver(second);
  source->deliver(third);
  // All three frames arrive before the queue runs, so the one pending notice covers them.
  mainQueue().pump();
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(source->takeFrame(), third);
  EXPECT_EQ(source->takeFrame(), nullptr);

  // The notice is no longer pending, so the next frame is told again.
  source->deliver(frame());
  mainQueue().pump();
  EXPECT_EQ(notices, 2);
}

TEST(LiveSource, SecondsSinceFrameIsZeroBeforeTheFirstFrame) {
  auto source = std::make_shared<PlainSource>();
  EXPECT_EQ(source->secondsSinceFrame(), 0);
  source->deliver(frame());
  EXPECT_GE(source->secondsSinceFrame(), 0);
  EXPECT_LT(source->secondsSinceFrame(), 5);
}

TEST(LiveSource, EndNoticeArrivesOnTheMainQueue) {
  auto source = std::make_shared<PlainSource>();
  std::string ended;
  source->setOnEnded([&](const std::string& message) { ended = message; });
  source->end("Screen capture stopped.");
  EXPECT_TRUE(ended.empty());
  mainQueue().pump();
  EXPECT_EQ(ended, "Screen capture stopped.");
}

// Both notices are already queued when the block ends and the source goes, so pumping afterwards
// shows that they neither keep it alive nor reach its callbacks.
TEST(LiveSource, ReleasedSourceNeverCallsBack) {
  int calls = 0;
  {
    auto source = std::make_shared<PlainSource>();
    source->setOnFrame([&] { ++calls; });
    source->setOnEnded([&](const std::string&) { ++calls; });
    source->deliver(frame());
    source->end("gone");
  }
  mainQueue().pump();
  EXPECT_EQ(calls, 0);
}

TEST(LiveSource, FactoryRefusesWhatItCannotOpen) {
  struct Case {
    std::int64_t kind;
    OVLLiveSourcePayload payload;
    const char* identifier;
    std::string expected;  // empty: no error at all
  };
  // The window row carries a display payload, and it is refused with the same words as a missing
  // payload.
  const Case cases[] = {
      {7, {}, "x", ""},
      {kLiveSourceFrameShare, {}, "x", "That frame-sharing stream is no longer available."},
      {kLiveSourceDisplay, {}, "display:1", "That screen or window is no longer available."},
      {kLiveSourceWindow, OVLDisplayPayload{}, "window:a:b", "That screen or window is no longer available."},
      {kLiveSourceCamera, {}, "v4l2:no-such-camera", "That camera is no longer connected."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Filled beforehand so that an error left alone can be told from one that was written.
    OVLLiveError error{"untouched", 99, "untouched"};
    OVLLiveSourceInfo info(c.kind, c.identifier, "name", "detail", c.payload);
    EXPECT_EQ(OVLLiveSource::sourceWithInfo(info, nullptr, nullptr, &error), nullptr);
    if (c.expected.empty()) {
      EXPECT_EQ(error.message, "untouched");
    } else {
      EXPECT_EQ(error.domain, "studio.quillfen.orvelune.live");
      EXPECT_EQ(error.code, 1);
      EXPECT_EQ(error.message, c.expected);
    }
  }
}

}  // namespace
}  // namespace orvelune::live
