// The renderer's media: stills and movies from files, the idle image, the
// checks of a session's media, and the hit seeks of the movie transport.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "clips.h"
#include "orvelune/media/movie_problem.h"
#include "orvelune/media/video_source.h"
#include "renderer_fixture.h"

namespace orvelune::preview {
namespace {

using namespace std::chrono_literals;
using testing::pumpFor;
using testing::pumpUntil;
using testing::RendererTest;
namespace clips = media::test;

// The general refusal, compared word for word with what the renderer reports.
constexpr const char* kUnreadable = "Couldn't open this file: it isn't a picture or movie Orvelune can read.";

// One frame of a test pattern, 16 by 12 pixels. The tests compare the renderer's source with a new
// call of this function, so it has to give the same path each time.
std::filesystem::path stillFile() {
  return clips::makeClip("still", "-f lavfi -i \"testsrc2=s=16x12\" -frames:v 1", ".png");
}

std::filesystem::path toneFile() {
  return clips::makeClip("tone", "-f lavfi -i \"sine=frequency=440:duration=0.5\"", ".wav");
}

// An even grey with full opacity: the fill sets all four channels, then the loop puts 255 into
// each fourth byte. The width is widened before the multiplication so that the byte count is not
// worked out in 32 bits. An 8 by 6 picture takes 192 bytes.
std::vector<std::uint8_t> rgbaOf(std::uint32_t width, std::uint32_t height, std::uint8_t level) {
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4, level);
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  return pixels;
}

// Turns the renderer's result and error pair into values that a table of cases can compare.
class MediaLoadingTest : public RendererTest {
 protected:
  bool load(const std::filesystem::path& file, std::string* message = nullptr) {
    Error error;
    const bool loaded = renderer->loadMediaAtURL(file, &error);
    if (message != nullptr) *message = error.message;
    return loaded;
  }
  // An empty string stands for an accepted file, so accepted and refused files can share one
  // expected column.
  std::string validate(const std::filesystem::path& file, bool audio) {
    Error error;
    return renderer->validateSessionAssetAtURL(file, audio, &error) ? "" : error.message;
  }
};

TEST_F(MediaLoadingTest, AStillRestartsTheClockAndARefusedFileLeavesIt) {
  ASSERT_TRUE(load(stillFile()));
  EXPECT_EQ(renderer->imageSize(), (PixelSize{16, 12}));
  EXPECT_EQ(renderer->sourceURL(), stillFile());
  EXPECT_FALSE(renderer->video());
  EXPECT_EQ(renderer->clockIndex(), 0);
  // A still has no frame rate of its own, so the clock runs at 30. The hit seek cases without a
  // movie count their frames at this rate.
  EXPECT_EQ(renderer->clockRate(), 30.0);

  const auto text = clips::writeFile("notes.txt", "plain words");
  const auto textMovie = clips::writeFile("notes.mp4", "plain words");
  struct Case {
    const char* name;
    std::filesystem::path file;
    std::string message;
  };
  // The content is the same plain text in the first three cases, so the file's name alone decides
  // which message is given.
  const Case cases[] = {
      {"a text file", text, kUnreadable},
      {"a text file named as a picture", clips::writeFile("notes.png", "plain words"), kUnreadable},
      // A movie by name gets the movie's own problem, not the generic text.
      {"a text file named as a movie", textMovie, media::OVLMovieProblem(textMovie)->message},
      {"sound only", clips::soundOnlyClip(), media::OVLMovieProblem(clips::soundOnlyClip())->message},
  };
  for (const Case& c : cases) {
    std::string message;
    EXPECT_FALSE(load(c.file, &message)) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
    // A refusal must leave the earlier still fully in place. This runs after each case, so a file
    // that disturbed the state is named.
    EXPECT_EQ(renderer->sourceURL(), stillFile()) << c.name;
    EXPECT_EQ(renderer->imageSize(), (PixelSize{16, 12})) << c.name;
  }
}

TEST_F(MediaLoadingTest, AMovieShowsItsFramesOnTheMoviesClock) {
  attach({64, 48});
  // The still comes first so that its 16 by 12 size is there to be dropped. The empty size after
  // the movie is loaded then shows that the old picture is gone before the first frame arrives.
  ASSERT_TRUE(load(stillFile()));
  ASSERT_TRUE(load(clips::countingClip(1)));
  ASSERT_TRUE(renderer->video());
  // The first frame comes with the frame loop.
  EXPECT_EQ(renderer->imageSize(), (PixelSize{}));
  ASSERT_TRUE(pumpUntil([&] { return renderer->imageSize().width > 0; }));
  EXPECT_EQ(renderer->imageSize(), (PixelSize{64, 48}));
  // The movie brings its own rate, 25, in place of the still's 30.
  EXPECT_EQ(renderer->clockRate(), 25.0);

  renderer->clearMedia();
  EXPECT_FALSE(renderer->video());
  EXPECT_TRUE(renderer->sourceURL().empty());
  EXPECT_EQ(renderer->imageSize(), (PixelSize{}));
  // With no media left there is nothing to draw, so the display link has to stop as well.
  EXPECT_FALSE(renderer->displayLinkRunning());
}

TEST_F(MediaLoadingTest, AnotherIdleImageKeepsTheClockRunning) {
  ASSERT_TRUE(load(stillFile()));
  const auto first = rgbaOf(8, 6, 40);
  renderer->showIdleImage(8, 6, first);
  EXPECT_TRUE(renderer->showsIdleImage());
  EXPECT_TRUE(renderer->sourceURL().empty());
  EXPECT_EQ(renderer->imageSize(), (PixelSize{8, 6}));

  renderer->advanceAtTime(1e9);  // far on: the clock moves
  // Remembered while it is above 0. Otherwise a clock wrongly restarted by the next idle image
  // would look the same as one that ran on.
  const std::int64_t running = renderer->clockIndex();
  EXPECT_GT(running, 0);
  renderer->showIdleImage(10, 6, rgbaOf(10, 6, 80));
  EXPECT_EQ(renderer->clockIndex(), running);
  EXPECT_EQ(renderer->imageSize(), (PixelSize{10, 6}));

  // While the clock is frozen the shown idle image stays.
  renderer->setFreezesClock(true);
  // A frozen clock refuses the new idle image as a whole, so the size stays 10 by 6 and does not
  // become 12 by 6.
  renderer->showIdleImage(12, 6, rgbaOf(12, 6, 120));
  EXPECT_EQ(renderer->imageSize(), (PixelSize{10, 6}));

  // A still ends the idle image.
  ASSERT_TRUE(load(stillFile()));
  // The clock is still frozen here, yet a loaded still replaces the idle image and puts the index
  // back to 0.
  EXPECT_FALSE(renderer->showsIdleImage());
  EXPECT_EQ(renderer->clockIndex(), 0);
}

TEST_F(MediaLoadingTest, ASessionsMediaIsCheckedForWhatItIsUsedAs) {
  const auto textPicture = clips::writeFile("session.png", "plain words");
  const auto textMovie = clips::writeFile("session.mov", "plain words");
  // Asking for no audio frames gives a sound file without a single sample. It gets past the check
  // for an audio track and is refused by the later check for samples.
  const auto silent = clips::makeClip("silent", "-f lavfi -i \"anullsrc=r=48000:cl=mono\" -frames:a 0", ".wav");
  struct Case {
    const char* name;
    std::filesystem::path file;
    bool audio;
    std::string message;  // empty: usable
  };
  // The flag chooses the check, not the file. The same movie is accepted as a picture source and
  // refused as sound, and the text file gets a different message for each use.
  const Case cases[] = {
      {"a picture", stillFile(), false, ""},
      {"a movie", clips::countingClip(1), false, ""},
      {"sound", toneFile(), true, ""},
      {"a text file named as a picture", textPicture, false, "This file contains no readable image."},
      {"a text file named as a movie", textMovie, false, media::OVLMovieProblem(textMovie)->message},
      {"a movie without sound, as sound", clips::countingClip(1), true,
       "This file contains no readable audio track."},
      {"a text file, as sound", textPicture, true, "This file contains no readable audio track."},
      {"sound without samples", silent, true, "The audio file contains no decodable samples."},
  };
  for (const Case& c : cases) EXPECT_EQ(validate(c.file, c.audio), c.message) << c.name;
}

TEST_F(MediaLoadingTest, HitSeekTargetsMatchByFrame) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double time, target;
    bool match;
  };
  // At the clock's 30 frames a second, without a movie.
  const Case cases[] = {
      {1.999, 2.0, false},  // frames 59 and 60
      {2.0, 2.0, true},     {2.03, 2.0, true},   {2.034, 2.0, false},
      {nan, 2.0, false},    {2.0, std::numeric_limits<double>::infinity(), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(renderer->movieTimeMatchesHitSeekTarget(c.time, c.target), c.match) << c.time << " " << c.target;
  }
}

