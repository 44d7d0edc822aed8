// The processed still as a 16-bit PNG, its refusals, and movie exports made
// ready for a session.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "clips.h"
#include "media_files.h"
#include "orvelune/export/export_session.h"
#include "renderer_fixture.h"

namespace orvelune::preview {
namespace {

using testing::neutralLook;
using testing::RendererTest;
using testing::valuesOf;
namespace files = media::test;

// Expected word for word in two situations, with nothing loaded and with a movie loaded, so both
// must go on giving the same refusal.
constexpr const char* kNoStill = "No still image or live picture.";

// 40 × 32: the top half red, the bottom half blue.
std::filesystem::path twoColourPicture() {
  // vstack puts its first input on top, so rows 0 to 15 are red and rows 16 to 31 blue; a picture
  // written upside down would swap them.
  return files::makeClip("still-export-source",
                         "-f lavfi -i \"color=c=red:s=40x16\" -f lavfi -i \"color=c=blue:s=40x16\" "
                         "-filter_complex vstack -frames:v 1",
                         ".png");
}

std::filesystem::path movie() { return files::makeClip("still-export-movie", "-f lavfi -i \"testsrc2=s=32x24:d=1\"", ".mov"); }

// The PNG's pixels as ffmpeg decodes them, 16 bits a channel.
struct Png {
  // Both stay 0 when reading failed, so a test must check the size before it calls at(), which
  // does no bounds check.
  int width = 0, height = 0;
  std::string bytes;
  std::array<std::uint16_t, 4> at(int x, int y) const {
    std::array<std::uint16_t, 4> rgba{};
    // Eight bytes a pixel: in a picture 40 wide, pixel (20, 3) starts at byte (3 * 40 + 20) * 8 =
    // 1120.
    const std::size_t i = (std::size_t(y) * width + x) * 8;
    for (int c = 0; c < 4; ++c) {
      // rgba64le stores the low byte first. The casts to an unsigned byte keep a char above 127
      // from being sign-extended into the high bits.
      rgba[c] = std::uint16_t(std::uint8_t(bytes[i + 2 * c]) | (std::uint8_t(bytes[i + 2 * c + 1]) << 8));
    }
    return rgba;
  }
};

Png readPng(const std::filesystem::path& file) {
  Png png;
  const std::string size =
      files::run("ffprobe -v error -show_entries stream=width,height -of csv=p=0 '" + file.string() + "'");
  if (std::sscanf(size.c_str(), "%d,%d", &png.width, &png.height) != 2) return {};
  png.bytes = files::run("ffmpeg -v error -i '" + file.string() + "' -f rawvideo -pix_fmt rgba64le -");
  // A decode that broke off gives too few bytes; a 40 × 32 picture must give 10240. The empty Png
  // returned then fails the caller's size check.
  if (png.bytes.size() != std::size_t(png.width) * png.height * 8) return {};
  return png;
}

class StillExportTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this check the
    // lines below could use a renderer that was never made.
    if (HasFatalFailure()) return;
    // Named after the running test, so the folder listings checked below are not mixed with
    // another test's output.
    folder = files::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    renderer->setParameterValues(valuesOf(neutralLook()));
  }
  // Gives an empty string for success and the error's message otherwise, so one comparison checks
  // both the result and the reason.
  std::string exportTo(const std::filesystem::path& file) {
    Error error;
    return renderer->exportProcessedImageToURL(file, &error) ? "" : error.message;
  }
  // Returns the result so the caller can stop with ASSERT_TRUE, while the EXPECT in here puts the
  // error's message in the log.
  bool load(const std::filesystem::path& file) {
    Error error;
    const bool loaded = renderer->loadMediaAtURL(file, &error);
    EXPECT_TRUE(loaded) << error.message;
    return loaded;
  }

  std::filesystem::path folder;
};

