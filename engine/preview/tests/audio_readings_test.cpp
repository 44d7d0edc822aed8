// Levels, analysis status and tempo read from analysis frames, and the MIDI
// clock laid over a track.
#include <gtest/gtest.h>

#include "audio_readings.h"

namespace orvelune::preview {
namespace {

namespace ix = audio_index;
namespace blk = audio_block;

AudioFrame frameWithEnergy(float energy, float beat) {
  AudioFrame frame;
  for (const std::size_t block : {ix::kBlockA, ix::kBlockB}) {
    for (const std::size_t value : {blk::kPower, blk::kBass, blk::kMid, blk::kHigh}) frame[block + value] = energy;
  }
  frame[ix::kBeat] = beat;
  return frame;
}

TEST(AudioReadings, LevelsMapEnergyFromDecibels) {
  EXPECT_EQ(audioLevelsOf(frameWithEnergy(0, 0.25f)), (std::array<double, 5>{0, 0, 0, 0, 0.25}));
  EXPECT_EQ(audioLevelsOf(frameWithEnergy(1, 0)), (std::array<double, 5>{1, 1, 1, 1, 0}));
  // 30 dB below full: half the level's range, three fifths of a band's.
  const auto half = audioLevelsOf(frameWithEnergy(0.001f, 0));
  EXPECT_NEAR(half[0], 0.5, 1e-6);
  EXPECT_NEAR(half[1], 0.6, 1e-6);
}

TEST(AudioReadings, StatusAndTempoOfAFrame) {
  AudioTrack track;
  track.start = 10;
  track.frames.resize(3);
  AudioFrame& frame = track.frames[1];
  frame[ix::kBlockA + blk::kSamplePeak] = 0.5f;
  frame[ix::kBlockB + blk::kSamplePeak] = 0.25f;
  frame[ix::kTempo] = 120;
  frame[ix::kBeatPosition] = 3;
  frame[ix::kConfidence] = 0.75f;
  EXPECT_EQ(analysisStatusOf(frame), (std::array<double, 5>{0.5, 0.25, 120, 0.75, 1}));

  const auto tempo = detectedTempoOf(&track, 10.014);  // 4 ms into frame 1
  ASSERT_TRUE(tempo);
  EXPECT_EQ((*tempo)[0], 120);
  EXPECT_NEAR((*tempo)[1], 3.008, 1e-9);
  EXPECT_EQ((*tempo)[2], 0.75);
  // No tempo while the estimate is 0, though a frame is there.
  EXPECT_FALSE(detectedTempoOf(&track, 10.0));
  EXPECT_FALSE(detectedTempoOf(nullptr, 10.0));
}

TEST(AudioReadings, TheMidiClockOverlayReadsTheTrackAndRunsOn) {
  auto analysis = std::make_shared<AudioTrack>();
  analysis->start = 2;
  analysis->frames.resize(4);
  const MidiClock clock{120, 10, 100, true};
  const auto soon = midiClockOverlay(analysis, clock, 100.5, 7);
  EXPECT_TRUE(soon->frames.empty());
  EXPECT_EQ(&soon->sourceFrames(), &analysis->frames);
  EXPECT_EQ(soon->start, 2);
  EXPECT_DOUBLE_EQ(soon->midiBeat, 11);
  EXPECT_EQ(soon->midiTime, 7);
  EXPECT_TRUE(soon->midiClockRunning);
  EXPECT_FALSE(midiClockOverlay(analysis, clock, 101.2, 7)->midiClockRunning);
  // Without an analysis the overlay still carries the clock.
  EXPECT_EQ(midiClockOverlay(nullptr, clock, 100.5, 7)->start, 0);
}

}  // namespace
}  // namespace orvelune::preview
