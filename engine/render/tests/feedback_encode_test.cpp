// Feedback, past frames and persistence through Engine::encode: which
// passes run, what the continuous loop keeps from frame to frame and when
// it starts again, and what a frame reports when the pool runs dry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "orvelune/gpu/feedback_state.h"
#include "orvelune/presets.h"
#include "orvelune/uniforms.glsl.h"
#include "shared_engine.h"
#include "test_pictures.h"

namespace orvelune::gpu {
namespace {

// Drives Engine::encode with small pictures and judges it by two things: the PassLog of what was
// encoded and the pixels read back from the destination. The fixture's request() fills in a
// RenderRequest, which a test then adjusts, and frame() renders it and returns the picture.
// Continuous feedback lives in a FeedbackState that the caller passes from one request to the
// next, so the order of the frame() calls on one state matters. Past frames, by contrast, come
// with the request in its history.
constexpr std::uint32_t kWidth = 160, kHeight = 120;

// Red ramps across the width, green waves down the rows and blue is a checkerboard of 8 × 8
// squares. `phase` shifts the green wave alone, which is enough to make past frames differ from
// one another. Green stays within 0.05 … 0.95.
std::vector<float> picture(std::uint32_t width, std::uint32_t height, float phase = 0.0f) {
  std::vector<float> pixels(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      float* p = &pixels[(std::size_t{y} * width + x) * 4];
      // Sampled at the pixel's centre: the first column of 160 gets 0.5 / 160 = 0.003125, so
      // neither end of the ramp reaches exactly 0 or 1.
      p[0] = (x + 0.5f) / width;
      p[1] = 0.5f + 0.45f * std::sin(0.2f * y + phase);
      p[2] = (x / 8 + y / 8) % 2 ? 0.9f : 0.1f;
      p[3] = 1.0f;
    }
  }
  return pixels;
}

// A camera loop on the plain look: zoomed, turned and hue-stepped.
CRTParameters cameraLoop() {
  CRTParameters look = testing::coarsePlainLook();
  look.feedback = 0.8f;
  look.feedbackMode = 1;
  look.feedbackZoom = 0.95f;
  look.feedbackRotate = 3.0f;
  look.feedbackHue = 6.0f;
  return look;
}

// The feedback record the frame's step pass read.
std::vector<FeedbackUniforms> steps(const PassLog& log) {
  // One record for each feedbackStep pass in the log, in the order encoded, so the size of the
  // result also tells how many steps ran with a record.
  std::vector<FeedbackUniforms> out;
  for (const EncodedPass& pass : log.passes) {
    if (pass.name != "feedbackStep") continue;
    for (const auto& [index, bytes] : pass.bytes) {
      // Data bound at another index, or too short to hold the whole record, is passed over; the
      // copy below would otherwise read past its end.
      if (index != 0 || bytes.size() < sizeof(FeedbackUniforms)) continue;
      FeedbackUniforms u;
      // The log keeps raw bytes, so they are copied into a real record instead of being read
      // through a cast pointer.
      std::memcpy(&u, bytes.data(), sizeof u);
      out.push_back(u);
    }
  }
  return out;
}

class FeedbackEncode : public testing::EngineTest {
 protected:
  void SetUp() override {
    // Comes first because the texture() calls below rely on what the base fixture sets up.
    EngineTest::SetUp();
    source = texture(kWidth, kHeight, picture(kWidth, kHeight));
    destination = texture(kWidth, kHeight);
  }

  RenderRequest request(const CRTParameters& look, std::int64_t frame,
                        std::shared_ptr<FeedbackState> state = nullptr) {
    RenderRequest r;
    r.source.handle = source;
    r.destination.handle = destination;
    r.look = look;
    r.sourceEncoding = 258;
    r.frameIndex = frame;
    // With the default null state the request carries no loop memory, as the tests on history and
    // persistence want.
    r.feedbackState = std::move(state);
    return r;
  }

