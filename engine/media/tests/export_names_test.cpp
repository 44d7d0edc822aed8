/*
 * Checks the refusal an output name earns from its extension. Each table row asks about one name
 * as a ProRes movie, as an H.264 movie and as a still picture, and compares the whole sentence, so
 * new wording in the messages has to be matched here.
 */
#include "orvelune/media/export_names.h"

#include <gtest/gtest.h>

namespace orvelune::media {
namespace {

TEST(ExportNames, TheNameHoldsWhatIsWritten) {
  // An extension that holds no movie at all gets different advice per codec: .mov alone for
  // ProRes, .mp4 or .mov for H.264.
  const char* const kMovie = " can't hold a movie: name it .mov.";
  const char* const kMovieOrMp4 = " can't hold a movie: name it .mp4 or .mov.";
  const struct {
    const char* name;
    std::optional<std::string> prores, h264, still;  // none: accepted
  } cases[] = {
      {"/x/out.mov", std::nullopt, std::nullopt, "A .mov file can't hold a still picture: name it .png."},
      {"/x/out.QT", std::nullopt, std::nullopt, "A .QT file can't hold a still picture: name it .png."},
      {"/x/out.mp4", "A .mp4 file can't hold ProRes: name it .mov, or choose H.264 or HEVC.", std::nullopt,
       "A .mp4 file can't hold a still picture: name it .png."},
      {"/x/out.m4v", "A .m4v file can't hold ProRes: name it .mov, or choose H.264 or HEVC.", std::nullopt,
       "A .m4v file can't hold a still picture: name it .png."},
      {"/x/out.PNG", std::string("A .PNG file") + kMovie, std::string("A .PNG file") + kMovieOrMp4, std::nullopt},
      {"/x/out.mkv", std::string("A .mkv file") + kMovie, std::string("A .mkv file") + kMovieOrMp4,
       "A .mkv file can't hold a still picture: name it .png."},
      // No extension promises nothing; a leading dot starts no extension.
      {"/x/out", std::nullopt, std::nullopt, std::nullopt},
      {"/x/.mov", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // False asks for the prores column and true for h264, so /x/out.mp4 is refused here and
    // accepted on the next line.
    EXPECT_EQ(movieNameProblem(c.name, false), c.prores) << c.name;
    EXPECT_EQ(movieNameProblem(c.name, true), c.h264) << c.name;
    EXPECT_EQ(stillNameProblem(c.name), c.still) << c.name;
  }
}

}  // namespace
}  // namespace orvelune::media
