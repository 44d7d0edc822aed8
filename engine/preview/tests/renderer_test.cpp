// The preview renderer on the GPU: its object rules, the frame loop through
// a test surface, the banks' redraw rules and the zoom.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "clips.h"
#include "heavy_look.h"
#include "orvelune/engine/engine.h"
#include "orvelune/gpu/feedback_state.h"
#include "orvelune/gpu/texture_pool.h"
#include "orvelune/input_timing.h"
#include "orvelune/look.h"
#include "orvelune/output/live_output.h"
#include "orvelune/parameters.h"
#include "orvelune/plan/look_predicates.h"
#include "orvelune/presets.h"
#include "orvelune/testing/log_capture.h"
#include "renderer_fixture.h"
#include "shared_engine.h"

namespace orvelune::preview {
namespace {

using namespace std::chrono_literals;
using testing::neutralLook;
using testing::pumpFor;
using testing::pumpUntil;
using testing::RendererTest;
using testing::valuesOf;

int near(int a, int b, int tolerance) { return std::abs(a - b) <= tolerance; }

TEST_F(RendererTest, StartsEmptyWithItsDefaults) {
  EXPECT_EQ(renderer->imageSize(), (PixelSize{}));
  EXPECT_EQ(renderer->clockSeconds(), 0.0);
  EXPECT_EQ(renderer->clockRate(), 30.0);
  EXPECT_EQ(renderer->zoom(), 1.0);
  EXPECT_EQ(renderer->zoomCenter(), (Point{0.5, 0.5}));
  EXPECT_EQ(renderer->wipePosition(), -1.0);
  EXPECT_FALSE(renderer->showsOriginal());
  EXPECT_TRUE(renderer->audioFileInRender());
  EXPECT_FALSE(renderer->freezesClock());
  EXPECT_TRUE(renderer->fittedRectInView().empty());
  ASSERT_TRUE(renderer->liveOutput());
}

TEST_F(RendererTest, ShutdownIsFinal) {
  renderer->onZoomChanged = [](double) {};
  renderer->onFrameTimed = [](const FrameTimes&) {};
  renderer->invalidatePreviewHost();
  renderer->invalidatePreviewHost();  // harmless
  EXPECT_FALSE(renderer->onZoomChanged);
  EXPECT_FALSE(renderer->onFrameTimed);

  auto lateSurface = std::make_shared<TestSurface>();
  auto late = OVLPreviewView::create(lateSurface);
  renderer->attachToView(late);
  EXPECT_FALSE(late->delegate());
  EXPECT_FALSE(late->device());
  renderer->setBackgroundRendering(true);
  EXPECT_FALSE(renderer->backgroundRendering());
}

TEST_F(RendererTest, ShutdownOffTheMainThreadStopsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(std::thread([&] { renderer->invalidatePreviewHost(); }).join(),
               "Preview shutdown requires the UI thread");
}

TEST_F(RendererTest, ATransactionalPresentChosenBeforeAttachingAppliesAtAttach) {
  renderer->setPresentsWithTransaction(true);
  attach({40, 30});
  EXPECT_TRUE(view->presentsWithTransaction());
  EXPECT_EQ(view->clearColor(), (std::array<double, 4>{0.043, 0.034, 0.027, 1.0}));
  EXPECT_EQ(view->maximumDrawableCount(), 3u);
  renderer->setPresentsWithTransaction(false);
  EXPECT_FALSE(view->presentsWithTransaction());
}

// Left of the wipe the processed picture, then the 1.5-pixel line, then the
// compare picture or, without a compare look, the unprocessed source.
TEST_F(RendererTest, AWipeShowsProcessedLineAndComparePictures) {
  const std::array<std::uint8_t, 3> grey{64, 64, 64};
  CRTParameters brighter = neutralLook();
  brighter.exposure = 2;
  CRTParameters darker = neutralLook();
  darker.exposure = -2;
  ASSERT_FALSE(gpu::isTimeVarying(brighter));

  struct Case {
    const char* name;
    std::optional<CRTParameters> compare;
  };
  const Case cases[] = {{"without a compare look", std::nullopt}, {"with a compare look", darker}};
  std::size_t pictures = 0;
  attach({200, 100});
  renderer->setSourceFrame(still(200, 100, grey));
  renderer->setParameterValues(valuesOf(brighter));
  renderer->setWipePosition(0.5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.compare) renderer->setCompareParameterValues(valuesOf(*c.compare));
    ASSERT_TRUE(waitForPictures(++pictures));
    pumpFor(30ms);
    pictures = surface->frameCount();
    const TestSurface::Frame& frame = surface->lastFrame();
    ASSERT_EQ(frame.width, 200u);
    // Pixel centres: column 99 lies at 0.4975, 100 at 0.5025 (inside the
    // line up to 0.5075), 102 at 0.5125.
    const auto processed = frame.rgba(99, 50);
    const auto line = frame.rgba(100, 50);
    const auto right = frame.rgba(102, 50);
    EXPECT_GT(processed[1], 64 + 60);
    EXPECT_TRUE(near(line[0], 235, 1) && near(line[1], 237, 1) && near(line[2], 242, 1))
        << int(line[0]) << " " << int(line[1]) << " " << int(line[2]);
    if (c.compare) {
      EXPECT_LT(right[1], 64 - 20);
    } else {
      EXPECT_TRUE(near(right[1], 64, 3)) << int(right[1]);
    }
    EXPECT_EQ(right[3], 255);
  }
}

// The processed picture alone goes straight into the drawable's pixels; a
// wipe past the right edge shows the same picture drawn instead.
TEST_F(RendererTest, APictureWrittenStraightIntoThePixelsMatchesTheDrawnOne) {
  constexpr std::uint32_t kWidth = 160, kHeight = 60;
  std::vector<std::uint8_t> ramp(std::size_t{kWidth} * kHeight * 4);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      std::uint8_t* p = &ramp[(std::size_t{y} * kWidth + x) * 4];
      p[0] = std::uint8_t(x * 255 / (kWidth - 1));
      p[1] = std::uint8_t(y * 255 / (kHeight - 1));
      p[2] = std::uint8_t((x * 7 + y * 13) % 256);
      p[3] = 255;
    }
  }
  // Fitted 120 x 44 into 120 x 80: the surround above and below.
  attach({120, 80});
  renderer->setSourceFrame(frameOf(ramp.data(), kWidth, kHeight, std::uint64_t{kWidth} * 4));
  ASSERT_TRUE(waitForPictures(1));
  pumpFor(30ms);
  const std::vector<std::uint8_t> direct = surface->lastFrame().bgra;
  const std::size_t pictures = surface->frameCount();

  renderer->setWipePosition(1.0);
  ASSERT_TRUE(waitForPictures(pictures + 1));
  pumpFor(30ms);
  const TestSurface::Frame& drawn = surface->lastFrame();
  ASSERT_EQ(drawn.width, 120u);
  ASSERT_EQ(drawn.bgra.size(), direct.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < direct.size(); ++i) differing += direct[i] != drawn.bgra[i] ? 1 : 0;
  EXPECT_EQ(differing, 0u);
  EXPECT_EQ(drawn.rgba(60, 2), (std::array<std::uint8_t, 4>{11, 9, 7, 255}));
  EXPECT_NE(drawn.rgba(60, 40), drawn.rgba(60, 2));
}