TEST_F(StillExportTest, WritesThePictureUprightAt16BitsAndItsOwnSize) {
  ASSERT_TRUE(load(twoColourPicture()));
  const auto out = folder / "still.png";
  ASSERT_EQ(exportTo(out), "");
  // The depth has to be read from the file itself: readPng asks ffmpeg for 16 bits whatever the
  // file holds, so an 8-bit PNG would pass the pixel checks below.
  EXPECT_NE(files::run("file -b '" + out.string() + "'").find("PNG image data, 40 x 32, 16-bit/color RGBA"),
            std::string::npos);
  const Png png = readPng(out);
  ASSERT_EQ(png.width, 40);
  ASSERT_EQ(png.height, 32);
  // Rows 3 and 28 lie well away from the seam at row 16, so blending there cannot touch them.
  const auto top = png.at(20, 3);
  const auto bottom = png.at(20, 28);
  EXPECT_GT(top[0], 40000);
  EXPECT_LT(top[2], 20000);
  EXPECT_LT(bottom[0], 20000);
  EXPECT_GT(bottom[2], 40000);
  EXPECT_EQ(top[3], 65535);
  // Nothing of the working file is left beside it.
  EXPECT_EQ(files::namesIn(folder), (std::vector<std::string>{"still.png"}));
}

TEST_F(StillExportTest, AnExistingFileIsReplacedOnlyWhenAllowed) {
  ASSERT_TRUE(load(twoColourPicture()));
  const auto out = folder / "taken.png";
  std::ofstream(out) << "keep me";
  EXPECT_EQ(exportTo(out), "The output already exists. Choose a new path or explicitly replace it.");
  // The refusal must come before the file is opened for writing, or its old bytes would be gone.
  EXPECT_EQ(files::readBytes(out), "keep me");
  renderer->setOverwriteExistingExports(true);
  EXPECT_EQ(exportTo(out), "");
  EXPECT_EQ(readPng(out).width, 40);
}

TEST_F(StillExportTest, RefusalsLeaveNoFile) {
  EXPECT_EQ(exportTo(folder / "none.png"), kNoStill);

  ASSERT_TRUE(load(twoColourPicture()));
  // The second call has to name the same path that was loaded, since the export is refused for
  // being one of its own inputs.
  EXPECT_EQ(exportTo(twoColourPicture()), "Choose an output different from every input file.");
  refuseEncodes = true;
  EXPECT_EQ(exportTo(folder / "refused.png"), "refused for the test");
  refuseEncodes = false;

  // The movie takes the place of the still loaded above, so that earlier picture must not be
  // exported in its stead.
  ASSERT_TRUE(load(movie()));
  EXPECT_EQ(exportTo(folder / "movie.png"), kNoStill);
  EXPECT_TRUE(files::namesIn(folder).empty());
}

TEST_F(StillExportTest, AMovieExportIsMadeReadyButNotStarted) {
  Error error;
  EXPECT_FALSE(renderer->prepareVideoToURL(folder / "out.mov", 0, nullptr, nullptr, nullptr, &error));
  EXPECT_EQ(error.message, "No movie loaded.");

  ASSERT_TRUE(load(movie()));
  renderer->setOverwriteExistingExports(true);
  renderer->setExportFeedbackWarmupSeconds(0.5);
  renderer->setExportLoopBlendSeconds(0.25);
  // Declared before the session, so it outlives the session whose callback writes to it.
  bool ended = false;
  auto session = renderer->prepareVideoToURL(folder / "out.mov", 2, nullptr, nullptr,
                                             [&](const std::optional<Error>&, const std::vector<std::string>&) {
                                               ended = true;
                                             },
                                             &error);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->protectedInputURLs(), (std::vector<std::filesystem::path>{movie()}));
  EXPECT_TRUE(session->overwriteExisting());
  EXPECT_EQ(session->feedbackWarmupSeconds(), 0.5);
  EXPECT_EQ(session->loopBlendSeconds(), 0.25);
  EXPECT_FALSE(session->background());
  // Time for a session started by mistake to end or to create its file; checking at once could
  // miss it.
  testing::pumpFor(std::chrono::milliseconds(100));
  EXPECT_FALSE(ended);
  EXPECT_FALSE(std::filesystem::exists(folder / "out.mov"));

  auto background = renderer->prepareExportForSourceURL(movie(), folder / "other.mov", 0, valuesOf(neutralLook()),
                                                        nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(background);
  EXPECT_TRUE(background->background());
  EXPECT_TRUE(background->protectedInputURLs().empty());
  // The overwrite setting and the list of inputs do not reach a background session, though the
  // renderer has both set here. The warm-up does.
  EXPECT_FALSE(background->overwriteExisting());
  EXPECT_EQ(background->feedbackWarmupSeconds(), 0.5);
}

}  // namespace
}  // namespace orvelune::preview
