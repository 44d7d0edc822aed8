// Picking a movie's representative frame: the score of a picture, the pick
// over generated movies, and the rules that make an overtaken pick change
// nothing.
#include <cmath>
#include <fstream>
#include <functional>
#include <string>

#include "host.h"
#include "host_fixture.h"
#include "media_files.h"
#include "orvelune/media/png_data.h"
#include "representative_frame.h"

namespace orvelune::capi::testing {
namespace {

using namespace std::chrono_literals;
using media::test::sharedFile;

// A BGRA picture whose top `split` rows are `top` and the rest `bottom`.
media::PixelBufferRef picture(int width, int height, std::array<int, 3> top, std::array<int, 3> bottom,
                              int split = 0) {
  auto p = media::PixelBuffer::create(media::PixelFormat::BGRA8, width, height);
  for (int y = 0; y < height; ++y) {
    // With the default split of 0 no row lies above the split, so the whole picture is `bottom`.
    const auto& rgb = y < split ? top : bottom;
    for (int x = 0; x < width; ++x) {
      std::uint8_t* px = p->row(0, y) + x * 4;
      // BGRA order, so the RGB triple is written back to front. Components must be 0 to 255, as
      // the cast would wrap anything larger.
      px[0] = std::uint8_t(rgb[2]), px[1] = std::uint8_t(rgb[1]), px[2] = std::uint8_t(rgb[0]), px[3] = 255;
    }
  }
  return p;
}

// Averages the Rec. 709 weighted luma over the pixels. The weights add up to 1, so black gives 0
// and white 1; the picture must not be empty, as the sum is divided by the pixel count.
double meanLuma(const media::PixelBuffer& p) {
  double sum = 0;
  for (int y = 0; y < p.height(); ++y) {
    for (int x = 0; x < p.width(); ++x) {
      const std::uint8_t* px = p.row(0, y) + x * 4;
      sum += (0.2126 * px[2] + 0.7152 * px[1] + 0.0722 * px[0]) / 255;
    }
  }
  return sum / (p.width() * p.height());
}

// Pins the score with known pictures: half white and half black has lumas 1 and 0, each 0.5 from
// their mean, and scores 0.5. A flat red scores 0.3 whatever its size, while flat black and flat
// white score 0.
TEST(RepresentativeScore, SpreadAndColourCountNearlyBlackOrWhiteHardlyAtAll) {
  struct Case {
    const char* name;
    media::PixelBufferRef picture;
    double score;
  } cases[] = {
      {"black", picture(64, 36, {0, 0, 0}, {0, 0, 0}), 0},
      {"white", picture(64, 36, {255, 255, 255}, {255, 255, 255}), 0},
      {"half white, half black", picture(64, 36, {255, 255, 255}, {0, 0, 0}, 18), 0.5},
      {"red", picture(64, 36, {255, 0, 0}, {255, 0, 0}), 0.3},
      {"red of any size", picture(200, 90, {255, 0, 0}, {255, 0, 0}), 0.3},
      {"nearly black red", picture(64, 36, {51, 0, 0}, {51, 0, 0}), 0.3 * 0.2 * 0.15},
  };
  // The tolerance of 0.001 stays well under the smallest nonzero score expected, 0.3 * 0.2 * 0.15
  // = 0.009, so that picture is still told apart from black.
  for (const Case& c : cases) EXPECT_NEAR(representativeScore(*c.picture), c.score, 1e-3) << c.name;
}

TEST(RepresentativePick, TakesTheMostTellingOfNinePicturesAtMost960Across) {
  const auto colourful = sharedFile("pick-colour.mp4", "-f lavfi -i testsrc2=s=1280x720:r=10:d=0.5 -pix_fmt yuv420p");
  const auto black = sharedFile("pick-black.mp4", "-f lavfi -i color=c=black:s=64x48:r=10:d=0.5 -pix_fmt yuv420p");
  // Five black pictures come first and five patterned ones after, so a pick that just took the
  // opening frame would be black.
  const auto darkThenColour = sharedFile(
      "pick-dark-first.mp4",
      "-f lavfi -i color=c=black:s=64x48:r=10:d=0.5 -f lavfi -i testsrc2=s=64x48:r=10:d=0.5 "
      "-filter_complex '[0][1]concat=n=2' -pix_fmt yuv420p");

  // 1280 is wider than 960, so the picture is scaled by 0.75 and its height goes from 720 to 540.
  const auto wide = pickRepresentativeFrame(colourful);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->width(), 960);
  EXPECT_EQ(wide->height(), 540);