TEST_F(RendererTest, TheSamePreviewValuesTwiceRenderOnce) {
  attach({64, 48});
  renderer->setSourceFrame(still(64, 48, {100, 150, 200}));
  ASSERT_TRUE(waitForPictures(1));
  EXPECT_EQ(encodes, 1);

  const std::vector<double> values = valuesOf(neutralLook());
  renderer->setParameterValues(values);
  ASSERT_TRUE(waitForPictures(2));
  EXPECT_EQ(encodes, 2);
  const std::uint64_t revision = renderer->previewSnapshot().revision;
  renderer->setParameterValues(values);
  pumpFor(50ms);
  EXPECT_EQ(renderer->previewSnapshot().revision, revision);
  EXPECT_EQ(surface->frameCount(), 2u);

  // A redraw of an unchanged frame only presents it again.
  view->setNeedsDisplay();
  ASSERT_TRUE(waitForPictures(3));
  EXPECT_EQ(encodes, 2);
}

TEST_F(RendererTest, BankSettersRedrawOnlyForAChange) {
  attach({64, 48});
  renderer->setSourceFrame(still(64, 48, {100, 150, 200}));
  renderer->setParameterValues(valuesOf(neutralLook()));
  ASSERT_TRUE(waitForPictures(1));
  pumpFor(30ms);
  std::size_t before = surface->frameCount();

  // The same global modulation again and the wipe it has: nothing to do.
  renderer->setGlobalModulationValues(valuesOf(CRTParameters{}));
  ASSERT_TRUE(waitForPictures(before + 1));
  pumpFor(30ms);
  const std::uint64_t unchanged = renderer->previewSnapshot().revision;
  before = surface->frameCount();
  const int encoded = encodes;
  renderer->setGlobalModulationValues(valuesOf(CRTParameters{}));
  renderer->setWipePosition(-1);
  pumpFor(50ms);
  EXPECT_EQ(surface->frameCount(), before);
  EXPECT_EQ(renderer->previewSnapshot().revision, unchanged);

  // Clearing a compare look that was never set still redraws, without
  // rendering anything anew.
  renderer->setCompareParameterValues(std::nullopt);
  ASSERT_TRUE(waitForPictures(before + 1));
  EXPECT_EQ(encodes, encoded);

  // A global modulator that runs changes the bank and renders.
  CRTParameters modulated;
  modulated.mod1Target = 1;
  modulated.mod1Depth = 0.5f;
  const std::uint64_t revision = renderer->previewSnapshot().revision;
  renderer->setGlobalModulationValues(valuesOf(modulated));
  EXPECT_GT(renderer->previewSnapshot().revision, revision);
  EXPECT_TRUE(renderer->previewSnapshot().look.carriesGlobalModulation);
}

