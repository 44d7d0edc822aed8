// Thumbnail jobs of the renderer: sizes, upright pictures, fresh feedback,
// the source's lines, cancellation at any step and which jobs cancel which.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include "media_files.h"
#include "orvelune/engine/engine.h"
#include "orvelune/gpu/feedback_state.h"
#include "orvelune/gpu/texture_pool.h"
#include "orvelune/media/pixel_buffer.h"
#include "orvelune/media/png_data.h"
#include "orvelune/presets.h"
#include "renderer_fixture.h"

namespace orvelune::preview {
namespace {

using namespace std::chrono_literals;
using testing::neutralLook;
using testing::pumpFor;
using testing::pumpUntil;
using testing::RendererTest;
using testing::valuesOf;
using Rgb = std::array<std::uint8_t, 3>;

// Red, green / blue, white quarters: any turn or mirror shows.
constexpr Rgb kQuarters[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

// The row half picks 0 or 2 and the column half adds 0 or 1: in 32 × 24, pixel (28, 21) gives 2 +
// 1 = 3, white. Since it works from the size passed in, the same function paints the source and
// says what a thumbnail of another size should show.
Rgb quarterAt(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
  return kQuarters[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
}

media::PixelBufferRef quarteredPicture(std::uint32_t width, std::uint32_t height) {
  auto picture = media::PixelBuffer::create(media::PixelFormat::BGRA8, int(width), int(height));
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const Rgb rgb = quarterAt(x, y, width, height);
      // Each row is looked up by itself because a buffer's rows may be padded beyond width * 4
      // bytes.
      std::uint8_t* p = picture->row(0, int(y)) + x * 4;
      p[0] = rgb[2];
      p[1] = rgb[1];
      p[2] = rgb[0];
      p[3] = 255;
    }
  }
  return picture;
}

// Swaps BGRA back to the red, green, blue order of kQuarters. Alpha is left out, so a test that
// cares about it reads the fourth byte itself.
Rgb rgbAt(const media::PixelBuffer& picture, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = picture.row(0, int(y)) + x * 4;
  return {p[2], p[1], p[0]};
}

// Allows three steps of 255 in each channel for rounding on the GPU: 252 passes for 255, 251 does
// not.
bool near(const Rgb& a, const Rgb& b) {
  for (int c = 0; c < 3; ++c) {
    if (std::abs(int(a[c]) - int(b[c])) > 3) return false;
  }
  return true;
}

struct Outcome {
  // Empty until the completion runs, which tells a job that has not answered from one that
  // answered with an empty list.
  std::optional<std::vector<media::PixelBufferRef>> pictures;
  // Counted rather than flagged, so a completion that runs twice shows up.
  int calls = 0;
};

class ThumbnailTest : public RendererTest {
 protected:
  // The completion keeps a reference to the outcome, so the outcome must outlive the job. That is
  // why tests wait for the answer, or pump a while longer, before theirs goes out of scope.
  OVLPreviewRenderer::ThumbnailCompletion recordInto(Outcome& outcome) {
    return [&outcome](std::vector<media::PixelBufferRef> pictures) {
      ++outcome.calls;
      outcome.pictures = std::move(pictures);
    };
  }
  OVLPreviewRenderer::ValueSets neutralSets(std::size_t count) {
    return OVLPreviewRenderer::ValueSets(count, valuesOf(neutralLook()));
  }
  // Returns at once if the job already answered inside the call that started it. It stops at the
  // first answer, so a test that rules out a second one has to pump on and look at the count
  // again.
  bool finished(const Outcome& outcome) {
    return pumpUntil([&] { return outcome.calls > 0; });
  }
};

TEST_F(ThumbnailTest, PicturesComeOutUprightAtTheirSizeAndNeverBelowEight) {
  const std::uint32_t width = 32, height = 24;
  renderer->setThumbnailSourceImage(quarteredPicture(width, height));
  struct Case {
    // Each side is raised to eight by itself, without keeping the shape: 3 × 20 becomes 8 × 20,
    // not something taller.
    PixelSize requested, made;
  } cases[] = {{{16, 12}, {16, 12}}, {{4, 4}, {8, 8}}, {{3, 20}, {8, 20}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.requested.width) + " x " + std::to_string(c.requested.height));
    Outcome outcome;
    renderer->renderThumbnailsForValueSets(neutralSets(2), c.requested, recordInto(outcome));
    ASSERT_TRUE(finished(outcome));
    ASSERT_TRUE(outcome.pictures);
    ASSERT_EQ(outcome.pictures->size(), 2u);
    for (const auto& picture : *outcome.pictures) {
      ASSERT_TRUE(picture);
      ASSERT_EQ(picture->width(), int(c.made.width));
      ASSERT_EQ(picture->height(), int(c.made.height));
      // Away from the seams every quarter keeps its colour and its place.
      for (const auto& [fx, fy] : {std::pair{0.1, 0.1}, {0.9, 0.1}, {0.1, 0.9}, {0.9, 0.9}}) {
        // For 16 × 12 the points fall at x 1 and 14 and y 1 and 10, clear of the seams at 8 and 6,
        // where scaling may mix two colours.
        const auto x = std::uint32_t(fx * c.made.width), y = std::uint32_t(fy * c.made.height);
        EXPECT_TRUE(near(rgbAt(*picture, x, y), quarterAt(x, y, c.made.width, c.made.height))) << x << "," << y;
      }
      EXPECT_EQ(picture->row(0, 0)[3], 255);
    }
  }
}

// Gathers handles into a set so two moments can be compared whatever order the pool lists its
// textures in.
std::set<std::uint64_t> idleHandles(const gpu::TexturePool& pool) {
  std::set<std::uint64_t> handles;
  for (const auto& idle : pool.idleTextures()) handles.insert(idle.texture.bits());
  return handles;
}

TEST_F(ThumbnailTest, ALargeSourceIsMadeSmallOnceAndRenderedWithTexturesOfItsOwn) {
  // The preview's frames leave their working textures idle in the engine's
  // pool, where they wait for the next frame.
  attach({64, 48});
  renderer->setSourceFrame(still(64, 48, {10, 20, 30}));
  ASSERT_TRUE(waitForPictures(1));
  // Lets completions still on their way return their textures; a snapshot taken too early would
  // differ from the later one for no fault of the thumbnails.
  pumpFor(100ms);
  const gpu::TexturePool& enginePool = *renderer->engine()->texturePool();
  const std::set<std::uint64_t> previewIdle = idleHandles(enginePool);

  const std::uint32_t width = 640, height = 480;
  renderer->setThumbnailSourceImage(quarteredPicture(width, height));
  const PixelSize size{32, 24};
  // A look with many working pictures, then one that shows the source as it is.
  const OVLPreviewRenderer::ValueSets sets = {valuesOf(parametersFor("Living Room TV")), valuesOf(neutralLook())};
  Outcome outcome;
  const int before = encodes;
  // With the preview idle, the first thumbnail is encoded before the call
  // returns, while its source still exists.
  renderer->renderThumbnailsForValueSets(sets, size, recordInto(outcome));
  // Nothing has been pumped since the call, so this encode happened inside it.
  ASSERT_EQ(encodes, before + 1);
  // A copy, because the next encode overwrites lastRequest. The small texture is looked up right
  // away, while the job still holds it; after the job just its handle is compared.
  const gpu::RenderRequest first = lastRequest;
  // The looks run over one small copy of the source, twice the thumbnail.
  const auto small = device->textureInfo(first.source.texture());
  ASSERT_TRUE(small);
  EXPECT_EQ(small->width, 2 * size.width);
  EXPECT_EQ(small->height, 2 * size.height);
  ASSERT_TRUE(finished(outcome));
  ASSERT_TRUE(outcome.pictures);
  ASSERT_EQ(outcome.pictures->size(), 2u);
  // Together these two say that the copy is separate from the source handed over and that the
  // second look reused it. Shrinking 640 × 480 again for each look would give two different
  // handles.
  EXPECT_NE(first.source.texture(), renderer->thumbnailSource()->texture());
  EXPECT_EQ(lastRequest.source.texture(), first.source.texture());
  // Made small, the picture keeps its quarters in their places.
  const media::PixelBufferRef& plain = (*outcome.pictures)[1];
  ASSERT_TRUE(plain);
  for (const auto& [fx, fy] : {std::pair{0.1, 0.1}, {0.9, 0.1}, {0.1, 0.9}, {0.9, 0.9}}) {
    const auto x = std::uint32_t(fx * size.width), y = std::uint32_t(fy * size.height);
    EXPECT_TRUE(near(rgbAt(*plain, x, y), quarterAt(x, y, size.width, size.height))) << x << "," << y;
  }

  // Working textures came from the thumbnails' own pool; the preview's idle
  // ones are all still there, and none were added beside them.
  ASSERT_TRUE(first.texturePool);
  EXPECT_EQ(first.texturePool, renderer->thumbnailTexturePool());
  EXPECT_NE(first.texturePool, renderer->engine()->texturePool());
  // The job has ended, so the textures it worked with are back in its pool; an empty pool would
  // mean they had come from elsewhere.
  EXPECT_GT(first.texturePool->idleCount(), 0u);
  EXPECT_EQ(idleHandles(enginePool), previewIdle);
}

TEST_F(ThumbnailTest, AThumbnailWaitsForThePreviewFrameBeforeItOnTheGPU) {
  attach({64, 48});
  renderer->setSourceFrame(still(64, 48, {10, 20, 30}));
  ASSERT_TRUE(waitForPictures(1));
  pumpFor(50ms);
  // A new preview frame goes to the GPU; its completion reaches the main
  // queue only when it is pumped.
  renderer->setParameterValues(valuesOf(parametersFor("Living Room TV")));
  // Taken before the draw so that the next two checks tell the preview's encode from the
  // thumbnail's.
  const int preview = encodes;
  renderer->drawInView(*view);
  ASSERT_EQ(encodes, preview + 1);
  EXPECT_FALSE(lastRequest.small) << "the live picture is drawn at its full raster";
  Outcome outcome;
  renderer->renderCurrentFrameForValueSets(neutralSets(2), {16, 16}, recordInto(outcome));
  // The preview's completion cannot have been handled yet, as nothing was pumped since the draw.
  // The thumbnail is encoded later, while finished() pumps.
  EXPECT_EQ(encodes, preview + 1) << "a thumbnail went to the GPU behind the preview frame";
  ASSERT_TRUE(finished(outcome));
  ASSERT_TRUE(outcome.pictures);
  EXPECT_EQ(outcome.pictures->size(), 2u);
}

TEST_F(ThumbnailTest, ALibraryJobCancelledWhileItWaitsForThePreviewEndsAtOnce) {
  attach({64, 48});
  renderer->setSourceFrame(still(64, 48, {10, 20, 30}));
  ASSERT_TRUE(waitForPictures(1));
  pumpFor(50ms);
  struct Case {
    const char* name;
    const char* look;
    // Each case uses a look different from the last, since a picture that does not change is not
    // drawn again and there would be no frame to wait behind.
    std::function<void()> cancel;
  } cases[] = {
      {"a new thumbnail source", "Living Room TV", [&] { renderer->setThumbnailSourceImage(nullptr); }},
      {"a new library job", "VHS Tape",
       [&] { renderer->renderThumbnailsForValueSets(neutralSets(1), {16, 16}, [](auto) {}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Behind a preview frame that is still on its way back.
    ASSERT_TRUE(pumpUntil([&] { return view->hasFreeDrawable(); }));
    renderer->setParameterValues(valuesOf(parametersFor(c.look)));
    renderer->drawInView(*view);
    // The case rests on this: with no picture on the GPU the first thumbnail would start at once
    // and the job would not be waiting.
    ASSERT_TRUE(renderer->pictureOnGpu());
    Outcome outcome;
    renderer->renderThumbnailsForValueSets(neutralSets(2), {16, 16}, recordInto(outcome));
    ASSERT_EQ(outcome.calls, 0);
    c.cancel();
    // Checked before any pumping: a job with nothing on the GPU has to answer inside the call that
    // cancels it, not on a later turn of the queue.
    EXPECT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.pictures);
    EXPECT_TRUE(outcome.pictures->empty());
    // Lets the preview frame, and in the second case the job that took over, run out before the
    // next case starts.
    pumpFor(200ms);
  }
}

TEST_F(ThumbnailTest, LibraryJobsRenderTheThumbnailSourceAsAStillEachWithFreshFeedback) {
  renderer->setSourceFrame(still(16, 16, {10, 20, 30}));
  renderer->setThumbnailSourceImage(quarteredPicture(16, 16));
  ASSERT_TRUE(renderer->thumbnailSource());
  Outcome outcome;
  // The first thumbnail is encoded before the call returns.
  renderer->renderThumbnailsForValueSets(neutralSets(2), {16, 16}, recordInto(outcome));
  // With two sets, this is the first thumbnail's request, and lastRequest after the job is the
  // second's.
  const gpu::RenderRequest first = lastRequest;
  ASSERT_TRUE(finished(outcome));
  const gpu::RenderRequest second = lastRequest;
  for (const gpu::RenderRequest* request : {&first, &second}) {
    // The source is no larger than the thumbnail here, so it is used directly, without the small
    // copy made for a large one.
    EXPECT_EQ(request->source.texture(), renderer->thumbnailSource()->texture());
    EXPECT_EQ(request->sourceEncoding, 0x0102);
    EXPECT_TRUE(request->feedbackState);
    // Seen only small: its raster no finer than its pixels.
    EXPECT_TRUE(request->small);
  }
  // Feedback carries one picture into the next, so a shared state would let the first look show
  // through in the second.
  EXPECT_NE(first.feedbackState, second.feedbackState);
  EXPECT_NE(first.destination.texture(), second.destination.texture());

  // Without a thumbnail source the current frame is used.
  renderer->setThumbnailSourceImage(nullptr);
  Outcome current;
  renderer->renderThumbnailsForValueSets(neutralSets(1), {16, 16}, recordInto(current));
  // Read straight after the call, when the job's first thumbnail has just been encoded.
  EXPECT_EQ(lastRequest.source.texture(), renderer->sourceFrame()->texture());
  ASSERT_TRUE(finished(current));
}

TEST_F(ThumbnailTest, OneLookThatMatchesTheSourcesLinesGivesTheLinesToEveryThumbnail) {
  // Dark one-row lines every 4.5 rows.
  const std::uint32_t width = 64, height = 1080;
  std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4, 204);
  // Rounding down gives rows 0, 4, 9, 13, 18: gaps of 4 and 5 in turn, 4.5 on average. The last is
  // row 1075, for k = 239, since k = 240 gives 1080, which is past the end.
  for (int k = 0; std::floor(4.5 * k) < height; ++k) {
    std::fill_n(&rgba[std::size_t(std::floor(4.5 * k)) * width * 4], width * 4, 51);
  }
  const auto png = media::encodePng(rgba.data(), width, height, width * 4, media::ByteOrder::RGBA);
  ASSERT_TRUE(png);
  const auto file = media::test::freshFolder("thumbnail-lines") / "lines.png";
  // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
  // before it is loaded.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
  Error error;
  ASSERT_TRUE(renderer->loadMediaAtURL(file, &error)) << error.message;

  CRTParameters matching = neutralLook();
  matching.lineLock = 1;
  OVLPreviewRenderer::ValueSets sets = neutralSets(5);
  // Put in the middle on purpose: the lines must be found by looking through all the sets before
  // the first thumbnail is encoded, not when the matching look's turn comes.
  sets[2] = valuesOf(matching);
  Outcome outcome;
  renderer->renderCurrentFrameForValueSets(sets, {16, 16}, recordInto(outcome));
  const gpu::RenderRequest first = lastRequest;
  ASSERT_TRUE(finished(outcome));
  ASSERT_TRUE(first.lines);
  // The first look does not ask for lines itself, yet its request carries them, measured in rows
  // of the source.
  EXPECT_NEAR(first.lines->period, 4.5f, 1e-3);
  EXPECT_EQ(lastRequest.lines, first.lines);
  EXPECT_EQ(outcome.pictures->size(), 5u);

  Outcome plain;
  renderer->renderCurrentFrameForValueSets(neutralSets(2), {16, 16}, recordInto(plain));
  // The same picture without a matching look: the lines found for the job before must not linger.
  EXPECT_FALSE(lastRequest.lines);
  ASSERT_TRUE(finished(plain));
}

TEST_F(ThumbnailTest, ACancelledJobDeliversNothingAtAll) {
  renderer->setSourceFrame(still(16, 16, {10, 20, 30}));
  Outcome outcome;
  const auto job = renderer->renderCurrentFrameForValueSets(neutralSets(5), {16, 16}, recordInto(outcome));
  ASSERT_EQ(job->totalUnitCount(), 5);
  // Two of the five are done when the job is cancelled, so the empty list below shows that
  // finished pictures are dropped as well, not handed over in part.
  ASSERT_TRUE(pumpUntil([&] { return job->completedUnitCount() == 2; }));
  job->cancel();
  ASSERT_TRUE(finished(outcome));
  // A thumbnail already on the GPU may still come back after the answer; it must not bring a
  // second call.
  pumpFor(50ms);
  EXPECT_EQ(outcome.calls, 1);
  ASSERT_TRUE(outcome.pictures);
  EXPECT_TRUE(outcome.pictures->empty());
}

TEST_F(ThumbnailTest, WithNothingToRenderAJobEndsAtOnce) {
  struct Case {
    const char* name;
    bool source;
    std::size_t sets;
  } cases[] = {{"no sets", true, 0}, {"no source picture", false, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    renderer->setSourceFrame(c.source ? still(8, 8, {1, 2, 3}) : nullptr);
    Outcome outcome;
    // No thumbnail source is set in this test, so the job looks to the current frame, which the
    // second case has cleared.
    const auto job = renderer->renderThumbnailsForValueSets(neutralSets(c.sets), {8, 8}, recordInto(outcome));
    // Nothing is pumped first, so the answer must come inside the call. The job returned still
    // counts the sets asked for, 0 or 3, though none was rendered.
    EXPECT_EQ(outcome.calls, 1);
    ASSERT_TRUE(outcome.pictures);
    EXPECT_TRUE(outcome.pictures->empty());
    EXPECT_EQ(job->totalUnitCount(), std::int64_t(c.sets));
  }
}

TEST_F(ThumbnailTest, ANewLibraryJobOrSourceEndsTheLastLibraryJobButNoCurrentFrameJob) {
  renderer->setSourceFrame(still(16, 16, {10, 20, 30}));
  // All four stand at the top of the test because the jobs overlap and each writes to its own
  // outcome.
  Outcome first, second, current, third;
  renderer->renderThumbnailsForValueSets(neutralSets(3), {16, 16}, recordInto(first));
  renderer->renderCurrentFrameForValueSets(neutralSets(3), {16, 16}, recordInto(current));
  // Ends the first library job but must pass over the current-frame job started between the two,
  // which goes on to give its three pictures.
  renderer->renderThumbnailsForValueSets(neutralSets(3), {16, 16}, recordInto(second));
  ASSERT_TRUE(finished(first) && finished(second) && finished(current));
  EXPECT_TRUE(first.pictures->empty());
  EXPECT_EQ(second.pictures->size(), 3u);
  EXPECT_EQ(current.pictures->size(), 3u);

  renderer->renderThumbnailsForValueSets(neutralSets(3), {16, 16}, recordInto(third));
  // Setting no source at all counts as a new source too.
  renderer->setThumbnailSourceImage(nullptr);
  ASSERT_TRUE(finished(third));
  EXPECT_TRUE(third.pictures->empty());
}

TEST_F(ThumbnailTest, AThumbnailThatFailsIsAnEmptyEntryAndTheJobGoesOn) {
  renderer->setSourceFrame(still(16, 16, {10, 20, 30}));
  Outcome outcome;
  refuseEncodes = true;
  // The first thumbnail is encoded, and refused, inside this call. The flag is cleared before
  // anything is pumped, so the second one succeeds.
  renderer->renderCurrentFrameForValueSets(neutralSets(2), {16, 16}, recordInto(outcome));
  refuseEncodes = false;
  ASSERT_TRUE(finished(outcome));
  ASSERT_EQ(outcome.pictures->size(), 2u);
  // A failed thumbnail keeps its place as a null entry, so the entry at an index still belongs to
  // the set at that index.
  EXPECT_FALSE((*outcome.pictures)[0]);
  EXPECT_TRUE((*outcome.pictures)[1]);
}

// Notes whether each thumbnail asked for pipelines of its look's own.
class ThumbnailPipelinesTest : public ThumbnailTest {
 protected:
  // Set in the constructor because gtest runs it before SetUp, where the base class makes the
  // renderer with these options.
  ThumbnailPipelinesTest() {
    adjustOptions = [this](RendererOptions& options) {
      // Captures the encoder already in the options before replacing it, so the fixture's own
      // handling, refuseEncodes included, still runs behind this one.
      options.encoder = [this, inner = options.encoder](gpu::CommandBuffer& commandBuffer,
                                                        const gpu::RenderRequest& request) {
        // Noted before the inner encoder runs, so refused encodes are recorded too.
        asked.push_back(request.specialise);
        return inner(commandBuffer, request);
      };
    };
  }
  std::vector<bool> asked;
};

TEST_F(ThumbnailPipelinesTest, AFewLooksRenderWithTheirOwnWhileThereIsRoomALongJobWithThePlainKernels) {
  renderer->setSourceFrame(still(16, 16, {10, 20, 30}));
  // Looks told apart by their tint.
  const auto look = [](int tint) {
    CRTParameters made = neutralLook();
    made.hue = float(tint);
    return valuesOf(made);
  };
  // The cases share one renderer and build on each other, so their order matters. The nine looks
  // of the first get nothing; the second gives looks 1 and 2 their own, the fourth adds 3, and the
  // fifth adds 4 to 8. That makes eight, so 9 is turned away there and 10 in the last case, while
  // 1 keeps its own.
  struct Case {
    const char* name;
    std::vector<int> looks;
    std::vector<bool> own;
  } cases[] = {
      {"a long job shares the plain kernels", {1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"the tiles on screen get their own", {1, 2}, {1, 1}},
      {"in a long job, only looks that have their own", {3, 1, 2, 4, 5, 6, 7, 8, 9}, {0, 1, 1, 0, 0, 0, 0, 0, 0}},
      {"a look again takes no more room", {1, 2, 3}, {1, 1, 1}},
      {"until eight looks have their own", {4, 5, 6, 7, 8, 9}, {1, 1, 1, 1, 1, 0}},
      {"after that only those", {9, 10, 1}, {0, 0, 1}},
  };
  // Only what each thumbnail asks for counts: none is drawn.
  refuseEncodes = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVLPreviewRenderer::ValueSets sets;
    for (int tint : c.looks) sets.push_back(look(tint));
    asked.clear();
    Outcome outcome;
    renderer->renderCurrentFrameForValueSets(sets, {16, 16}, recordInto(outcome));
    ASSERT_TRUE(finished(outcome));
    // Compares order and length as well, so a refused thumbnail that ended the job early would
    // fail here.
    EXPECT_EQ(asked, c.own);
  }
}

// A clock that stands still: a picture just drawn counts as running, and a
// thumbnail's share of the GPU is never paid off.
class StandingClock final : public media::MediaClock {
 public:
  // No time ever passes since the last picture or the last thumbnail, so nothing in these tests
  // can go ahead just because a wait ran out.
  double now() const override { return 100; }
};

class ThumbnailShareTest : public ThumbnailTest {
 protected:
  ThumbnailShareTest() {
    adjustOptions = [](RendererOptions& options) { options.clock = std::make_shared<StandingClock>(); };
  }
  // A new picture each time: one that does not change is not drawn again.
  bool drawPicture() {
    CRTParameters look = neutralLook();
    look.hue = float(++pictures);
    renderer->setParameterValues(valuesOf(look));
    // Taken before the draw, so the wait is for this picture and not for one shown earlier.
    const std::size_t shown = surface->frameCount();
    renderer->drawInView(*view);
    return waitForPictures(shown + 1);
  }
  int pictures = 0;
};

TEST_F(ThumbnailShareTest, WhileThePictureRunsTheTilesOnScreenGoBetweenPicturesALongJobWaitsItsShare) {
  attach({64, 48});
  renderer->setSourceFrame(still(64, 48, {10, 20, 30}));
  ASSERT_TRUE(waitForPictures(1));
  struct Case {
    const char* name;
    std::size_t looks;
    // Three pictures are drawn in each case. Nine looks stay at one thumbnail done, while three
    // looks move on by one with each picture and are complete after the third.
    std::int64_t doneAfterEachPicture[3];
  } cases[] = {
      {"a long job renders one, then waits for its share", 9, {1, 1, 1}},
      {"the tiles on screen go one after each picture", 3, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome;
    const auto job = renderer->renderCurrentFrameForValueSets(neutralSets(c.looks), {16, 16}, recordInto(outcome));
    for (std::int64_t expected : c.doneAfterEachPicture) {
      ASSERT_TRUE(drawPicture());
      // The result is not checked here, as the EXPECT below reports a shortfall. The extra pumping
      // after it gives a thumbnail too many the time to show up.
      pumpUntil([&] { return job->completedUnitCount() >= expected || outcome.calls > 0; });
      pumpFor(50ms);
      EXPECT_EQ(job->completedUnitCount(), expected);
    }
    // The long job still has eight thumbnails waiting for a share that cannot be paid off while
    // the clock stands, so without this it would not end.
    job->cancel();
    ASSERT_TRUE(finished(outcome));
  }
}

// The library's jobs on a device of their own, over a picture handed over
// or over the current frame read back from the preview's device: the
// preview's encoder never sees them, and where no such device can be made
// they render on the preview's as before.
TEST_F(ThumbnailTest, LibraryJobsRenderOnTheirOwnDeviceOrOnThePreviewsWhereNoneCanBeMade) {
  struct Case {
    const char* name;
    bool made;
    bool overPicture;
  } cases[] = {
      {"own device, over a picture", true, true},
      {"own device, over the current frame", true, false},
      {"none to be had, over a picture", false, true},
  };
  for (const auto& [name, made, overPicture] : cases) {
    SCOPED_TRACE(name);
    int asked = 0, previewEncodes = 0;
    // Declared ahead of the options because the encoder below reaches the engine through it. It is
    // captured by reference since it is still null at that point; create() fills it before any job
    // is started.
    std::shared_ptr<OVLPreviewRenderer> own;
    RendererOptions options;
    options.device = device;
    options.encoder = [&](gpu::CommandBuffer& commandBuffer, const gpu::RenderRequest& request) {
      ++previewEncodes;
      return own->engine()->encode(commandBuffer, request);
    };
    options.thumbnailDevice = [&asked, made]() -> std::shared_ptr<gpu::Device> {
      ++asked;
      if (!made) return nullptr;
      // At the program's own priority: a starved lane would only slow the
      // test on a busy machine.
      const char* root = std::getenv("ORVELUNE_TEST_TMP");
      // These are the device's options and hide the renderer's of the same name. The pipeline
      // cache goes under the test's temporary folder, or the system's when the variable is unset
      // or empty.
      gpu::DeviceOptions options;
      options.pipelineCacheDirectory =
          std::filesystem::path(root && *root ? root : std::filesystem::temp_directory_path().c_str()) /
          "thumbnail-device-cache";
      Status status;
      return gpu::Device::createSystemDefault(status, options);
    };
    Error error;
    own = OVLPreviewRenderer::create(options, &error);
    ASSERT_TRUE(own) << error.message;
    if (overPicture) {
      own->setThumbnailSourceImage(quarteredPicture(32, 24));
    } else {
      const media::PixelBufferRef picture = quarteredPicture(32, 24);
      own->setSourceFrame(frameOf(picture->planeData(0), 32, 24, picture->bytesPerRow(0)));
    }
    Outcome outcome;
    own->renderThumbnailsForValueSets(neutralSets(2), {16, 12}, recordInto(outcome));
    ASSERT_TRUE(finished(outcome));
    ASSERT_TRUE(outcome.pictures);
    ASSERT_EQ(outcome.pictures->size(), 2u);
    for (const auto& picture : *outcome.pictures) {
      ASSERT_TRUE(picture);
      // The middle of a 16 × 12 thumbnail is at (8, 6), so these four points sit one in each
      // quarter, clear of the seams.
      for (const auto& [x, y] : {std::pair{2u, 2u}, {13u, 2u}, {2u, 9u}, {13u, 9u}}) {
        EXPECT_TRUE(near(rgbAt(*picture, x, y), quarterAt(x, y, 16, 12))) << x << "," << y;
      }
    }
    EXPECT_EQ(asked, 1);
    // With a device of its own the preview's encoder sees nothing; without one it sees both
    // thumbnails. Either way the device was asked for once, not once for each thumbnail.
    EXPECT_EQ(previewEncodes, made ? 0 : 2);
    EXPECT_EQ(bool(own->thumbnailDevice()), made);
    // Holds in both outcomes: another device when one was made, null when none could be.
    EXPECT_NE(own->thumbnailDevice(), device);
    // Cancelled with thumbnails still on the GPU, a job answers once, with
    // nothing, and only when they are done.
    Outcome cancelled;
    const auto job = own->renderThumbnailsForValueSets(neutralSets(5), {16, 12}, recordInto(cancelled));
    // At least one, not exactly one, as several may finish between two looks at the count.
    ASSERT_TRUE(pumpUntil([&] { return job->completedUnitCount() >= 1; }));
    job->cancel();
    ASSERT_TRUE(finished(cancelled));
    pumpFor(200ms);
    EXPECT_EQ(cancelled.calls, 1);
    EXPECT_TRUE(cancelled.pictures->empty());
    // Shut down while the counters and outcomes its callbacks refer to are still alive, then
    // pumped so that whatever was queued can run out.
    own->invalidatePreviewHost();
    pumpFor(50ms);
  }
}

TEST_F(ThumbnailTest, AJobEndsEmptyWhenTheRendererShutsDown) {
  renderer->setSourceFrame(still(16, 16, {10, 20, 30}));
  Outcome outcome;
  const auto job = renderer->renderCurrentFrameForValueSets(neutralSets(3), {16, 16}, recordInto(outcome));
  // Called with nothing pumped since the job began, so the job is still under way. It must answer
  // with an empty list even so, or whoever waits for its completion would wait for good.
  renderer->invalidatePreviewHost();
  ASSERT_TRUE(finished(outcome));
  EXPECT_TRUE(outcome.pictures->empty());
  EXPECT_TRUE(job->isCancelled());
}

TEST(ThumbnailPacingTest, WhileThePictureRunsThumbnailsTakeAQuarterOfTheGpuAndRunFreelyOnceItRests) {
  struct Case {
    const char* name;
    // A negative value means previewCommitted is not called at all.
    double lastPreview;      // when the live picture last committed, or none
    double thumbnailGpu;     // the last thumbnail's GPU time, done at 10.0
    double now;
    bool mayStart;
  } cases[] = {
      {"no live picture at all", -1, 0.2, 10.0, true},
      {"the picture rests", 9.0, 0.2, 10.0, true},
      {"the picture runs, its three shares not yet paid", 9.95, 0.2, 10.1, false},
      {"the picture runs, three times the thumbnail has passed", 10.5, 0.2, 10.61, true},
      {"the picture stopped while the thumbnail waited", 10.0, 0.2, 10.3, true},
      {"a thumbnail whose GPU time is unknown holds nothing back", 10.0, 0.0, 10.01, true},
      {"a thumbnail of many seconds holds the next back three at most", 12.9, 20.0, 13.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThumbnailPacing pacing;
    if (c.lastPreview >= 0) pacing.previewCommitted(c.lastPreview);
    pacing.thumbnailDone(10.0, c.thumbnailGpu);
    EXPECT_EQ(pacing.mayStart(c.now), c.mayStart);
    // A thumbnail held back gets its chance no later than when the rule lets it go.
    if (!c.mayStart) {
      // Asks again at the very time nextChance() names. If that were too early, a caller that
      // sleeps until then would wake and still be refused.
      EXPECT_TRUE(pacing.mayStart(pacing.nextChance()));
    }
  }
}

}  // namespace
}  // namespace orvelune::preview
