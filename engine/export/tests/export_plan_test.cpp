/*
 * Checks the arithmetic that decides an export's container, bit rate, disk estimate, warm-up, loop
 * seam, song range, sound settings and preview size. The functions are called directly with plain
 * numbers, so neither an engine nor a movie file is needed. Most tests walk a table of inputs and
 * expected results in which ordinary values stand beside limits, zeros, negatives and NaN.
 */
#include "export_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvelune::media::exporting {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The H.264 rate is 0.2 bits a pixel: 1920 x 1080 x 25 x 0.2 = 10,368,000. Results are held
// between 8 and 120 Mbit/s, as the tiny and the 8K case show. ProRes gets 0, since it has no
// average rate to aim for.
TEST(ExportPlan, ContainerAndAverageBitRateFollowTheCodec) {
  struct Case {
    OVLExportCodec codec;
    int width, height;
    double rate;
    MovieContainer container;
    std::int64_t bitRate;
  } cases[] = {
      {OVLExportCodec::ProRes422HQ, 1920, 1080, 25, MovieContainer::QuickTime, 0},
      {OVLExportCodec::ProRes4444, 1920, 1080, 25, MovieContainer::QuickTime, 0},
      {OVLExportCodec::H264, 1920, 1080, 25, MovieContainer::MPEG4, 10'368'000},
      {OVLExportCodec::HEVC, 1920, 1080, 25, MovieContainer::MPEG4, 8'000'000},  // 7,257,600 raised
      {OVLExportCodec::H264, 64, 48, 25, MovieContainer::MPEG4, 8'000'000},
      {OVLExportCodec::H264, 7680, 4320, 60, MovieContainer::MPEG4, 120'000'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.codec));
    EXPECT_EQ(containerFor(c.codec), c.container);
    EXPECT_EQ(averageBitRate(c.codec, c.width, c.height, c.rate), c.bitRate);
  }
}

TEST(ExportPlan, DiskEstimateCountsTheSoundAndNeverANegativeDuration) {
  // ProRes 422 HQ: 3.5 bits a pixel; sound adds 256 kbit/s.
  EXPECT_DOUBLE_EQ(bytesNeeded(OVLExportCodec::ProRes422HQ, 1920, 1080, 25, false, 10),
                   25.0 * 1920 * 1080 * 3.5 * 0.125 * 10);
  // 530,000 bits of picture and 256,000 of sound a second, over two seconds, come to 196,500
  // bytes.
  EXPECT_DOUBLE_EQ(bytesNeeded(OVLExportCodec::ProRes4444, 100, 100, 10, true, 2),
                   (10.0 * 100 * 100 * 5.3 + 256000) * 0.125 * 2);
  // The estimate uses the raised 8 Mbit/s, not the few kilobits that 64x48 would need by its
  // pixels.
  EXPECT_DOUBLE_EQ(bytesNeeded(OVLExportCodec::HEVC, 64, 48, 25, false, 1), 8e6 * 0.125);
  EXPECT_EQ(bytesNeeded(OVLExportCodec::H264, 64, 48, 25, true, -3), 0);
}