TEST_F(RendererTest, AStillKeepsItsSourceFrameEvenWhenTheLookHoldsInput) {
  renderer->setSourceFrame(still(8, 8, {1, 2, 3}));
  CRTParameters held = neutralLook();
  held.posterizeTime = true;
  held.inputFrameRate = 6;
  ASSERT_TRUE(holdsInput(held, 1.0, 30, nullptr));
  EXPECT_EQ(renderer->inputFrameForParameters(held), renderer->sourceFrame());
  EXPECT_EQ(renderer->requestForParameters(held).source.texture(), renderer->sourceFrame()->texture());
}

TEST_F(RendererTest, AFailedRecordingIsStoppedBeforeItIsReported) {
  std::vector<std::string> reported;
  renderer->onRecordingFailed = [&](const Error& error) { reported.push_back(error.message); };
  const auto hook = renderer->liveOutput()->onRecordingFailure();
  ASSERT_TRUE(hook);
  hook(output::outputError("the disk is full"));
  ASSERT_TRUE(pumpUntil([&] { return !reported.empty(); }));
  EXPECT_EQ(reported, std::vector<std::string>{"the disk is full"});

  // Once the renderer is gone nothing is reported.
  renderer->invalidatePreviewHost();
  renderer.reset();
  hook(output::outputError("again"));
  pumpFor(30ms);
  EXPECT_EQ(reported.size(), 1u);
}

TEST_F(RendererTest, AFrozenClockKeepsTheStillsFrame) {
  renderer->advanceAtTime(10.0);
  EXPECT_EQ(renderer->clockIndex(), 300);
  renderer->setFreezesClock(true);
  renderer->advanceAtTime(20.0);
  EXPECT_EQ(renderer->clockIndex(), 300);
  renderer->setFreezesClock(false);
  renderer->advanceAtTime(20.0);
  EXPECT_EQ(renderer->clockIndex(), 600);
  EXPECT_DOUBLE_EQ(renderer->clockSeconds(), 20.0);
}

class CountingSink : public output::OVLOutputSink {
 public:
  std::uint64_t pictureHeightForAspect(double) override { return 0; }
  void encodePicture(gpu::TextureHandle, gpu::CommandBuffer&) override { ++pictures; }
  bool wantsFrames() override { return true; }
  int pictures = 0;
};

TEST_F(RendererTest, BackgroundRenderingFeedsTheOutputsWithoutAView) {
  auto sink = std::make_shared<CountingSink>();
  renderer->liveOutput()->addSink(sink);
  renderer->setSourceFrame(still(32, 24, {10, 20, 30}));
  renderer->updateDisplayLink();
  EXPECT_FALSE(renderer->displayLinkRunning());
  renderer->setBackgroundRendering(true);
  EXPECT_TRUE(pumpUntil([&] { return sink->pictures > 0; }));
  renderer->setBackgroundRendering(false);
}