TEST_F(MediaLoadingTest, AParkedSeekMovesTheClockAndIsReportedOnce) {
  std::vector<double> parked;
  renderer->onMovieHitSeekParked = [&](double seconds) { parked.push_back(seconds); };
  EXPECT_FALSE(renderer->parkMovieHitSeekAtItemTime(2.0));  // nothing armed
  renderer->armMovieHitSeek(2.0);
  EXPECT_TRUE(renderer->performHitsAwaitingMovieFrame());
  // 1.5 s is frame 45 and the target is frame 60, so the seek stays armed and the next call can
  // still park it.
  EXPECT_FALSE(renderer->parkMovieHitSeekAtItemTime(1.5));
  EXPECT_TRUE(renderer->parkMovieHitSeekAtItemTime(2.01));
  EXPECT_FALSE(renderer->performHitsAwaitingMovieFrame());
  // 2.01 s times 30 is 60.3, which gives index 60.
  EXPECT_EQ(renderer->clockIndex(), 60);
  EXPECT_FALSE(renderer->parkMovieHitSeekAtItemTime(2.01));
  // The callback gets the time at which the seek parked, 2.01, not the 2.0 that was asked for. The
  // second attempt adds nothing, because parking disarms the seek.
  EXPECT_EQ(parked, (std::vector<double>{2.01}));
  // True here means that no seek is left waiting, not that one was parked by this call.
  EXPECT_TRUE(renderer->pullAndParkMovieHitSeek());  // nothing waits
}

