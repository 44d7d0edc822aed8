/*
 * Runs one table of names through the movie, still and recording checks and compares the whole
 * sentences, so a change of wording must be made here as well.
 */
#include "ov_fs/file_names.h"

#include <gtest/gtest.h>

namespace ov_fs {
namespace {

TEST(FileNames, TheNameHoldsWhatIsWritten) {
  const char* const kMovie = " can't hold a movie: name it .mov.";
  const char* const kMovieOrMp4 = " can't hold a movie: name it .mp4 or .mov.";
  const char* const kStill = " can't hold a still picture: name it .png.";
  const struct {
    const char* name;
    // prores and h264 are both answers of movie_name_problem, with its mpeg4 argument false and
    // true; that flag alone decides whether .mp4 is accepted, and whether the advice for other
    // names mentions it.
    std::optional<std::string> prores, h264, still, recording;  // none: accepted
  } cases[] = {
      {"/x/out.mov", std::nullopt, std::nullopt, std::string("A .mov file") + kStill, std::nullopt},
      {"/x/out.QT", std::nullopt, std::nullopt, std::string("A .QT file") + kStill, std::nullopt},
      {"/x/out.mp4", "A .mp4 file can't hold ProRes: name it .mov, or choose H.264 or HEVC.", std::nullopt,
       std::string("A .mp4 file") + kStill, "A .mp4 file can't hold ProRes: name it .mov."},
      {"/x/out.M4V", "A .M4V file can't hold ProRes: name it .mov, or choose H.264 or HEVC.", std::nullopt,
       std::string("A .M4V file") + kStill, "A .M4V file can't hold ProRes: name it .mov."},
      {"/x/out.PNG", std::string("A .PNG file") + kMovie, std::string("A .PNG file") + kMovieOrMp4, std::nullopt,
       std::string("A .PNG file") + kMovie},
      {"/x/out.txt", std::string("A .txt file") + kMovie, std::string("A .txt file") + kMovieOrMp4,
       std::string("A .txt file") + kStill, std::string("A .txt file") + kMovie},
      // No extension promises nothing; a leading dot starts no extension.
      {"/x/out", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"/x/.mov", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // The names in capitals show that matching ignores case while the message repeats the
    // extension as typed: out.QT is accepted as a movie, yet refused as a still with "A .QT file".
    EXPECT_EQ(movie_name_problem(c.name, false), c.prores) << c.name;
    EXPECT_EQ(movie_name_problem(c.name, true), c.h264) << c.name;
    EXPECT_EQ(still_name_problem(c.name), c.still) << c.name;
    EXPECT_EQ(recording_name_problem(c.name), c.recording) << c.name;
  }
}

}  // namespace
}  // namespace ov_fs
