/*
 * Asks a reader for frames by time and checks which frame comes back and how often decoding had to
 * restart. The counting clip carries its frame number in the picture, so frameAt can compare what
 * was decoded with the time the sample claims. Requests within a test share one reader, so their
 * order is part of what is tested. Other tests cover rotated movies, files that cannot be opened
 * and a movie cut in half.
 */
#include "orvelune/media/movie_frame_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "clips.h"

namespace orvelune::media {
namespace {

// Frame n of the counting clip is shown from n / 25 s.
int frameAt(OVLMovieFrameReader& reader, double seconds) {
  SampleRef sample = reader.sampleForTime(seconds);
  if (sample == nullptr) return -1;
  // The number read from the picture must match the sample's own time, whatever time was asked
  // for: a sample at 0.08 s must show frame 2.
  EXPECT_EQ(test::frameIndexOf(*sample->image), int(std::lround(sample->time * 25)));
  return test::frameIndexOf(*sample->image);
}

TEST(MovieFrameReader, StepsForwardWithoutRestartingAndRestartsOnJumps) {
  auto reader = OVLMovieFrameReader::create(test::countingClip(6));
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->frameRate(), 25);
  EXPECT_FALSE(reader->hasUprightConverter());
  // The restart counts add up over the whole table, so a row cannot be moved or added without
  // changing those after it. Going from 1.08 to 1.9 decodes onward, while 1.9 to 2.95 is 1.05 s
  // ahead and restarts. Asking for 4.9 twice costs no second restart.
  const struct {
    double time;
    int frame;
    std::size_t restarts;
  } steps[] = {
      {1.000, 25, 1},  // the first request starts the reader
      {1.010, 25, 1},  {1.080, 27, 1},  {1.9, 47, 1},
      {2.95, 73, 2},   // more than a second ahead
      {5.0, 125, 3},   {4.9, 122, 4},  // a step back
      {4.9, 122, 4},   {0.0, 0, 5},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.time);
    EXPECT_EQ(frameAt(*reader, step.time), step.frame);
    EXPECT_EQ(reader->restartCount(), step.restarts);
  }
}

TEST(MovieFrameReader, ReturnsTheFrameShownAtAnExactTime) {
  auto reader = OVLMovieFrameReader::create(test::countingClip(6));
  ASSERT_NE(reader, nullptr);
  // A frame's span includes its start but not its end: 0.04 gives frame 1 and 0.0399 still frame
  // 0. Times before the start give frame 0. The clip ends at 6 s, so 6.5 is within the second of
  // grace and 7.5 is not.
  const struct {
    double time;
    int frame;
  } cases[] = {
      {0.0, 0}, {0.04, 1}, {0.0399, 0}, {0.08, 2}, {-3, 0}, {2.0, 50}, {2.52, 63}, {5.96, 149},
      {6.5, 149},   // past the last frame it is held
      {7.5, -1},    // until more than a second beyond it
      {2.0, 50},    // and the reader recovers
  };
  for (const auto& c : cases) EXPECT_EQ(frameAt(*reader, c.time), c.frame) << c.time;
  EXPECT_EQ(reader->sampleForTime(std::numeric_limits<double>::quiet_NaN()), nullptr);
  EXPECT_EQ(reader->sampleForTime(std::numeric_limits<double>::infinity()), nullptr);
}

TEST(MovieFrameReader, TurnsRotatedMoviesUprightOncePerFrame) {
  auto reader = OVLMovieFrameReader::create(test::cornerClip(270));  // display matrix 0, 1, -1, 0
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(reader->hasUprightConverter());
  PixelBufferRef first = reader->pixelBufferForTime(0.1);
  ASSERT_NE(first, nullptr);
  // The stored picture is 64 by 48, so a quarter turn swaps the sides.
  EXPECT_EQ(first->width(), 48);
  EXPECT_EQ(first->height(), 64);
  EXPECT_EQ(first->colorTags(), kRec709Tags);
  // A quarter turn clockwise takes the stored top-left corner to the top right.
  EXPECT_TRUE(test::brightAt(*first, 47, 0));
  EXPECT_FALSE(test::brightAt(*first, 0, 0));
  EXPECT_FALSE(test::brightAt(*first, 47, 63));
  // Compares the buffers themselves, not their pixels: both times fall in one frame, so the
  // picture already turned must be handed out again.
  EXPECT_EQ(reader->pixelBufferForTime(0.11), first);
  EXPECT_NE(reader->pixelBufferForTime(0.2), first);
  // The decoded sample itself stays as stored.
  EXPECT_EQ(reader->sampleForTime(0.2)->image->width(), 64);
}

TEST(MovieFrameReader, RefusesWhatCannotBeRead) {
  for (const auto& file : {test::soundOnlyClip(), test::writeFile("junk.mov", std::string(2000, 'x')),
                           test::scratchFolder() / "absent.mp4"}) {
    std::string error;
    EXPECT_EQ(OVLMovieFrameReader::create(file, &error), nullptr) << file;
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  // This clip is readable; only the tiny time limit makes it fail, which is why the message
  // differs.
  EXPECT_EQ(OVLMovieFrameReader::create(test::countingClip(1), &error, 1e-9), nullptr);
  EXPECT_EQ(error, "Couldn't open this file: it took too long to read.");
}

TEST(MovieFrameReader, ADamagedMovieEndsEarlyInsteadOfHanging) {
  const auto whole = test::makeClip("counting-faststart",
                                    "-f lavfi -i \"nullsrc=s=64x48:r=25:d=4,geq=lum='16+N':cb=128:cr=128\" -g 12 "
                                    "-c:v libx264 -qp 0 -pix_fmt yuv420p -colorspace bt709 -movflags +faststart",
                                    ".mp4");
  // With faststart the index stands at the front, so the half that is kept can still be opened
  // although later pictures are gone.
  auto reader = OVLMovieFrameReader::create(test::truncatedCopy(whole, 0.5, "half.mp4"));
  ASSERT_NE(reader, nullptr);
  int last = -1;
  for (double t = 0; t < 4; t += 0.04) {
    const int frame = frameAt(*reader, t);
    if (frame < 0) break;
    // Equal numbers are allowed, because the last readable frame may be held for several steps.
    EXPECT_GE(frame, last);
    last = frame;
  }
  EXPECT_GT(last, 10);
  // The whole clip has frames 0 to 99, so reaching 99 would mean the cut went unnoticed.
  EXPECT_LT(last, 99);
}

}  // namespace
}  // namespace orvelune::media
