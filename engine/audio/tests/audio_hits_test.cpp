/*
 * Checks hit detection from two sides: audioHitTimes lists the hits of a whole track at once, and
 * AudioHitCursor hands out those passed since its previous call. strengthTrack turns a map of
 * strengths into frames 10 ms apart, so frame 12 lies 0.12 s after the start. A cursor keeps its
 * state between calls, so the order of the consume calls within a test matters.
 */
#include "orvelune/audio_hits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "track_builder.h"

namespace orvelune {
namespace {

namespace ix = audio_index;
namespace blk = audio_block;

// A track whose frame k has hit strength strengths[k] (0 elsewhere) on
// channel A; channel B is silent.
AudioTrack strengthTrack(std::size_t count, const std::map<std::size_t, float>& strengths,
                         double start = 0.0, std::int64_t frameOffset = 0) {
  return test::makeTrack(
      count,
      [&](std::size_t k, AudioFrame& f) {
        float* a = &f[ix::kBlockA];
        a[blk::kPower] = 1.0f;
        a[blk::kThreshold] = 0.1f;
        const auto it = strengths.find(k);
        // Strength is flux over threshold: with the threshold at 0.1, a strength of 2 needs a flux
        // of 0.2.
        a[blk::kFlux] = it == strengths.end() ? 0.0f : 0.1f * it->second;
      },
      start, frameOffset);
}

AudioHitSettings settings(double minGap, double sensitivity = 1.0) {
  AudioHitSettings s;
  s.minGap = minGap;
  s.sensitivity = sensitivity;
  return s;
}

TEST(AudioHits, GapAndRearming) {
  struct Case {
    const char* name;
    std::map<std::size_t, float> strengths;
    AudioHitSettings settings;
    std::vector<double> hits;
  };
  // In the first case 0.5 at frame 11 re-arms, so it is the gap that stops frame 12. In the third
  // the 30 ms have passed by frame 13, but 0.7 never fell below 0.65. Sensitivity multiplies
  // strength: 0.6 × 2 = 1.2 fires, 0.2 × 4 = 0.8 does not.
  const Case cases[] = {
      {"20 ms apart within a 50 ms gap",
       {{10, 2.0f}, {11, 0.5f}, {12, 2.0f}},
       settings(0.05),
       {0.10}},
      {"40 ms apart with the gap clamped to 30 ms",
       {{10, 2.0f}, {14, 2.0f}},
       settings(0.001),
       {0.10, 0.14}},
      {"no re-arm without dropping below 0.65",
       {{10, 2.0f}, {11, 0.7f}, {12, 0.7f}, {13, 2.0f}},
       settings(0.03),
       {0.10}},
      {"a hit at frame 0", {{0, 2.0f}, {40, 1.5f}}, settings(0.2), {0.0, 0.40}},
      {"strength exactly 1 does not fire", {{10, 1.0f}}, settings(0.03), {}},
      {"sensitivity scales the threshold", {{10, 0.6f}}, settings(0.03, 2.0), {0.10}},
      {"sensitivity is clamped to 4", {{10, 0.2f}}, settings(0.03, 100.0), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AudioTrack track = strengthTrack(60, c.strengths);
    const auto hits = audioHitTimes(track, c.settings);
    // Must be fatal, since the loop below indexes both lists by the same i.
    ASSERT_EQ(hits.size(), c.hits.size());
    for (std::size_t i = 0; i < hits.size(); ++i) EXPECT_NEAR(hits[i], c.hits[i], 1e-9);
  }
}

TEST(AudioHits, CursorReportsEachHitOnceAcrossCalls) {
  const AudioTrack track = strengthTrack(300, {{20, 3.0f}, {120, 3.0f}, {250, 3.0f}}, 10.0, 4321);
  const AudioHitSettings s = settings(0.1);
  AudioHitCursor cursor;
  EXPECT_TRUE(cursor.consume(track, 10.0, 7, s, true).empty());  // baseline
  EXPECT_EQ(cursor.consume(track, 10.19, 7, s, false), std::vector<double>{});
  EXPECT_EQ(cursor.consume(track, 10.2, 7, s, false), std::vector<double>{10.2});
  EXPECT_EQ(cursor.consume(track, 10.2, 7, s, false), std::vector<double>{});
  // A time far past the end still yields the remaining hits, frames 120 and 250. The extra
  // parentheses keep the macro from splitting at the comma.
  EXPECT_EQ(cursor.consume(track, 99.0, 7, s, false), (std::vector<double>{11.2, 12.5}));
}

TEST(AudioHits, CursorRestartsWithoutReporting) {
  const AudioTrack track = strengthTrack(300, {{50, 3.0f}, {150, 3.0f}, {151, 3.0f}, {200, 3.0f}});
  const AudioHitSettings s = settings(0.1);

  AudioHitCursor cursor;
  cursor.consume(track, 0.0, 1, s, true);
  // The hit at 0.5 s is passed over: a changed key sets a new baseline, as the first call does.
  EXPECT_TRUE(cursor.consume(track, 1.0, 2, s, false).empty());  // new key
  EXPECT_TRUE(cursor.consume(track, 0.2, 2, s, false).empty());  // jumped back
  EXPECT_EQ(cursor.consume(track, 1.0, 2, s, false), std::vector<double>{0.5});
  EXPECT_TRUE(cursor.consume(track, 1.2, 2, s, true).empty());  // asked to restart

  // Restarting on a strong frame disarms: neither it nor its strong
  // neighbour counts.
  EXPECT_TRUE(cursor.consume(track, 1.5, 3, s, false).empty());
  // Frame 151 follows frame 150 with no weak frame between them, so 1.51 s is missing here.
  EXPECT_EQ(cursor.consume(track, 2.5, 3, s, false), std::vector<double>{2.0});

  AudioHitCursor lost;
  lost.consume(track, 1.0, 1, s, true);
  // A time that is not a number drops the position, and an empty track cannot restore it.
  EXPECT_TRUE(lost.consume(track, NAN, 1, s, false).empty());
  EXPECT_FALSE(lost.valid);
  EXPECT_TRUE(lost.consume(AudioTrack{}, 1.0, 1, s, false).empty());
  EXPECT_FALSE(lost.valid);
}

TEST(AudioHits, QuietChannelsAreIgnored) {
  AudioTrack track = strengthTrack(60, {{10, 3.0f}});
  track.frames[10][ix::kBlockA + blk::kPower] = 1e-10f;
  EXPECT_TRUE(audioHitTimes(track, settings(0.03)).empty());
  // Channel B alone can fire.
  float* b = &track.frames[10][ix::kBlockB];
  b[blk::kPower] = 1.0f;
  b[blk::kThreshold] = 0.1f;
  b[blk::kFlux] = 0.3f;
  EXPECT_EQ(audioHitTimes(track, settings(0.03)), std::vector<double>{0.1});
}

}  // namespace
}  // namespace orvelune
