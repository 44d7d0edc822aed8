/*
 * Analyses short generated clips and checks how many frames come out, when they start and which
 * channels sound. Most tests call the analysis directly, and the tracks they examine hold their
 * own frames; the last goes through the cached path, whose tracks refer to a shared analysis by
 * root.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <future>

#include "log_capture.h"
#include "media_files.h"
#include "orvelune/media/audio_file_track.h"

namespace orvelune::media {
namespace {

// A 440 Hz tone of half amplitude in ffmpeg's expression syntax. It is a single product, so a
// minus sign put before it negates the whole wave.
const std::string kTone = "0.5*sin(2*PI*440*t)";

// Two seconds of stereo at 48 kHz, with the tone on the left and zeros on the right.
std::string leftOnly() {
  return test::sharedFile("left.wav", "-f lavfi -i \"aevalsrc=" + kTone + "|0:s=48000:d=2\" -c:a pcm_s16le").string();
}

float power(const AudioFrame& frame, std::size_t block) { return frame[block + audio_block::kPower]; }

TEST(AudioFileAnalysis, MixValuesComeFromTheMonoPassAndChannelValuesFromTheStereoPass) {
  const struct {
    const char* name;
    std::string file;
    bool mixSounds, leftSounds, rightSounds;
  } cases[] = {
      {"left only", leftOnly(), true, true, false},
      // The channels cancel in the mix although each is loud.
      {"opposite channels",
       test::sharedFile("opposite.wav", "-f lavfi -i \"aevalsrc=" + kTone + "|-" + kTone + ":s=48000:d=2\" -c:a pcm_f32le"),
       false, true, true},
      // One channel, resampled to 48 kHz, heard on both sides.
      {"mono at 44.1 kHz", test::sharedFile("mono44.flac", "-f lavfi -i \"aevalsrc=" + kTone + ":s=44100:d=2\""), true,
       true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto track = analyzeAudioFile(c.file, nullptr, 3600);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->frames.size(), 200u);  // 2 s, one frame every 10 ms
    EXPECT_EQ(track->start, -0.02);
    EXPECT_EQ(track->frameOffset, 0);
    EXPECT_EQ(track->root, nullptr);
    // About 1.48 s into the clip (-0.02 + 150 * 0.01), well away from both ends.
    const AudioFrame& frame = track->frames[150];
    // Comparing truth values also checks that a silent part stays under its limit, not just that a
    // loud one passes it.
    EXPECT_EQ(frame[audio_index::kLevel] > 0.5f, c.mixSounds);
    EXPECT_EQ(power(frame, audio_index::kBlockA) > 0.01f, c.leftSounds);
    EXPECT_EQ(power(frame, audio_index::kBlockB) > 0.01f, c.rightSounds);
  }
}

TEST(AudioFileAnalysis, AnalysesOnlyTheFirstSecondsItIsAllowed) {
  test::LogCapture log;
  // The copy gives the file the name that the log lines below must show.
  const std::filesystem::path song = test::copyInto(test::freshFolder("limit"), leftOnly(), "song.wav");
  auto track = analyzeAudioFile(song.string(), nullptr, 1);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->frames.size(), 100u);
  EXPECT_EQ(log.count("2 audio: song.wav: analyzing the first 1 of 2 seconds of sound"), 1u);
  // The expected text stops before the elapsed time, which differs from run to run.
  EXPECT_EQ(log.count("1 audio: analyzed song.wav: 1.0 s of sound in "), 1u);
}

TEST(AudioFileAnalysis, NoTrackWithoutSound) {
  const std::filesystem::path folder = test::freshFolder("soundless");
  std::ofstream(folder / "notes.txt") << "not sound";
  const auto picture = test::sharedFile("picture.mp4", "-f lavfi -i testsrc2=s=64x48:r=25:d=1 -c:v libx264");
  // Already set before the call. The clip it is used with has sound, so cancelling alone explains
  // the null answer.
  auto cancelled = std::make_shared<std::atomic<bool>>(true);
  EXPECT_EQ(analyzeAudioFile(picture.string(), nullptr, 3600), nullptr);
  EXPECT_EQ(analyzeAudioFile((folder / "notes.txt").string(), nullptr, 3600), nullptr);
  EXPECT_EQ(analyzeAudioFile((folder / "missing.wav").string(), nullptr, 3600), nullptr);
  EXPECT_EQ(analyzeAudioFile(leftOnly(), cancelled, 3600), nullptr);
}

TEST(AudioFileAnalysis, FileTracksShareTheCachedAnalysisUntilTheFileChanges) {
  const std::string song = test::copyInto(test::freshFolder("shared"), leftOnly(), "song.wav").string();
  // The two requests may overlap or follow each other; either way they must end up with one
  // analysis.
  auto first = std::async(std::launch::async, [&] { return audioFileTrack(song, 2.5, nullptr); });
  auto second = std::async(std::launch::async, [&] { return audioFileTrack(song, 0, nullptr); });
  auto a = first.get();
  auto b = second.get();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->root, b->root);
  // The analysis starts at -0.02, moved here by the offset of 2.5.
  EXPECT_DOUBLE_EQ(a->start, 2.48);
  EXPECT_EQ(a->sourceFrames().size(), 200u);

  // Leaves the access time alone and sets the modification time to 12345 s after the epoch, so the
  // file's bytes and size stay the same.
  const timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, song.c_str(), times, 0), 0);
  auto rewritten = audioFileTrack(song, 0, nullptr);
  ASSERT_NE(rewritten, nullptr);
  EXPECT_NE(rewritten->root, a->root);
}

}  // namespace
}  // namespace orvelune::media