  // Every picture is nearly black: one still wins.
  const auto dark = pickRepresentativeFrame(black);
  ASSERT_TRUE(dark);
  EXPECT_LT(meanLuma(*dark), 0.06);

  // The same 0.06 that bounds the all-black pick from above bounds this one from below, so a black
  // frame fails here.
  const auto chosen = pickRepresentativeFrame(darkThenColour);
  ASSERT_TRUE(chosen);
  EXPECT_GT(meanLuma(*chosen), 0.06);

  // A movie recorded turned is looked at upright.
  const auto small = sharedFile("pick-small.mp4", "-f lavfi -i testsrc2=s=64x48:r=10:d=0.5 -pix_fmt yuv420p");
  // The streams are copied and only the rotation tag is added, so the stored pictures remain
  // 64x48; the upright result has to swap the sides to 48x64.
  const auto turned = sharedFile("pick-turned.mp4", "-i '" + small.string() + "' -c copy -metadata:s:v:0 rotate=90");
  const auto upright = pickRepresentativeFrame(turned);
  ASSERT_TRUE(upright);
  EXPECT_EQ(upright->width(), 48);
  EXPECT_EQ(upright->height(), 64);
}

TEST(RepresentativePick, AMovieThatCannotBeReadGivesNothing) {
  const auto folder = media::test::freshFolder("pick-unreadable");
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the pick opens it.
  std::ofstream(folder / "notes.mov") << "not a movie";
  EXPECT_FALSE(pickRepresentativeFrame(folder / "notes.mov"));
  EXPECT_FALSE(pickRepresentativeFrame(folder / "missing.mov"));
}

struct Answer {
  int calls = 0;
  ov_status status = 99;
  bool found = false;
};

// Counts calls instead of setting a flag, so that a second answer to one request shows up. `ctx`
// must be the Answer given to the pick, alive until the request has answered or been destroyed.
void answer(void* ctx, ov_status status, bool found) {
  auto& a = *static_cast<Answer*>(ctx);
  ++a.calls;
  a.status = status;
  a.found = found;
}

class PickTest : public HostTest {
 protected:
  void load(const std::filesystem::path& file) {
    ASSERT_EQ(ov_host_load_media(host, file.c_str(), file.native().size()), OV_STATUS_OK) << lastError();
  }
  // Uses EXPECT because ASSERT cannot return from a function with a value. The caller gets the
  // request and destroys it; `a` is written when the main queue is pumped.
  ov_representative_request* pick(Answer& a) {
    ov_representative_request* request = nullptr;
    EXPECT_EQ(ov_host_pick_thumbnail_source(host, answer, &a, &request), OV_STATUS_OK) << lastError();
    EXPECT_NE(request, nullptr);
    return request;
  }
  bool answered(const Answer& a) { return mainQueue().pumpUntil([&] { return a.calls > 0; }, 60s); }