TEST(ExportPlan, TreatmentSecondsAndWarmupFrames) {
  EXPECT_EQ(clampTreatmentSeconds(6), 2);
  EXPECT_EQ(clampTreatmentSeconds(5), 2);
  EXPECT_EQ(clampTreatmentSeconds(kNaN), 0);
  // Infinity counts as no usable value and gives 0, not the upper limit of 2 that a plain clamp
  // would return.
  EXPECT_EQ(clampTreatmentSeconds(std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(clampTreatmentSeconds(-1), 0);
  EXPECT_EQ(clampTreatmentSeconds(0.75), 0.75);

  struct Case {
    double seconds, rate;
    std::int64_t frames;
  } cases[] = {{2, 25, 50}, {2, 120, 120}, {1.5, 120, 120}, {0.01, 25, 1}, {0, 25, 0}, {2, 29.97, 60}};
  for (const Case& c : cases) EXPECT_EQ(warmupFrameCount(c.seconds, c.rate), c.frames) << c.seconds << " @ " << c.rate;
}

TEST(ExportPlan, FrameIndicesRoundHalvesAwayFromZero) {
  EXPECT_EQ(frameIndexAt(0.02, 25), 1);  // exactly half a frame
  EXPECT_EQ(frameIndexAt(-0.02, 25), -1);
  // The product may land a hair under 7 in floating point; cutting off the fraction would then
  // give frame 6.
  EXPECT_EQ(frameIndexAt(1001.0 / 30000 * 7, 30000.0 / 1001), 7);
  EXPECT_EQ(frameIndexAt(kNaN, 25), 0);
}

TEST(ExportPlan, SeamWeightRisesOverTheLastSecondsOfTheTrack) {
  // A 10 s track at 25 fps: the last frame starts at 9.96 s.
  const double last = 10 - 1.0 / 25;
  // With a blend of 1 s the rise begins at 9.96 - 1 = 8.96, so 9.46 is halfway. The final flag
  // gives full weight whatever the time or blend. NaN input, no blend or a track whose last frame
  // is at 0 gives none.
  struct Case {
    double seconds;
    bool final;
    double last, blend, weight;
  } cases[] = {
      {0, false, last, 1, 0},          {8.96, false, last, 1, 0},     {9.46, false, last, 1, 0.5},
      {last, false, last, 1, 1},       {last, true, last, 1, 1},      {5, true, last, 0, 1},
      {9.46, false, last, 0, 0},       {9.46, false, kNaN, 1, 0},     {9.46, false, last, kNaN, 0},
      {kNaN, false, last, 1, 0},       {0, false, 0, 1, 0},
      // 3 s at 25 fps with 2 s asked: the window is half the track, 1.48 s.
      {2.96 - 1.48, false, 2.96, 2, 0}, {2.96 - 0.74, false, 2.96, 2, 0.5},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(seamWeight(c.seconds, c.final, 0, c.last, c.blend), c.weight, 1e-9)
        << c.seconds << " final " << c.final << " last " << c.last << " blend " << c.blend;
  }
  // Times count from the start of the video track.
  EXPECT_NEAR(seamWeight(109.46, false, 100, last, 1), 0.5, 1e-9);
}

// `begin` and `stop` are song seconds, and adding `shift` turns them into movie seconds. The shift
// is the offset less the in point: -4 - 10 = -14, so song second 14 falls on movie time 0. The
// stop is the earliest of the song's end, a valid out point and the movie's end, here 10 + 14 =
// 24. An out point of 0 sets no end.
TEST(ExportPlan, SongRangeIsWhatTheMovieHears) {
  struct Case {
    double songDuration, movieDuration, in, out, offset;
    double begin, stop, shift;
  } cases[] = {
      {60, 10, 0, 0, 3, 0, 7, 3},        // heard from movie time 3 to the movie's end
      {60, 10, 10, 0, -4, 14, 24, -14},  // song second 14 is heard at movie time 0
      {60, 10, 5, 8, 0, 5, 8, -5},       // the out point ends it
      {60, 10, 5, 2, 0, 5, 15, -5},      // an out point before the in point is ignored
      {6, 10, 0, 0, 0, 0, 6, 0},         // the song ends first
  };
  for (const Case& c : cases) {
    const SongRange range = songRange(c.songDuration, c.movieDuration, c.in, c.out, c.offset);
    EXPECT_DOUBLE_EQ(range.begin, c.begin);
    EXPECT_DOUBLE_EQ(range.stop, c.stop);
    EXPECT_DOUBLE_EQ(range.shift, c.shift);
    EXPECT_FALSE(range.empty());
  }
  // Placed after the movie's end: nothing to hear.
  EXPECT_TRUE(songRange(60, 10, 0, 0, 12).empty());
  // Starting exactly at the movie's end already counts as empty.
  EXPECT_TRUE(songRange(60, 10, 0, 0, 10).empty());
}

// Rates above 48 kHz come down to it while lower ones stay, and more than two channels become two.
// Each channel gets 128 kbit/s. An unknown format, 0 and 0, falls back to 48 kHz stereo.
TEST(ExportPlan, AacKeepsMonoOrStereoAtMost48kHz) {
  struct Case {
    int rate, channels;
    int outRate, outChannels;
    std::int64_t bitRate;
  } cases[] = {{44100, 2, 44100, 2, 256000}, {48000, 1, 48000, 1, 128000}, {96000, 6, 48000, 2, 256000},
               {22050, 3, 22050, 2, 256000}, {0, 0, 48000, 2, 256000}};
  for (const Case& c : cases) {
    const MovieAudioSettings settings = aacSettingsFor(c.rate, c.channels);
    EXPECT_EQ(settings.sampleRate, c.outRate) << c.rate;
    EXPECT_EQ(settings.channels, c.outChannels) << c.channels;
    EXPECT_EQ(settings.bitRate, c.bitRate) << c.channels;
  }
}

// The height follows the width, 2160 x 960 / 3840 = 540, and small pictures are not enlarged.
// Neither side drops below 1, so 4000x1 and even 0x0 still give a size an image can be made with.
TEST(ExportPlan, PreviewsAreAtMost960PixelsWide) {
  struct Case {
    int width, height, previewWidth, previewHeight;
  } cases[] = {{3840, 2160, 960, 540}, {640, 480, 640, 480}, {960, 10, 960, 10}, {4000, 1, 960, 1}, {0, 0, 1, 1}};
  for (const Case& c : cases) {
    const PreviewSize size = previewSize(c.width, c.height);
    EXPECT_EQ(size.width, c.previewWidth) << c.width;
    EXPECT_EQ(size.height, c.previewHeight) << c.width;
  }
}

}  // namespace
}  // namespace orvelune::media::exporting
