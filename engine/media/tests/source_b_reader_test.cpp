/*
 * Checks OVLSourceBReader, which gives the picture for a time and loops over the movie's own
 * length. The time is wrapped into the movie, moved on by half a frame, and answered with the last
 * frame not after it. Times that run backwards make the reader start again, so its answers and its
 * restart count depend on the calls before.
 */
#include "orvelune/media/source_b_reader.h"

#include <gtest/gtest.h>

#include <limits>

#include "clips.h"

namespace orvelune::media {
namespace {

TEST(SourceBReader, LoopsOverItsOwnLength) {
  auto reader = OVLSourceBReader::create(test::countingClip(2));
  ASSERT_NE(reader, nullptr);
  // At 25 frames a second a frame lasts 0.04 s.
  EXPECT_DOUBLE_EQ(reader->halfFrame(), 0.02);
  EXPECT_NEAR(reader->duration(), 2.0, 1e-6);
  const struct {
    double time;
    int frame;
    std::size_t restarts;
  } steps[] = {
      {5.01, 25, 1},  // 1.01 s into the loop: the last frame not after 1.03 s
      {1.97, 49, 1},  {1.99, 49, 1},  {1.999, 49, 1},  // the last frame is held until the wrap
      {0.01, 0, 2},   // a wrap restarts once
      {0.03, 1, 2},   // half a frame early
      {-4, 0, 3},
      {std::numeric_limits<double>::quiet_NaN(), 0, 3},
  };
  // The rows share one reader and the restart counts add up, so their order matters. At 0.03 s the
  // look-ahead reaches 0.05 s, past frame 1 at 0.04 s; at 0.01 s it reaches 0.03 s, still frame 0.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.time);
    PixelBufferRef picture = reader->pixelBufferForTime(step.time);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(test::frameIndexOf(*picture), step.frame);
    EXPECT_EQ(reader->restartCount(), step.restarts);
  }
}

TEST(SourceBReader, MakesOneUprightCopyPerSample) {
  auto reader = OVLSourceBReader::create(test::cornerClip(270));
  ASSERT_NE(reader, nullptr);
  PixelBufferRef first = reader->pixelBufferForTime(0.1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->width(), 48);
  EXPECT_TRUE(test::brightAt(*first, 47, 0));
  // Both times fall on one sample, so the very same buffer must come back, not an equal copy.
  EXPECT_EQ(reader->pixelBufferForTime(0.105), first);
  EXPECT_NE(reader->pixelBufferForTime(0.3), first);
}

TEST(SourceBReader, HalfFrameFromTheNominalRate) {
  EXPECT_DOUBLE_EQ(OVLSourceBReader::halfFrameFor(25), 0.02);
  // Half a frame is capped at 0.5 s, which also serves for a rate of zero or NaN. Half a frame at
  // 0.5 frames a second would be 1 s.
  EXPECT_DOUBLE_EQ(OVLSourceBReader::halfFrameFor(0), 0.5);
  EXPECT_DOUBLE_EQ(OVLSourceBReader::halfFrameFor(0.5), 0.5);
  EXPECT_DOUBLE_EQ(OVLSourceBReader::halfFrameFor(std::numeric_limits<double>::quiet_NaN()), 0.5);
}

TEST(SourceBReader, RefusesMoviesThatCannotServe) {
  EXPECT_EQ(OVLSourceBReader::create(test::soundOnlyClip()), nullptr);
  EXPECT_EQ(OVLSourceBReader::create(test::writeFile("b.mov", "not a movie")), nullptr);
  EXPECT_EQ(OVLSourceBReader::create(test::countingClip(2), 1e-9), nullptr);
}

}  // namespace
}  // namespace orvelune::media