  // Renders and returns the picture.
  std::vector<float> frame(const RenderRequest& r, PassLog* log = nullptr) {
    const Status status = render(r, log);
    // A failed render is reported but does not stop the test, so the picture returned then is
    // whatever the destination held.
    EXPECT_FALSE(status.failed) << status.message;
    return read(destination);
  }

  TextureHandle source, destination;
};

// Frame 2 is rendered twice on one state. The second time must start from what frame 1 left, not
// from what frame 2 itself has just added, or the loop would advance once more and the pictures
// would differ.
TEST_F(FeedbackEncode, RenderingAFrameAgainGivesTheSamePicture) {
  auto state = std::make_shared<FeedbackState>();
  for (std::int64_t f = 0; f < 3; ++f) frame(request(cameraLoop(), f, state));
  const auto once = read(destination);
  const auto again = frame(request(cameraLoop(), 2, state));
  EXPECT_EQ(once, again);
  // The loop did build up: the picture is not the plain one.
  auto fresh = std::make_shared<FeedbackState>();
  // The same look and frame index on an empty state: the difference can come only from what frames
  // 0 and 1 left in the loop.
  EXPECT_NE(frame(request(cameraLoop(), 2, fresh)), once);
}

// Each case renders frames 0 and 1 on a new state, then one more request that differs in a single
// respect or in its frame index. `kept` says whether the loop carries on: repeating frame 1 counts
// as following, and a step back restarts the loop even with gaps allowed.
TEST_F(FeedbackEncode, TheContinuousLoopStartsAgainWhenItsFramesDoNotFollow) {
  struct Case {
    const char* name;
    std::int64_t next;           // frame after 0 and 1
    bool allowGaps;
    double rate;
    std::int32_t path;           // of the next frame
    bool otherQueue;
    bool kept;
  } cases[] = {
      {"the next frame", 2, false, 30.0, 0, false, true},
      {"the same frame again", 1, false, 30.0, 0, false, true},
      {"a jump without gaps allowed", 3, false, 30.0, 0, false, false},
      {"a jump with gaps allowed", 3, true, 30.0, 0, false, true},
      {"a step back", 0, true, 30.0, 0, false, false},
      {"another rate", 2, false, 25.0, 0, false, false},
      {"the signal path", 2, false, 30.0, 1, false, false},
      {"another queue", 2, false, 30.0, 0, true, false},
  };
  for (const Case& c : cases) {
    auto state = std::make_shared<FeedbackState>();
    for (std::int64_t f = 0; f < 2; ++f) frame(request(cameraLoop(), f, state));
    RenderRequest next = request(cameraLoop(), c.next, state);
    next.allowFrameGaps = c.allowGaps;
    next.frameRate = c.rate;
    next.look.feedbackPath = c.path;
    PassLog log;
    if (c.otherQueue) {
      // Encoded by hand, since the fixture's frame() offers no choice of queue. Only the queue
      // differs here; the index and the rate follow on properly.
      auto other = device->newCommandQueue("another queue");
      CommandBuffer cb = other->commandBuffer();
      ASSERT_FALSE(engine->encode(cb, next, &log).failed) << c.name;
      cb.commit();
      // Waits so that the work on the other queue is finished before the state and the queue go
      // out of scope.
      cb.waitUntilCompleted();
    } else {
      frame(next, &log);
    }
    // The held previous picture is what the loop continues from, so a null pointer here means that
    // it started again.
    EXPECT_EQ(state->impl().previousHeld != nullptr, c.kept) << c.name;
    // The signal path is judged by the held picture alone; the record read below is that of the
    // direct path's step.
    if (c.path != 0) continue;
    const auto records = steps(log);
    ASSERT_EQ(records.size(), 1u) << c.name;
    // Starting again, the loop has nothing to add this frame.
    EXPECT_EQ(records[0].amount, c.kept ? 0.8f : 0.0f) << c.name;
  }
}

// Going from 2 to 5 without setting allowFrameGaps must drop the memory completely. Both renders
// use index 5, so that anything else depending on the frame number is equal and the pictures can
// be compared exactly.
TEST_F(FeedbackEncode, AJumpGivesTheFrameAFreshLoopWouldGive) {
  auto state = std::make_shared<FeedbackState>();
  for (std::int64_t f = 0; f < 3; ++f) frame(request(cameraLoop(), f, state));
  const auto jumped = frame(request(cameraLoop(), 5, state));
  const auto fresh = frame(request(cameraLoop(), 5, std::make_shared<FeedbackState>()));
  EXPECT_EQ(jumped, fresh);
}

// In this mode the loop is rebuilt from the request's history, without a state. Depth 4 means the
// current picture and three past ones: three steps, and when keyed also four seeds and one final
// composite. Seven past frames are supplied, more than any case uses, so the counts follow from
// the depth and not from the length of the history.
TEST_F(FeedbackEncode, HistoryFeedbackStepsThroughThePastFrames) {
  std::vector<TextureHandle> past;
  for (int k = 0; k < 7; ++k) past.push_back(texture(kWidth, kHeight, picture(kWidth, kHeight, 0.3f * k)));
  struct Case {
    const char* name;
    float depth;
    std::int32_t keyMode;
    std::size_t steps;
    std::size_t seeds;
    std::size_t composites;
  } cases[] = {
      {"depth 1: no step", 1, 0, 0, 0, 0},
      {"depth 1 keyed: the composite still runs", 1, 1, 0, 1, 1},
      {"depth 4", 4, 0, 3, 0, 0},
      {"depth 4 keyed", 4, 1, 3, 4, 1},
  };
  for (const Case& c : cases) {
    CRTParameters look = cameraLoop();
    look.feedbackMode = 0;
    look.feedbackDepth = c.depth;
    look.feedbackKeyMode = c.keyMode;
    look.feedbackBlendMode = 5;  // Over: a key makes the loop keyed
    RenderRequest r = request(look, 10);
    for (TextureHandle t : past) {
      GpuImage image;
      image.handle = t;
      r.history.push_back(image);
    }
    PassLog log;
    frame(r, &log);
    EXPECT_EQ(log.count("feedbackStep"), c.steps) << c.name;
    EXPECT_EQ(log.count("feedbackSeed"), c.seeds) << c.name;
    EXPECT_EQ(log.count("feedbackComposite"), c.composites) << c.name;
    // Each step's past frame went through the chain first.
    EXPECT_EQ(log.count("signalResample"), 1 + static_cast<std::size_t>(c.depth) - 1) << c.name;
  }
}

// Each picture that enters the chain costs one signalResample pass, so that count shows how many
// past frames were processed: 1 for the frame alone, 1 + 6 with persistence, 1 + 1 for the
// interlaced tube. All seven are offered each time, and unneeded ones must cost nothing.
TEST_F(FeedbackEncode, PastFramesGoThroughTheChainForWhatNeedsThem) {
  std::vector<GpuImage> past(7);
  for (int k = 0; k < 7; ++k) past[k].handle = texture(kWidth, kHeight, picture(kWidth, kHeight, 0.5f * k));
  struct Case {
    const char* name;
    float persistence;
    std::int32_t scanMode;
    std::size_t chains;
    bool persist;
  } cases[] = {
      {"nothing needs them", 0.0f, 0, 1, false},
      {"persistence 0.5 needs six", 0.5f, 0, 7, true},
      {"an interlaced tube needs one", 0.0f, 1, 2, false},
  };
  for (const Case& c : cases) {
    CRTParameters look = testing::coarsePlainLook();
    look.persistence = c.persistence;
    look.scanMode = c.scanMode;
    RenderRequest r = request(look, 10);
    r.history = past;
    PassLog log;
    frame(r, &log);
    EXPECT_EQ(log.count("signalResample"), c.chains) << c.name;
    ASSERT_EQ(log.count("persistAccumulate"), c.persist ? 1u : 0u) << c.name;
    if (!c.persist) continue;
    // The newest processed frames at 0 … 6, the oldest repeated by none:
    // the seventh index takes the frame's own picture again.
    for (const EncodedPass& pass : log.passes) {
      if (pass.name != "persistAccumulate") continue;
      // Slots 0 … 7 are the accumulation's inputs and slot 8 its output; bindings beyond these are
      // ignored.
      std::vector<TextureHandle> frames(9);
      for (const auto& [index, t] : pass.textures) {
        if (index < frames.size()) frames[index] = t;
      }
      EXPECT_EQ(frames[7], frames[0]) << c.name;
      // Slots 1 … 6 must hold processed past frames. Without this check, a pass that bound the
      // current picture everywhere would satisfy the line above.
      for (int i = 1; i < 7; ++i) EXPECT_NE(frames[i], frames[0]) << c.name << " " << i;
    }
  }
}

TEST_F(FeedbackEncode, LoopTripsReadTheirOwnPastFrames) {
  CRTParameters look = testing::coarsePlainLook();
  look.loopAmount = 0.5f;
  look.loopTrips = 3;
  const TextureHandle older = texture(kWidth, kHeight, picture(kWidth, kHeight, 1.0f));
  RenderRequest r = request(look, 10);
  GpuImage image;
  image.handle = older;
  r.history.push_back(image);
  PassLog log;
  frame(r, &log);
  // The texture each signalResample pass reads at index 0, in encoding order. Three trips with one
  // past frame give source for two back, which falls outside the history, then older for one back,
  // then source for the current frame.
  std::vector<TextureHandle> inputs;
  for (const EncodedPass& pass : log.passes) {
    if (pass.name != "signalResample") continue;
    for (const auto& [index, t] : pass.textures) {
      if (index == 0) inputs.push_back(t);
    }
  }
  // Oldest trip first: the second trip back has no past frame of its own.
  EXPECT_EQ(inputs, (std::vector<TextureHandle>{source, older, source}));
}

#ifdef ORVELUNE_QA_HOOKS
// `granted` is how many loop pictures may be allocated before the next one fails. With 0 the
// loop's memory itself fails; with 1 the memory is had and the keyed display picture fails, so the
// message has to tell the two apart.
TEST_F(FeedbackEncode, AFrameWhoseLoopPicturesCannotBeHadSaysWhich) {
  struct Case {
    const char* name;
    std::int32_t path;
    bool keyed;
    int granted;
    const char* message;
  } cases[] = {
      {"continuous", 0, false, 0, "could not allocate continuous feedback memory"},
      {"continuous, keyed display", 0, true, 1, "could not allocate keyed feedback display"},
      {"signal", 1, false, 0, "could not allocate signal feedback memory"},
      {"signal, keyed display", 1, true, 1, "could not allocate keyed feedback display"},
  };
  for (const Case& c : cases) {
    CRTParameters look = cameraLoop();
    look.feedbackPath = c.path;
    if (c.keyed) {
      // Both settings are needed: the key mode picks a key and blend mode 5 makes the loop keyed.
      look.feedbackKeyMode = 1;
      look.feedbackBlendMode = 5;
    }
    engine->limitFeedbackImages(c.granted);
    CommandBuffer cb = queue->commandBuffer();
    const Status status =
        engine->encode(cb, request(look, 0, std::make_shared<FeedbackState>()));
    // Lifted before the checks, so that the limit does not carry over into later work on this
    // engine.
    engine->limitFeedbackImages(-1);
    EXPECT_EQ(status.message, c.message) << c.name;
    // The frame's encoder was ended: the command buffer still runs.
    cb.commit();
    cb.waitUntilCompleted();
    EXPECT_EQ(cb.status(), CommandBufferStatus::Completed) << c.name << ": " << cb.error();
  }
}
#endif

}  // namespace
}  // namespace orvelune::gpu