// The frame loop holds the clock while the seek waits and parks at the
// first frame shown at the target.
TEST_F(MediaLoadingTest, AMovieSeekParksWhenItsFrameIsShown) {
  attach({64, 48});
  ASSERT_TRUE(load(clips::countingClip(2)));
  ASSERT_TRUE(pumpUntil([&] { return renderer->imageSize().width > 0; }));
  std::vector<double> parked;
  renderer->onMovieHitSeekParked = [&](double seconds) { parked.push_back(seconds); };

  // Armed before the player seeks, so that a quickly delivered target frame already finds the seek
  // waiting.
  renderer->armMovieHitSeek(1.2);
  renderer->video()->player().seek(1.2);
  ASSERT_TRUE(pumpUntil([&] { return !parked.empty(); }));
  // The player may land on a neighbouring frame time, so one frame at 25 a second, 0.04 s, is
  // allowed, with a little more for rounding. The clock index must still be exact: 1.2 times 25 is
  // 30.
  EXPECT_NEAR(parked[0], 1.2, 0.04 + 1e-9);
  EXPECT_EQ(renderer->clockIndex(), 30);
  EXPECT_FALSE(renderer->performHitsAwaitingMovieFrame());

  // This call arms and seeks by itself, so the test does neither. Its parking is the second
  // report.
  renderer->seekMovieToZeroForRecording();
  ASSERT_TRUE(pumpUntil([&] { return parked.size() == 2; }));
  EXPECT_EQ(parked[1], 0.0);
  EXPECT_EQ(renderer->clockIndex(), 0);
  // Leaves time for more frames to be shown, which must not report the same seek again.
  pumpFor(50ms);
  EXPECT_EQ(parked.size(), 2u);
}

}  // namespace
}  // namespace orvelune::preview
