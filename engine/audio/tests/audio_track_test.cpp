/*
 * Checks how a track finds the frame for a time: at clamps to the first or last frame, and follows
 * the root chain to the frames while keeping its own start.
 */
#include "orvelune/audio_track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "track_builder.h"

namespace orvelune {
namespace {

TEST(AudioTrack, AtClampsToTheFrames) {
  const AudioTrack track = test::makeTrack(
      10, [](std::size_t k, AudioFrame& f) { f[0] = static_cast<float>(k); }, 5.0);
  struct Case {
    double t;
    float frame;
  };
  // A time 1e-10 s short of frame 3 still counts as frame 3, so rounding cannot slip a frame.
  // 1e300 must be limited before it becomes an index.
  for (const Case c : {Case{-100.0, 0}, Case{4.99, 0}, Case{5.0, 0}, Case{5.03, 3},
                       Case{5.0299999999, 3}, Case{5.099, 9}, Case{5.1, 9}, Case{1e300, 9},
                       Case{std::numeric_limits<double>::quiet_NaN(), 0}}) {
    SCOPED_TRACE(c.t);
    ASSERT_NE(track.at(c.t), nullptr);
    EXPECT_EQ((*track.at(c.t))[0], c.frame);
  }
  EXPECT_EQ(AudioTrack{}.at(0.0), nullptr);
}

TEST(AudioTrack, ReadsTheFramesAtTheEndOfTheRootChain) {
  auto root = std::make_shared<AudioTrack>(
      test::makeTrack(4, [](std::size_t k, AudioFrame& f) { f[0] = 10.0f + k; }));
  auto middle = std::make_shared<AudioTrack>();
  middle->root = root;
  middle->frames.resize(1);  // ignored: the chain goes on
  AudioTrack placed;
  placed.root = middle;
  placed.start = 2.0;
  // Compares addresses: the frames are shared, not copied.
  EXPECT_EQ(&placed.sourceFrames(), &root->frames);
  EXPECT_EQ((*placed.at(2.02))[0], 12.0f);  // start is the placed track's own
}

}  // namespace
}  // namespace orvelune
