/*
 * Checks cutting a song's analysis to a range and shifting it to movie time, and analysing a
 * movie's own soundtrack. The placement tests use tracks whose frames carry their own index, so
 * the first frame of a result tells where the cut fell. The analysis test runs on small movies
 * made with ffmpeg.
 */
#include "orvelune/media/movie_sound.h"

#include <gtest/gtest.h>

#include "media_files.h"

namespace orvelune::media {
namespace {

// A song analysis of `count` frames from −0.02 s whose frame k carries k.
std::shared_ptr<const AudioTrack> numberedSong(std::size_t count, std::int64_t frameOffset = 0) {
  auto track = std::make_shared<AudioTrack>();
  track->start = -0.02;
  track->frameOffset = frameOffset;
  track->frames.resize(count);
  for (std::size_t k = 0; k < count; ++k) track->frames[k][0] = float(k);
  return track;
}

TEST(PlaceAudioTrack, CutsTheSongAndMovesItToTheMovieTime) {
  const auto song = numberedSong(3000, 7);  // 30 s
  // It holds no frames of its own, only a root that does and its own start: −0.02 + 2.5 = 2.48.
  auto shifted = std::make_shared<AudioTrack>();  // as the file cache answers with offset 2.5
  shifted->root = song;
  shifted->start = 2.48;
  // Frames are 0.01 s apart, so second 10 is frame (10 + 0.02) × 100 = 1002, leaving 1998 of 3000.
  // For the shifted track it is (10 − 2.48) × 100 = 752. The expected start is the offset plus the
  // first kept frame's time minus `in`: with in = −1 and offset 3 that is 3 + (−0.02 + 1) = 3.98.
  const struct {
    const char* name;
    std::shared_ptr<const AudioTrack> track;
    double in, out, offset;
    std::size_t first, count;
    double start;
  } cases[] = {
      {"out not after in: to the end", song, 10, 0, 4, 1002, 1998, 4.0},
      {"in and out", song, 10, 20, 0, 1002, 1000, 0.0},
      {"in between frames", song, 5, 5.005, 1, 502, 1, 1.0},
      {"in before the track's start", song, -1, -2, 3, 0, 3000, 3.98},
      {"in after the track's end", song, 100, 0, 0, 3000, 0, 0.0 + (-0.02 + 30 - 100)},
      {"frames of the root, times of the track", shifted, 10, 0, 0, 752, 2248, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto placed = OVLPlaceAudioTrack(c.track, c.in, c.out, c.offset);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->root, nullptr);
    ASSERT_EQ(placed->frames.size(), c.count);
    if (c.count > 0) {
      EXPECT_EQ(placed->frames.front()[0], float(c.first));
    }
    // The cut adds to the offset of the track passed in: 1002 + 7 = 1009 for the song. The shifted
    // track counts from its own offset, not from its root's 7.
    EXPECT_EQ(placed->frameOffset, std::int64_t(c.first) + c.track->frameOffset);
    EXPECT_NEAR(placed->start, c.start, 1e-9);
  }
  // What the song plays at second 10 is heard at movie second 4.
  auto placed = OVLPlaceAudioTrack(song, 10, 0, 4);
  EXPECT_EQ((*placed->at(4.0))[0], (*song->at(10.0))[0]);
}

TEST(PlaceAudioTrack, ATrackWithoutFramesGivesATrackWithoutFrames) {
  // A null track is treated like an empty one: the answer is a track, not null.
  for (const auto& track : {numberedSong(0), std::shared_ptr<const AudioTrack>()}) {
    auto placed = OVLPlaceAudioTrack(track, 1, 2, 3);
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->frames.empty());
    EXPECT_EQ(placed->start, 0);
    EXPECT_EQ(placed->frameOffset, 0);
  }
}

TEST(AnalyzeMovieAudio, AnswersTheCachedAnalysisOfTheWholeSoundtrack) {
  const auto movie = test::sharedFile(
      "talking.mp4", "-f lavfi -i testsrc2=s=64x48:r=25:d=1 -f lavfi -i sine=frequency=300:duration=1 -c:v libx264 "
                     "-c:a aac -shortest");
  auto track = OVLAnalyzeMovieAudio(movie, nullptr);
  ASSERT_NE(track, nullptr);
  // This compares pointers, so a second analysis with equal numbers would fail. The cached track
  // is the root, shared whatever offset is asked for.
  EXPECT_EQ(track, audioFileTrack(movie.string(), 5, nullptr)->root);
  EXPECT_NEAR(double(track->frames.size()), 100, 3);

  const auto silent = test::sharedFile("picture.mp4", "-f lavfi -i testsrc2=s=64x48:r=25:d=1 -c:v libx264");
  // A movie without a sound stream gives null, unlike OVLPlaceAudioTrack, which answers with an
  // empty track.
  EXPECT_EQ(OVLAnalyzeMovieAudio(silent, nullptr), nullptr);
}

}  // namespace
}  // namespace orvelune::media