TEST_F(RendererTest, TheFrameTimerRunsWhileAnAttachedStillAnimates) {
  CRTParameters moving = neutralLook();
  moving.footageGrain = 0.5f;
  ASSERT_TRUE(gpu::isTimeVarying(moving));
  renderer->setSourceFrame(still(32, 24, {10, 20, 30}));
  renderer->setParameterValues(valuesOf(moving));
  EXPECT_FALSE(renderer->displayLinkRunning());  // no view
  attach({32, 24});
  EXPECT_TRUE(renderer->displayLinkRunning());
  // The clock moves and frames keep coming.
  const std::int64_t start = renderer->clockIndex();
  EXPECT_TRUE(pumpUntil([&] { return encodes >= 2 && renderer->clockIndex() != start; }));
  renderer->setParameterValues(valuesOf(neutralLook()));
  EXPECT_FALSE(renderer->displayLinkRunning());
}

TEST_F(RendererTest, ARefusedFrameIsLoggedNotPresentedAndTriedAgain) {
  orvelune::testing::LogCapture log;
  attach({32, 24});
  refuseEncodes = true;
  renderer->setSourceFrame(still(32, 24, {10, 20, 30}));
  ASSERT_TRUE(pumpUntil([&] { return encodes > 0; }));
  pumpFor(50ms);
  EXPECT_EQ(surface->frameCount(), 0u);
  EXPECT_EQ(log.count("3 preview: engine encode failed: refused for the test"), std::size_t(encodes));
  Error error;
  EXPECT_FALSE(renderer->updateProcessedForSize({32, 24}, &error));
  EXPECT_EQ(error.message, "refused for the test");
  EXPECT_EQ(error.code, 1);

  refuseEncodes = false;
  view->setNeedsDisplay();
  EXPECT_TRUE(waitForPictures(1));
}

// A still shown, then a tick's picture left on the GPU: nothing hears of its
// completion until the test pumps.
class HeldPictureTest : public RendererTest {
 protected:
  // The encodes before that tick.
  int tickWithAPictureOnTheGpu() {
    attach({32, 24});
    renderer->setSourceFrame(still(32, 24, {10, 20, 30}));
    EXPECT_TRUE(waitForPictures(1));
    pumpFor(50ms);
    const int before = encodes;
    renderer->displayLinkFired(10.0);
    EXPECT_EQ(encodes, before + 1);
    EXPECT_TRUE(renderer->pictureOnGpu());
    return before;
  }
};

TEST_F(HeldPictureTest, ATickWhileAPictureIsOnTheGPUWaitsForItThenTakesTheTimeThen) {
  // A second picture would only queue behind the first on the GPU, later on
  // the screen and with an older frame than it could have.
  const int before = tickWithAPictureOnTheGpu();
  renderer->displayLinkFired(20.0);
  EXPECT_EQ(encodes, before + 1);
  EXPECT_EQ(renderer->clockIndex(), 300);
  // Nothing else ticks here: only the held tick can draw again.
  ASSERT_FALSE(renderer->displayLinkRunning());
  ASSERT_TRUE(pumpUntil([&] { return encodes == before + 2; }));
  EXPECT_NE(renderer->clockIndex(), 300);
  pumpFor(50ms);
  EXPECT_EQ(encodes, before + 2);
}

TEST_F(HeldPictureTest, AChangeWhileAPictureIsOnTheGPUWaitsForItThenDrawsTheNewestValues) {
  // Drawn at once it would queue behind the picture on the GPU, and a tick
  // after it would draw the same frame again.
  const int before = tickWithAPictureOnTheGpu();
  for (double exposure : {0.5, 1.0}) {
    CRTParameters look = neutralLook();
    look.exposure = exposure;
    renderer->setParameterValues(valuesOf(look));
    view->draw();
    EXPECT_EQ(encodes, before + 1);
  }
  ASSERT_FALSE(renderer->displayLinkRunning());
  ASSERT_TRUE(pumpUntil([&] { return encodes == before + 2; }));
  EXPECT_EQ(lastRequest.look.exposure, 1.0);
  pumpFor(50ms);
  EXPECT_EQ(encodes, before + 2);
}

// A clock the test moves.
class SteppedClock final : public media::MediaClock {
 public:
  double now() const override { return seconds.load(); }
  std::atomic<double> seconds{100};
};