  const std::filesystem::path movie =
      sharedFile("pick-small.mp4", "-f lavfi -i testsrc2=s=64x48:r=10:d=0.5 -pix_fmt yuv420p");
};

TEST_F(PickTest, APickNeedsAHostACallbackAndAMovie) {
  Answer a;
  // A non-null start that is never dereferenced: the later check for null then proves that the
  // refused call itself cleared it.
  ov_representative_request* out = reinterpret_cast<ov_representative_request*>(&a);
  EXPECT_EQ(ov_host_pick_thumbnail_source(host, answer, &a, nullptr), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "invalid representative source request");
  EXPECT_EQ(ov_host_pick_thumbnail_source(nullptr, answer, &a, &out), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(ov_host_pick_thumbnail_source(host, nullptr, &a, &out), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "invalid representative source request");

  const auto folder = media::test::freshFolder("pick-still");
  const std::uint8_t grey[4 * 4 * 4] = {};
  const auto png = *media::encodePng(grey, 4, 4, 16, media::ByteOrder::RGBA);
  std::ofstream(folder / "still.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  // First with nothing loaded, then with a still picture: both are refused with the same message,
  // since neither is a movie.
  for (const bool still : {false, true}) {
    if (still) load(folder / "still.png");
    EXPECT_EQ(ov_host_pick_thumbnail_source(host, answer, &a, &out), OV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(lastError(), "representative source requires a movie");
  }
  // Gives a callback posted by mistake its chance to run before the count is read.
  pump();
  EXPECT_EQ(a.calls, 0);
}

TEST_F(PickTest, OfTwoPicksInARowTheFirstIsOvertaken) {
  load(movie);
  Answer first, second;
  ov_representative_request* a = pick(first);
  ov_representative_request* b = pick(second);
  ASSERT_TRUE(answered(first) && answered(second));
  EXPECT_EQ(first.status, OV_STATUS_CANCELLED);
  EXPECT_FALSE(first.found);
  EXPECT_EQ(second.status, OV_STATUS_OK);
  EXPECT_TRUE(second.found);
  ASSERT_TRUE(host->renderer->thumbnailSource());
  EXPECT_EQ(host->renderer->device()->textureInfo(host->renderer->thumbnailSource()->texture())->width, 64u);
  pump();
  EXPECT_EQ(first.calls + second.calls, 2);
  ov_representative_request_destroy(a);
  ov_representative_request_destroy(b);
}

TEST_F(PickTest, ChangesWhileAPickRunsLeaveTheThumbnailSourceAlone) {
  const auto png = [] {
    const std::uint8_t grey[4 * 4 * 4] = {};
    return *media::encodePng(grey, 4, 4, 16, media::ByteOrder::RGBA);
  }();
  struct Case {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"media cleared", [&] { ASSERT_EQ(ov_host_clear_media(host), OV_STATUS_OK); }},
      {"the movie loaded again", [&] { load(movie); }},
      {"a source picture chosen",
       [&] { ASSERT_EQ(ov_host_set_thumbnail_source_png(host, png.data(), png.size()), OV_STATUS_OK); }},
      {"the current frame chosen", [&] { ASSERT_EQ(ov_host_use_current_thumbnail_frame(host), OV_STATUS_OK); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(movie);
    Answer a;
    ov_representative_request* request = pick(a);
    c.change();
    // Read after the change and before pumping, because the change may itself replace the source;
    // what the pick must leave alone is the state after the change.
    const auto before = host->renderer->thumbnailSource();
    ASSERT_TRUE(answered(a));
    EXPECT_EQ(a.status, OV_STATUS_CANCELLED);
    EXPECT_FALSE(a.found);
    EXPECT_EQ(host->renderer->thumbnailSource(), before);
    ov_representative_request_destroy(request);
  }
}

TEST_F(PickTest, ADestroyedPickNeverAnswers) {
  load(movie);
  Answer silenced, later;
  ov_representative_request_destroy(pick(silenced));
  ov_representative_request_destroy(nullptr);
  // Picks run one after another: once the later one answered, the first
  // would have.
  ov_representative_request* request = pick(later);
  ASSERT_TRUE(answered(later));
  EXPECT_EQ(later.status, OV_STATUS_OK);
  EXPECT_TRUE(later.found);
  pump(100ms);
  EXPECT_EQ(silenced.calls, 0);
  ov_representative_request_destroy(request);
}

}  // namespace
}  // namespace orvelune::capi::testing
