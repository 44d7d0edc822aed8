// What an export refuses before anything is written, and what it carries
// into the movie: upright pictures, the song, and warnings for what it
// cannot carry.
#include <gtest/gtest.h>

#include "export_fixture.h"
#include "media_files.h"
#include "orvelune/media/decode_settings.h"

namespace orvelune::media::test {
namespace {

// Runs whole exports through the fixture and checks the outcome, the folder's contents and the
// streams of the finished movie. Refusals are told apart by code and message, and the folder is
// listed afterwards to show that nothing was added. Exports that finish are probed for picture
// size, sound tracks, bit rate and the moment sound begins. The fixture's outcome is shared by the
// cases of a test, so each loop resets it before the next run.
TEST_F(ExportTest, TheDestinationIsNeverAnInput) {
  const auto movie = copyInto(folder, testClip(0.2), "movie.mov");
  const auto song = copyInto(folder, testClip(0.2), "song.m4a");
  const auto sourceB = copyInto(folder, testClip(0.2), "b.mov");
  const auto other = copyInto(folder, testClip(0.2), "other.mov");
  struct Case {
    const char* name;
    std::filesystem::path destination;
    bool overwrite;
  } cases[] = {
      {"the source", movie, false},
      {"the source, replacing allowed", movie, true},
      {"the song, even when not rendered", song, true},
      {"Source B", sourceB, true},
      {"a further protected input", other, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken before the run, so that an input truncated or rewritten under its old name is caught
    // too.
    const std::string before = readBytes(c.destination);
    outcome = {};
    auto config = configuration(movie, c.destination);
    config.song = song;
    config.songInRender = false;
    config.sourceB = sourceB;
    auto session = OVLExportSession::create(config);
    session->setOverwriteExisting(c.overwrite);
    // Only this input is listed here; the source, the song and Source B must be recognised from
    // the configuration alone.
    session->setProtectedInputURLs({other});
    runToEnd(session);
    expectExportError(outcome, 4, "Choose an output different from every input file.");
    EXPECT_EQ(readBytes(c.destination), before);
  }
  // Just the four inputs: a refused run leaves no partial movie or working folder beside them.
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"b.mov", "movie.mov", "other.mov", "song.m4a"}));
}

TEST_F(ExportTest, SourcesThatAreNoMovieAreRefused) {
  // The name ends like a movie's, so the refusal has to come from the contents.
  const auto text = writeText(folder / "notes.mov", "not a movie");
  const auto sound = sharedFile("tone.m4a", "-f lavfi -i sine=frequency=440:duration=0.3 -c:a aac");
  struct Case {
    std::filesystem::path source;
    long code;
    const char* message;
  } cases[] = {
      {text, 1, "Couldn't open this file: it isn't a movie Orvelune can read."},
      {sound, 2, "This file has no video track."},
  };
  for (const Case& c : cases) {
    outcome = {};
    start(configuration(c.source, folder / "out.mov"));
    expectExportError(outcome, c.code, c.message);
  }
  Error error;
  EXPECT_FALSE(OVLExportSession::validateSourceURL(sound, &error));
  EXPECT_EQ(error.domain, kMediaErrorDomain);
  // rfind from position 0 can match only at the start, so this compares the beginning and leaves
  // the rest of the message free.
  EXPECT_EQ(error.message.rfind("This file has no video track: it's sound only.", 0), 0u) << error.message;
  EXPECT_TRUE(OVLExportSession::validateSourceURL(testClip(0.2), &error));
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"notes.mov"});
}

TEST_F(ExportTest, RotatedMoviesAreExportedUpright) {
  const auto upright = testClip(0.2, "64x48", "25", "");
  // The streams are copied, so the stored pictures stay 64 × 48 and only the rotation tag differs.
  // A quarter turn applied on export swaps the sides to 48 × 64.
  const auto rotated = sharedFile("rotated.mp4", "-i '" + upright.string() + "' -c copy -metadata:s:v:0 rotate=90");
  start(configuration(rotated, folder / "upright.mov"));
  ASSERT_FALSE(outcome.error) << outcome.error->message;
  const auto video = probe(folder / "upright.mov", "v:0");
  EXPECT_EQ(video.at("width"), "48");
  EXPECT_EQ(video.at("height"), "64");
}

TEST_F(ExportTest, WhatCannotBeCarriedIsReportedWithTheFinishedFile) {
  const auto movie = testClip(1);
  const auto song = sharedFile("song.m4a", "-f lavfi -i sine=frequency=300:duration=3 -c:a aac");
  struct Case {
    const char* name;
    std::filesystem::path sourceB;
    double songOffset;
    const char* warning;
    int soundTracks;
  } cases[] = {
      {"an unreadable Source B", writeText(folder / "b.mov", "no movie"), 0,
       "source B movie unreadable: rendering without it", 1},
      {"a song after the movie's end", {}, 5, "song unreadable or outside the movie: exporting without sound", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    outcome = {};
    auto config = configuration(movie, folder / "carried.mp4", OVLExportCodec::H264);
    config.sourceB = c.sourceB;
    // The offset also decides whether there is a song at all. At 0 the clip keeps its own sound,
    // hence one track; at 5 the song starts after the 1 s movie ends, and the clip's sound does
    // not stand in for it, hence none.
    if (c.songOffset > 0) {
      config.song = song;
      config.songInRender = true;
      config.songOffset = c.songOffset;
    }
    start(config);
    ASSERT_FALSE(outcome.error) << outcome.error->message;
    // Compares the whole list, so a second or repeated warning fails as well.
    EXPECT_EQ(outcome.warnings, std::vector<std::string>{c.warning});
    EXPECT_EQ(streamCount(folder / "carried.mp4", "a"), c.soundTracks);
    std::filesystem::remove(folder / "carried.mp4");
  }
}

TEST_F(ExportTest, TheSongIsPlacedAndWrittenAsStereoAac) {
  // Six channels of noise at 48 kHz; song second 1 is heard at movie time 0.4.
  const auto song = sharedFile("surround.m4a",
                               "-f lavfi -i anoisesrc=sample_rate=48000:amplitude=0.5:duration=6 "
                               "-af \"pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0\" -c:a aac -b:a 384k");
  // Makes sure the input really has six channels; otherwise the stereo result below would prove no
  // downmix.
  ASSERT_EQ(probe(song, "a:0").at("channels"), "6");
  auto config = configuration(testClip(4), folder / "song.mp4", OVLExportCodec::H264);
  config.song = song;
  config.songInRender = true;
  // From second 1 the 6 s song has 5 s left, more than the 3.6 s of movie after 0.4, so it lasts
  // to the end.
  config.songIn = 1;
  config.songOffset = 0.4;
  start(config);
  ASSERT_FALSE(outcome.error) << outcome.error->message;
  const auto sound = probe(folder / "song.mp4", "a:0");
  EXPECT_EQ(sound.at("codec_name"), "aac");
  EXPECT_EQ(sound.at("channels"), "2");
  EXPECT_EQ(sound.at("sample_rate"), "48000");
  // The song was encoded at 384 kbit/s, so a track passed through at that rate would land above
  // the upper bound.
  const double bitRate = std::stod(sound.at("bit_rate"));
  EXPECT_GT(bitRate, 200000);
  EXPECT_LT(bitRate, 300000);
  // Silent until the song comes in (within one AAC frame).
  EXPECT_NEAR(firstSoundAt(folder / "song.mp4"), 0.4, 0.025);
}

}  // namespace
}  // namespace orvelune::media::test