class KnobsAheadTest : public RendererTest {
 protected:
  KnobsAheadTest() {
    adjustOptions = [clock = clock](RendererOptions& options) {
      options.clock = clock;
      options.buildKnobsAhead = true;
    };
  }
  std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
};

TEST_F(KnobsAheadTest, ARestingLookHasEachKnobTurnEncodedOnceUnrunAndAChangeStartsAgain) {
  constexpr int kTurns = 12;  // six knobs, either way
  attach({32, 24});
  renderer->setSourceFrame(still(32, 24, {10, 20, 30}));
  ASSERT_TRUE(waitForPictures(1));
  ASSERT_EQ(encodes, 1);
  // The turns are only encoded: what the engine would build is not the test's.
  refuseEncodes = true;
  pumpFor(300ms);
  EXPECT_EQ(encodes, 1);  // not rested yet

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    const int before = encodes;
    const double exposure = lastRequest.look.exposure;
    clock->seconds = clock->seconds + 2.5;
    ASSERT_TRUE(pumpUntil([&] { return encodes == before + kTurns; }));
    pumpFor(300ms);
    EXPECT_EQ(encodes, before + kTurns);
    EXPECT_EQ(surface->frameCount(), std::size_t(round));  // none of them shown
    EXPECT_EQ(lastRequest.look.exposure, exposure);  // the last turn, motion, leaves it
    // A turn's frame has another shape than the live picture's: left idle in
    // the engine's pool it stayed resident beside the live set.
    EXPECT_TRUE(lastRequest.texturePool);
    EXPECT_NE(lastRequest.texturePool, renderer->engine()->texturePool());

    refuseEncodes = false;
    CRTParameters look = neutralLook();
    look.exposure = 0.5f * float(round);
    renderer->setParameterValues(valuesOf(look));
    ASSERT_TRUE(waitForPictures(round + 1));
    refuseEncodes = true;
    pumpFor(300ms);
  }
}

TEST_F(KnobsAheadTest, ALookWhoseFrameOutweighsTheIdleFloorHasNoTurnsEncoded) {
  attach({32, 24});
  renderer->setSourceFrame(still(32, 24, {10, 20, 30}));
  ASSERT_TRUE(waitForPictures(1));
  // As if the look's last frame had taken this much: a turn of it would
  // make a frame's worth more resident.
  gpu::TexturePool& pool = *renderer->engine()->texturePool();
  const gpu::TextureHandle heavy = device->newTexture({gpu::PixelFormat::RGBA32Float, 16384, 1100,
                                                       gpu::kTextureUsageShaderRead, gpu::StorageMode::Private, ""});
  ASSERT_TRUE(heavy);
  pool.recycle({heavy}, {});
  ASSERT_GT(pool.peakFrameTextureBytes(), gpu::TexturePool::kIdleTextureBytesKept);

  const int before = encodes;
  clock->seconds = clock->seconds + 2.5;
  pumpFor(1500ms);
  EXPECT_EQ(encodes, before);
}

#ifdef ORVELUNE_QA_HOOKS
// Whether the look's frame outweighs what the pool keeps idle, so that no
// knob turns are built for it.
class RestedLookTest : public KnobsAheadTest, public ::testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(AnyFrame, RestedLookTest, ::testing::Bool(), [](const auto& info) {
  return info.param ? std::string("FrameOutweighingTheIdleFloor") : std::string("FrameWithinIt");
});

