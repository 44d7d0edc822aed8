// The still export across the interface: its refusals, and the overwrite
// switch that holds only for the call.
#include <fstream>

#include "clips.h"
#include "host.h"
#include "host_fixture.h"

namespace orvelune::capi::testing {
namespace {

// Exports the host's picture with ov_host_export_still and checks when that is refused. load puts
// a still or a movie into the host, and exportTo then writes to a path and keeps the flags that
// the call reported. Refusals concern either what is loaded, meaning nothing or a movie, or the
// destination. The overwrite switch is given per call, so the tests read the renderer's own
// setting afterwards to see that it did not stick.
class HostStillTest : public HostTest {
 protected:
  ov_status load(const std::filesystem::path& file) {
    const std::string path = file.string();
    return ov_host_load_media(host, path.data(), path.size());
  }
  ov_status exportTo(const std::filesystem::path& file, bool overwrite) {
    const std::string path = file.string();
    // All bits are set first, so a later 0 must have been written by the call.
    flags = ~0u;
    return ov_host_export_still(host, path.data(), path.size(), overwrite, &flags);
  }
  std::filesystem::path folder() {
    const auto folder = media::test::scratchFolder() / "host-still";
    // An existing folder is no error here, so folder() can be called any number of times.
    std::filesystem::create_directories(folder);
    return folder;
  }
  std::uint32_t flags = 0;  // of the last export
};

TEST_F(HostStillTest, RefusesWithoutAPictureWithAMovieAndOverAnInput) {
  EXPECT_EQ(ov_host_export_still(nullptr, "a.png", 5, false, nullptr), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "host is NULL");
  EXPECT_EQ(ov_host_export_still(host, "", 0, false, nullptr), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "path must be nonempty UTF-8 without NUL");
  EXPECT_EQ(exportTo(folder() / "none.png", false), OV_STATUS_NOT_FOUND);
  EXPECT_EQ(lastError(), "no still or live frame to export");

  ASSERT_EQ(load(media::test::countingClip(0.4)), OV_STATUS_OK) << lastError();
  EXPECT_EQ(exportTo(folder() / "movie.png", true), OV_STATUS_UNSUPPORTED);
  EXPECT_EQ(lastError(), "movies export through a movie export session, not a still");
  // The refused call asked for overwriting, so the setting has to be off after a failure as well.
  EXPECT_FALSE(host->renderer->overwriteExistingExports());

  const auto still = media::test::makeClip("still", "-f lavfi -i \"testsrc2=s=16x12\" -frames:v 1", ".png");
  ASSERT_EQ(load(still), OV_STATUS_OK) << lastError();
  // What the destination refuses is refused before rendering, as a wrong
  // argument; the caller words it apart from a failed render.
  const struct {
    std::filesystem::path to;
    std::string error;
  } refusals[] = {
      {still, "Choose an output different from every input file."},
      {folder() / "frame.mov", "A .mov file can't hold a still picture: name it .png."},
      {folder() / "no-such-folder" / "frame.png", ""},
  };
  for (const auto& refusal : refusals) {
    // Overwriting is allowed in each of these calls, and still the loaded picture may not be
    // replaced by its own export.
    EXPECT_EQ(exportTo(refusal.to, true), OV_STATUS_INVALID_ARGUMENT) << refusal.to;
    // An empty text means that only the status is compared, as for the folder that does not exist.
    if (!refusal.error.empty()) {
      EXPECT_EQ(lastError(), refusal.error);
    }
  }
}

TEST_F(HostStillTest, ReplacesAFileOnlyWhenAskedAndOnlyForThatCall) {
  const auto still = media::test::makeClip("still", "-f lavfi -i \"testsrc2=s=16x12\" -frames:v 1", ".png");
  ASSERT_EQ(load(still), OV_STATUS_OK) << lastError();
  const auto out = folder() / "taken.png";
  // The temporary stream closes at the end of this statement, so the 7 bytes are in the file
  // before the export looks at it.
  std::ofstream(out) << "keep me";
  EXPECT_EQ(exportTo(out, false), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "The output already exists. Choose a new path or explicitly replace it.");
  ASSERT_EQ(exportTo(out, true), OV_STATUS_OK) << lastError();
  // A look that passes the picture through is drawn whole.
  EXPECT_EQ(flags, 0u);
  EXPECT_FALSE(host->renderer->overwriteExistingExports());
  // The text written above was 7 bytes long, so a size over 100 shows that the file was replaced.
  EXPECT_GT(std::filesystem::file_size(out), 100u);
  EXPECT_EQ(exportTo(out, false), OV_STATUS_INVALID_ARGUMENT);
}

}  // namespace
}  // namespace orvelune::capi::testing
