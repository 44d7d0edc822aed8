// The run of an export seen from inside, through the test hooks: the
// treatments of each frame (warm-up, loop seam, evaluator, held inputs), the
// disk estimate, control (pause, cancel), a writer's failure and
// notifications (progress, previews).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "export_fixture.h"
#include "heavy_look.h"
#include "media_files.h"
#include "orvelune/exec/queue.h"
#include "orvelune/gpu/render_request.h"
#include "orvelune/media/decode_settings.h"
#include "orvelune/parameter_schema.h"

#ifdef ORVELUNE_QA_HOOKS
namespace orvelune::media::test {
namespace {

using Hooks = OVLExportSession::TestHooks;

void pumpFor(std::chrono::milliseconds duration) { pumpUntil([] { return false; }, duration); }

TEST_F(ExportTest, TooLittleDiskSpaceNamesBothSizesAndLeavesNothing) {
  auto session = OVLExportSession::create(configuration(testClip(1), folder / "big.mov"));
  Hooks hooks;
  hooks.availableBytes = 1000;
  session->setTestHooks(hooks);
  runToEnd(session);
  // ProRes 422 HQ at 64 × 48, 25 fps, with sound: (268,800 + 256,000) bit/s for 1 s.
  expectExportError(outcome, 10,
                    "Not enough disk space: this render needs about 66 KB and only 1 KB is free where it's saved.");
  EXPECT_TRUE(namesIn(folder).empty());
}

TEST_F(ExportTest, PausingHoldsTheRenderAndCancellingEndsIt) {
  const Error cancelled{kExportErrorDomain, 3072, "Render cancelled."};
  enum class Then { Resume, Cancel, CancelAtOnce };
  struct Case {
    const char* name;
    Then then;
    std::optional<Error> error;
  } cases[] = {
      {"cancelled while paused", Then::Cancel, cancelled},
      // The cancel reaches the pump before it comes back for the paused frame.
      {"cancelled as it pauses", Then::CancelAtOnce, cancelled},
      {"paused and resumed", Then::Resume, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    outcome = {};
    auto session = OVLExportSession::create(configuration(testClip(1), folder / "paused.mov"));
    std::atomic<int> renders{0};
    Hooks hooks;
    hooks.onRender = [&](const gpu::RenderRequest&, double) {
      if (++renders != 3) return;
      session->setPaused(true);
      if (c.then == Then::CancelAtOnce) session->cancel();
    };
    session->setTestHooks(hooks);
    session->start();
    ASSERT_TRUE(pumpUntil([&] { return renders >= 3; }, std::chrono::minutes(1)));
    if (c.then != Then::CancelAtOnce) {
      pumpFor(std::chrono::milliseconds(300));
      EXPECT_EQ(renders, 3);  // no frame while paused
      EXPECT_FALSE(outcome.finished);
    }
    if (c.then == Then::Resume) session->setPaused(false);
    if (c.then == Then::Cancel) session->cancel();
    ASSERT_TRUE(pumpUntil([&] { return outcome.finished; }, std::chrono::minutes(1)));
    settle(session);
    ASSERT_EQ(outcome.error.has_value(), c.error.has_value());
    if (c.error) {
      EXPECT_EQ(outcome.error->domain, c.error->domain);
      EXPECT_EQ(outcome.error->code, c.error->code);
      EXPECT_EQ(outcome.error->message, c.error->message);
      // Nothing under the final name, and no working folder.
      EXPECT_TRUE(namesIn(folder).empty());
    } else {
      EXPECT_EQ(renders, 25);
      EXPECT_EQ(namesIn(folder), std::vector<std::string>{"paused.mov"});
      std::filesystem::remove(folder / "paused.mov");
    }
  }
}

TEST_F(ExportTest, ACancelBetweenFramesEndsAsCancelledByTheUser) {
  // The first frame renders before the encoder opens; later ones beside it,
  // and with a look on, on two devices in turn.
  struct Case {
    bool lookOn;
    int at;
  } cases[] = {{false, 1}, {false, 5}, {true, 1}, {true, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "look on " << c.lookOn << ", cancelled at render " << c.at);
    outcome = {};
    auto config = configuration(testClip(1), folder / "cancelled.mp4", OVLExportCodec::H264);
    config.look.enabled = c.lookOn;
    auto session = OVLExportSession::create(config);
    std::atomic<int> renders{0};
    Hooks hooks;
    hooks.onRender = [&](const gpu::RenderRequest&, double) {
      if (++renders == c.at) session->cancel();
    };
    session->setTestHooks(hooks);
    runToEnd(session);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain, kUserCancelledErrorDomain);
    EXPECT_EQ(outcome.error->code, kUserCancelledErrorCode);
    EXPECT_EQ(renders, c.at);
    EXPECT_TRUE(namesIn(folder).empty());
  }
}

// The writer works on a thread of its own, frames behind the renderer: a
// frame it refuses still ends the run with the writer's reason.
TEST_F(ExportTest, AFrameTheWriterRefusesEndsTheExportWithItsReasonAndLeavesNothing) {
  auto session = OVLExportSession::create(configuration(testClip(1), folder / "full.mov"));
  std::atomic<int> renders{0};
  Hooks hooks;
  hooks.failAppendsAfter = 3;
  hooks.onRender = [&](const gpu::RenderRequest&, double) { ++renders; };
  session->setTestHooks(hooks);
  runToEnd(session);
  ASSERT_TRUE(outcome.finished);
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->domain, kMediaErrorDomain);
  EXPECT_EQ(outcome.error->message, "Couldn't write the movie: couldn't write a frame: No space left on device");
  EXPECT_LT(renders, 25);  // the renderer stopped too
  EXPECT_TRUE(namesIn(folder).empty());
}

TEST_F(ExportTest, FeedbackWarmupRendersTheFirstPictureBeforeFrameZero) {
  const auto source = testClip(0.4, "64x48", "25", "");
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double asked, stored;
    int warmupFrames;
  } cases[] = {{1, 1, 25}, {6, 2, 50}, {kNaN, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    outcome = {};
    auto config = configuration(source, folder / "warm.mov");
    config.look.enabled = true;
    config.look.feedback = 0.5f;
    config.look.feedbackMode = 1;  // continuous
    auto session = OVLExportSession::create(config);
    session->setFeedbackWarmupSeconds(c.asked);
    std::vector<std::int64_t> indices;
    std::vector<double> times;
    Hooks hooks;
    hooks.onRender = [&](const gpu::RenderRequest& request, double seconds) {
      indices.push_back(request.frameIndex);
      times.push_back(seconds);
    };
    session->setTestHooks(hooks);
    runToEnd(session);
    ASSERT_FALSE(outcome.error) << outcome.error->message;
    EXPECT_EQ(session->feedbackWarmupSeconds(), c.stored);
    ASSERT_EQ(indices.size(), std::size_t(c.warmupFrames + 10));
    // Warm-up indices run straight into frame 0, all with the first picture.
    for (int i = 0; i < c.warmupFrames + 10; ++i) EXPECT_EQ(indices[std::size_t(i)], i - c.warmupFrames);
    for (int i = 0; i <= c.warmupFrames; ++i) EXPECT_EQ(times[std::size_t(i)], 0);
    std::filesystem::remove(folder / "warm.mov");
  }
}

TEST_F(ExportTest, TheLoopSeamBlendsTheEndIntoTheFirstFrame) {
  // A ramp from black: frame n has luma 16 + 9n.
  const auto source = sharedFile("ramp.mp4",
                                 "-f lavfi -i \"nullsrc=s=64x48:r=25:d=1,geq=lum='16+9*N':cb=128:cr=128\" -c:v libx264 "
                                 "-qp 0 -pix_fmt yuv420p -colorspace bt709 -color_primaries bt709 -color_trc bt709");
  auto session = OVLExportSession::create(configuration(source, folder / "loop.mov"));
  session->setLoopBlendSeconds(5);  // kept within 2; the track allows 0.48
  std::vector<std::pair<double, double>> weights;
  Hooks hooks;
  hooks.onAppend = [&](double seconds, double weight) { weights.emplace_back(seconds, weight); };
  session->setTestHooks(hooks);
  runToEnd(session);
  ASSERT_FALSE(outcome.error) << outcome.error->message;
  EXPECT_EQ(session->loopBlendSeconds(), 2);
  ASSERT_EQ(weights.size(), 25u);
  for (const auto& [seconds, weight] : weights) {
    if (seconds <= 0.48 + 1e-9) {
      EXPECT_EQ(weight, 0) << seconds;
    }
    if (std::abs(seconds - 0.72) < 1e-9) {
      EXPECT_NEAR(weight, 0.5, 1e-9);
    }
  }
  EXPECT_NEAR(weights.back().first, 0.96, 1e-9);
  EXPECT_EQ(weights.back().second, 1);
  for (std::size_t i = 1; i < weights.size(); ++i) EXPECT_GE(weights[i].second, weights[i - 1].second);

  // The last frame has become the first; before the window nothing changed.
  const auto loop = folder / "loop.mov";
  EXPECT_GT(meanDifference(frameRgb(source, 24), frameRgb(source, 0)), 200.0);
  EXPECT_LT(meanDifference(frameRgb(loop, 24), frameRgb(loop, 0)), 1.0);
  EXPECT_LT(meanDifference(frameRgb(loop, 5), frameRgb(source, 5)), 4.0);
}

TEST_F(ExportTest, TheEvaluatorGivesEachFrameItsLookAndTheSessionKeepsTheRest) {
  auto config = configuration(testClip(0.4, "64x48", "25", ""), folder / "evaluated.mov");
  config.look.intensity = 1.0f;
  config.look.carriesGlobalModulation = true;
  config.look.globalModulation[2][3] = 0.25f;
  CRTParameters evaluated = config.look;
  evaluated.intensity = 0.5f;
  std::vector<double> asked;
  config.parametersAtTime = [&](double seconds) -> std::optional<std::vector<double>> {
    asked.push_back(seconds);
    // Every other frame has no look of its own.
    if (asked.size() % 2 == 0) return std::nullopt;
    return OVLValuesFromParameters(evaluated);
  };
  auto session = OVLExportSession::create(config);
  std::vector<CRTParameters> looks;
  Hooks hooks;
  hooks.onRender = [&](const gpu::RenderRequest& request, double) { looks.push_back(request.look); };
  session->setTestHooks(hooks);
  runToEnd(session);
  ASSERT_FALSE(outcome.error) << outcome.error->message;
  ASSERT_EQ(asked.size(), 10u);
  ASSERT_EQ(looks.size(), 10u);
  for (std::size_t i = 0; i < asked.size(); ++i) {
    EXPECT_DOUBLE_EQ(asked[i], double(i) / 25);
    EXPECT_EQ(looks[i].intensity, i % 2 == 0 ? 0.5f : 1.0f) << i;
    EXPECT_TRUE(looks[i].carriesGlobalModulation);
    EXPECT_EQ(looks[i].globalModulation[2][3], 0.25f);
  }
}

// Frames that stand alone take turns on devices of their own; the movie is
// the one that every frame on the engine's device gives, also where frames
// carrying feedback come between them and must find it as they would.
TEST_F(ExportTest, FramesTakingTurnsOnLanesGiveTheMovieOfOneDevice) {
  const auto source = testClip(0.48, "96x64", "25", "");
  struct Case {
    const char* name;
    bool feedbackInTheMiddle;  // frames 4 to 7, 9 and 10 carry continuous feedback
  } cases[] = {{"every frame standing alone", false}, {"feedback in the middle", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string movies[2];
    int besideTheEngine[2] = {0, 0};
    for (const bool oneLane : {false, true}) {
      outcome = {};
      auto config = configuration(source, folder / "lanes.mov");
      config.look = CRTParameters{};
      config.look.enabled = true;
      if (c.feedbackInTheMiddle) {
        CRTParameters fed = config.look;
        fed.feedback = 0.6f;
        fed.feedbackMode = 1;  // continuous
        config.parametersAtTime = [fed](double seconds) -> std::optional<std::vector<double>> {
          const long frame = std::lround(seconds * 25);
          if (frame < 4 || frame == 8 || frame > 10) return std::nullopt;
          return OVLValuesFromParameters(fed);
        };
      }
      auto session = OVLExportSession::create(config);
      Hooks hooks;
      hooks.oneLane = oneLane;
      // A frame on a lane of its own renders without the session's feedback.
      hooks.onRender = [&](const gpu::RenderRequest& request, double) {
        if (!request.feedbackState) ++besideTheEngine[oneLane];
      };
      session->setTestHooks(hooks);
      runToEnd(session);
      ASSERT_FALSE(outcome.error) << outcome.error->message;
      movies[oneLane] = videoFrameDigests(folder / "lanes.mov");
      std::filesystem::remove(folder / "lanes.mov");
    }
    EXPECT_GE(besideTheEngine[0], 3);
    EXPECT_EQ(besideTheEngine[1], 0);
    EXPECT_EQ(std::count(movies[1].begin(), movies[1].end(), '\n'), 12);
    EXPECT_EQ(movies[0], movies[1]);
  }
}

// The frames' budget is what the whole process leaves: a process that holds
// little renders the look whole with its past frames; one that holds nearly
// all it may draws the look smaller, without its past frames, and says so.
TEST_F(ExportTest, TheFramesBudgetIsWhatTheProcessLeaves) {
  const auto source = testClip(0.2, "64x48", "25", "");
  struct Case {
    const char* name;
    std::uint64_t resident;
    CRTParameters look;
    bool drawnSmaller;  // and without its past frames
  };
  CRTParameters light;
  light.enabled = true;
  light.frameHold = 2;
  const Case cases[] = {
      {"holding little", std::uint64_t{100} << 20, light, false},
      {"holding nearly all", std::uint64_t{1950} << 20, heavyLook(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    outcome = {};
    auto config = configuration(source, folder / "budget.mov");
    config.look = c.look;
    auto session = OVLExportSession::create(config);
    std::size_t most = 0;
    std::uint64_t budget = 0;
    Hooks hooks;
    hooks.residentBytes = c.resident;
    hooks.onRender = [&](const gpu::RenderRequest& request, double) {
      most = std::max(most, request.history.size());
      budget = request.workingBudget;
      EXPECT_EQ(request.budgetCounts, gpu::RenderRequest::BudgetCounts::EveryTexture);
    };
    session->setTestHooks(hooks);
    runToEnd(session);
    ASSERT_FALSE(outcome.error) << outcome.error->message;
    const bool said = std::find(outcome.warnings.begin(), outcome.warnings.end(),
                                std::string(kExportDrawnSmaller)) != outcome.warnings.end();
    EXPECT_EQ(said, c.drawnSmaller);
    EXPECT_EQ(most == 0, c.drawnSmaller) << most;
    EXPECT_GT(budget, 0u);
    std::filesystem::remove(folder / "budget.mov");
  }
}

TEST_F(ExportTest, PulldownHoldsSourceFramesAndPassesThePreviousOne) {
  auto config = configuration(testClip(0.3, "64x48", "30000/1001", ""), folder / "pulldown.mov");
  config.look.enabled = true;
  config.look.pulldown = 1;  // 3:2
  config.look.scanMode = 1;  // interlaced
  auto session = OVLExportSession::create(config);
  std::vector<std::size_t> histories;
  Hooks hooks;
  hooks.onRender = [&](const gpu::RenderRequest& request, double) { histories.push_back(request.history.size()); };
  session->setTestHooks(hooks);
  runToEnd(session);
  ASSERT_FALSE(outcome.error) << outcome.error->message;
  ASSERT_GE(histories.size(), 8u);
  // From the second held frame on, the previous source frame is there.
  for (std::size_t i = 3; i < histories.size(); ++i) EXPECT_GE(histories[i], 1u) << i;
}

TEST_F(ExportTest, ProgressReachesOneAndPreviewsAreAtMost960PixelsWide) {
  struct Case {
    const char* size;
    std::pair<int, int> preview;
  } cases[] = {{"1280x720", {960, 540}}, {"64x48", {64, 48}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    outcome = {};
    auto session = OVLExportSession::create(configuration(testClip(1, c.size, "25", ""), folder / "p.mov"));
    // Slow enough that notifications, at most ten a second, come.
    Hooks hooks;
    hooks.onRender = [](const gpu::RenderRequest&, double) { std::this_thread::sleep_for(std::chrono::milliseconds(12)); };
    session->setTestHooks(hooks);
    runToEnd(session);
    ASSERT_FALSE(outcome.error) << outcome.error->message;
    EXPECT_EQ(session->progress(), 1);
    ASSERT_FALSE(outcome.previewSizes.empty());
    for (const auto& size : outcome.previewSizes) EXPECT_EQ(size, c.preview);
    ASSERT_FALSE(outcome.progress.empty());
    for (std::size_t i = 1; i < outcome.progress.size(); ++i) EXPECT_GE(outcome.progress[i], outcome.progress[i - 1]);
    EXPECT_LE(outcome.progress.back(), 1);
    std::filesystem::remove(folder / "p.mov");
  }
}

}  // namespace
}  // namespace orvelune::media::test
#endif