TEST_P(RestedLookTest, ARestedLookLetsGoOfThePipelinesBuiltForCombinationsItDoesNotUseBeforeItsTurns) {
  // Two looks of one combination: only the exposure differs.
  CRTParameters look = neutralLook();
  look.exposure = 0.5f;
  renderer->setParameterValues(valuesOf(look));
  attach({32, 24});
  renderer->setSourceFrame(still(32, 24, {10, 20, 30}));
  ASSERT_TRUE(waitForPictures(1));
  gpu::Engine& engine = *renderer->engine();
  auto kept = [&] { return engine.specialisedPipelinesKept().second; };
  const std::size_t own = kept();

  // Combinations the picture swept past on this engine, each built.
  const gpu::TextureDescriptor picture{gpu::PixelFormat::RGBA32Float, 32, 24,
                                       gpu::kTextureUsageShaderRead | gpu::kTextureUsageShaderWrite,
                                       gpu::StorageMode::Private, ""};
  const gpu::TextureHandle source = device->newTexture(picture);
  const gpu::TextureHandle destination = device->newTexture(picture);
  auto queue = device->newCommandQueue("swept");
  for (int shape = 1; shape < 4; ++shape) {
    CRTParameters other = neutralLook();
    setValue(other, *findParam("synthMix"), 0.5);
    setValue(other, *findParam("synthShape"), double(shape));
    gpu::RenderRequest request = gpu::testing::stillRequest(source, destination, other);
    request.feedbackState = std::make_shared<gpu::FeedbackState>();
    gpu::CommandBuffer commandBuffer = queue->commandBuffer();
    ASSERT_FALSE(engine.encode(commandBuffer, request).failed);
    commandBuffer.commit();
    commandBuffer.waitUntilCompleted();
  }
  const std::size_t swept = kept();
  ASSERT_GT(swept, own);

  // The picture's next look comes, rests, and has its knobs' turns encoded.
  look.exposure = 0.6f;
  renderer->setParameterValues(valuesOf(look));
  ASSERT_TRUE(waitForPictures(2));
  EXPECT_EQ(kept(), swept);
  if (GetParam()) {
    const gpu::TextureHandle heavy = device->newTexture({gpu::PixelFormat::RGBA32Float, 16384, 1100,
                                                         gpu::kTextureUsageShaderRead, gpu::StorageMode::Private, ""});
    ASSERT_TRUE(heavy);
    engine.texturePool()->recycle({heavy}, {});
    ASSERT_GT(engine.texturePool()->peakFrameTextureBytes(), gpu::TexturePool::kIdleTextureBytesKept);
  }
  refuseEncodes = true;
  const int before = encodes;
  clock->seconds = clock->seconds + 2.5;
  ASSERT_TRUE(pumpUntil([&] { return kept() < swept; }));
  EXPECT_EQ(kept(), own);
  // Before the twelve turns are built, which take minutes on a loaded machine.
  EXPECT_LT(encodes, before + 12);
  device->release(source);
  device->release(destination);
}
#endif  // ORVELUNE_QA_HOOKS

TEST_F(RendererTest, AMoviesLookIsRenderedOnceUnseenBeforeItsFirstFrameComes) {
  // So that its kernels compile while the window first paints.
  CRTParameters look = neutralLook();
  look.exposure = 0.25;
  renderer->setParameterValues(valuesOf(look));
  Error error;
  ASSERT_TRUE(renderer->loadVideoAtURL(media::test::countingClip(1), &error)) << error.message;
  EXPECT_EQ(encodes, 0);  // nowhere to show it yet
  attach({64, 48});
  EXPECT_EQ(encodes, 1);
  EXPECT_EQ(lastRequest.look.exposure, 0.25);
  EXPECT_FALSE(lastRequest.source.empty());
  // The next movie finds them built.
  ASSERT_TRUE(renderer->loadVideoAtURL(media::test::countingClip(1), &error)) << error.message;
  EXPECT_EQ(encodes, 1);
}

TEST_F(RendererTest, FramesReportTheirGPUTimeAndWhetherTheyShowTheLatestParameters) {
  std::vector<FrameTimes> frames;
  renderer->onFrameTimed = [&](const FrameTimes& frame) { frames.push_back(frame); };
  attach({32, 24});
  renderer->setSourceFrame(still(32, 24, {10, 20, 30}));
  ASSERT_TRUE(pumpUntil([&] { return !frames.empty(); }));
  EXPECT_GT(frames[0].gpuMilliseconds, 0.0);
  EXPECT_TRUE(frames[0].latest);

  // Parameters set while a picture is on the GPU: that picture is not the
  // latest, the next one is.
  CRTParameters first = neutralLook();
  first.exposure = 0.5f;
  CRTParameters second = first;
  second.exposure = 0.75f;
  const int before = encodes;
  renderer->setParameterValues(valuesOf(first));
  ASSERT_TRUE(pumpUntil([&] { return encodes > before; }));
  frames.clear();
  renderer->setParameterValues(valuesOf(second));
  ASSERT_TRUE(pumpUntil([&] { return !frames.empty() && frames.back().latest; }));
  EXPECT_FALSE(frames.front().latest);
  EXPECT_EQ(lastRequest.look.exposure, 0.75f);
}

TEST_F(RendererTest, AFramePlannedSmallerToStayWithinTheBudgetSaysSo) {
  std::vector<FrameTimes> frames;
  renderer->onFrameTimed = [&](const FrameTimes& frame) { frames.push_back(frame); };
  attach({32, 24});
  renderer->setSourceFrame(still(32, 24, {10, 20, 30}));
  ASSERT_TRUE(pumpUntil([&] { return !frames.empty(); }));
  EXPECT_FALSE(frames.back().drawnSmaller);

  const CRTParameters heavy = heavyLook();
  frames.clear();
  renderer->setParameterValues(valuesOf(heavy));
  ASSERT_TRUE(pumpUntil([&] { return !frames.empty() && frames.back().latest; }));
  EXPECT_TRUE(frames.back().drawnSmaller);

  frames.clear();
  renderer->setParameterValues(valuesOf(neutralLook()));
  ASSERT_TRUE(pumpUntil([&] { return !frames.empty() && frames.back().latest; }));
  EXPECT_FALSE(frames.back().drawnSmaller);
}

TEST_F(RendererTest, AMagnifiedPictureRendersItsVisibleWindow) {
  attach({200, 100});
  renderer->setSourceFrame(still(400, 200, {50, 50, 50}));
  ASSERT_TRUE(waitForPictures(1));
  EXPECT_FALSE(lastRequest.hasViewport);

  renderer->setZoom(2, {0.5, 0.5});
  ASSERT_TRUE(waitForPictures(2));
  // Fitted 200 × 100, magnified 400 × 200, of which the drawable shows the
  // middle 200 × 100.
  ASSERT_TRUE(lastRequest.hasViewport);
  EXPECT_EQ(lastRequest.viewport.fullWidth, 400u);
  EXPECT_EQ(lastRequest.viewport.fullHeight, 200u);
  EXPECT_EQ(lastRequest.viewport.x, 100u);
  EXPECT_EQ(lastRequest.viewport.y, 50u);
  EXPECT_EQ(renderer->virtualSizeFor({200, 100}), (PixelSize{400, 200}));
  EXPECT_EQ(renderer->viewportOriginFor({200, 100}), (Point{100, 50}));
}

TEST_F(RendererTest, ZoomChangesRedrawAndReportOnlyWhatChanged) {
  std::vector<double> reported;
  renderer->onZoomChanged = [&](double zoom) { reported.push_back(zoom); };
  // Without a picture there is nothing to zoom about or pan.
  renderer->zoomBy(2, {10, 10});
  renderer->panByViewDelta({5, 5});
  EXPECT_EQ(renderer->zoom(), 1.0);

  attach({200, 200});
  renderer->setSourceFrame(still(400, 200, {50, 50, 50}));
  ASSERT_TRUE(waitForPictures(1));
  EXPECT_EQ(renderer->fittedRectInView(), (Rect{0, 50, 200, 100}));

  // About the right edge of the picture: the centre moves as far right as
  // zoom 2 allows.
  renderer->zoomBy(2, {200, 100});
  EXPECT_EQ(renderer->zoom(), 2.0);
  EXPECT_EQ(renderer->zoomCenter(), (Point{0.75, 0.5}));
  EXPECT_EQ(reported, std::vector<double>{2.0});

  pumpFor(30ms);
  renderer->setZoom(2, {0.75, 0.5});  // the same: no redraw, no report
  EXPECT_FALSE(view->needsDisplay());
  renderer->panByViewDelta({50, 0});  // only the centre moves
  EXPECT_TRUE(view->needsDisplay());
  EXPECT_EQ(renderer->zoomCenter(), (Point{0.625, 0.5}));
  EXPECT_EQ(reported.size(), 1u);

  renderer->setZoom(1.00005, {0.1, 0.1});
  EXPECT_EQ(renderer->zoomCenter(), (Point{0.5, 0.5}));
  EXPECT_EQ(reported.back(), 1.0);
  pumpFor(30ms);
}

TEST_F(RendererTest, AFixedDrawableSizeReplacesTheViewsOwn) {
  attach({40, 30});
  renderer->setFixedDrawableSize({0, 0});
  EXPECT_TRUE(view->autoResizeDrawable());
  EXPECT_EQ(view->drawableSize(), (PixelSize{40, 30}));
  renderer->setFixedDrawableSize({64, 48});
  EXPECT_FALSE(view->autoResizeDrawable());
  EXPECT_EQ(view->drawableSize(), (PixelSize{64, 48}));
}

}  // namespace
}  // namespace orvelune::preview
