/*
 * Lays songs into real movie files and examines the results with ffprobe and ffmpeg. Each test
 * copies a shared movie into a fresh folder, calls mux, which waits for the completion on the
 * pumped main queue, and then compares streams, packet digests, silences and folder contents. The
 * failure tests check that the movie's bytes stay the same and that no extra file remains.
 */
#include "orvelune/media/song_mux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <thread>

#include "media_files.h"
#include "orvelune/exec/queue.h"

namespace orvelune::media {
namespace {

// 20 s of picture, no sound, as a recording comes out.
std::filesystem::path recording() {
  return test::sharedFile("recording.mov", "-f lavfi -i testsrc2=s=64x48:r=25:d=20 -c:v libx264 -g 25");
}

// 32 s of song, silent except for a tone from song second 22 to 28.
std::filesystem::path song() {
  // The commas are escaped because a bare comma separates filters in ffmpeg. The expression
  // appears twice, split by |, once for each channel, and the double quotes keep the shell from
  // reading | and the brackets.
  const std::string tone = "if(gte(t\\,22)*lt(t\\,28)\\,0.5*sin(2*PI*440*t)\\,0)";
  return test::sharedFile("song.flac", "-f lavfi -i \"aevalsrc=" + tone + "|" + tone + ":s=48000:d=32\"");
}

struct Outcome {
  std::optional<AudioError> error;
  std::vector<std::string> warnings;
  // A count rather than a flag, so that a completion called twice shows up.
  int calls = 0;
  bool onMainThread = false;
};

Outcome mux(const std::filesystem::path& movie, const std::filesystem::path& songFile,
            std::vector<OVLSongSegment> segments) {
  // The test needs the main queue to be the pumped kind; with another kind the cast gives null and
  // there is nothing to pump.
  auto main = std::dynamic_pointer_cast<exec::PumpedMainQueue>(exec::mainQueue());
  Outcome outcome;
  // This thread pumps the queue below, so it is the one that has to run the completion.
  const auto thread = std::this_thread::get_id();
  OVLMuxSongIntoMovie(movie, songFile, std::move(segments),
                      [&](const std::optional<AudioError>& error, const std::vector<std::string>& warnings) {
                        outcome.error = error;
                        outcome.warnings = warnings;
                        outcome.onMainThread = std::this_thread::get_id() == thread;
                        ++outcome.calls;
                      });
  // The queue has not been pumped yet, so a call counted here would have bypassed it.
  EXPECT_EQ(outcome.calls, 0);  // it returns at once
  EXPECT_TRUE(main->pumpUntil([&] { return outcome.calls > 0; }, std::chrono::seconds(60)));
  // One more round lets a second completion surface before the count is returned.
  main->pump();
  return outcome;
}

TEST(SongMux, LaysTheSongAtItsMovieTimesAndCopiesTheVideo) {
  // A segment is song start, song end, movie time. In the second case song 22 to 28 at movie 10
  // sounds from 10 to 16, and song 22 to 24 at movie 2 from 2 to 4, which leaves 0 to 2, 4 to 10
  // and 16 to 20 silent.
  const struct {
    const char* name;
    std::vector<OVLSongSegment> segments;
    std::vector<std::pair<double, double>> silent;  // within the 20 s
  } cases[] = {
      // Song seconds 20 to 30 at movie seconds 5 to 15: the tone (song 22
      // to 28) sounds from 7 to 13.
      {"one segment", {{20, 30, 5}}, {{0, 7}, {13, 20}}},
      {"given out of order", {{22, 28, 10}, {22, 24, 2}}, {{0, 2}, {4, 10}, {16, 20}}},
  };
  const std::string originalVideo = test::videoPacketDigests(recording());
  ASSERT_FALSE(originalVideo.empty());
  const auto originalStreams = test::probeStreams(recording());
  ASSERT_EQ(originalStreams.size(), 1u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto folder = test::freshFolder("mux");
    const auto movie = test::copyInto(folder, recording(), "take.mov");
    // A file of the user's under the name the mux once used for its output.
    std::ofstream(folder / "take.withsong.mov") << "keep me";

    const Outcome outcome = mux(movie, song(), c.segments);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.onMainThread);
    ASSERT_FALSE(outcome.error.has_value()) << outcome.error->message;
    EXPECT_TRUE(outcome.warnings.empty());

    const auto streams = test::probeStreams(movie);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0], originalStreams[0]);
    // Equal digests for every packet show that the video was copied, not encoded again.
    EXPECT_EQ(test::videoPacketDigests(movie), originalVideo);
    // The fields come in ffprobe's own order, not in the order probeStreams asks for them.
    EXPECT_NE(streams[1].find("codec_name=aac|codec_type=audio|sample_rate=48000|channels=2"), std::string::npos)
        << streams[1];

    const auto silences = test::silences(movie);
    ASSERT_EQ(silences.size(), c.silent.size());
    for (std::size_t i = 0; i < silences.size(); ++i) {
      EXPECT_NEAR(silences[i].first, c.silent[i].first, 0.05) << i;
      // A silence lasting to the end of the file may have NaN as its end, in which case only its
      // start is compared.
      if (!std::isnan(silences[i].second)) {
        EXPECT_NEAR(silences[i].second, c.silent[i].second, 0.05) << i;
      }
    }
    // Besides the movie only the user's file may be there, so a temporary file left by the mux
    // would fail this.
    EXPECT_EQ(test::namesIn(folder), (std::vector<std::string>{"take.mov", "take.withsong.mov"}));
    EXPECT_EQ(test::readBytes(folder / "take.withsong.mov"), "keep me");
  }
}

TEST(SongMux, EncodesTheSongAsStereoAacAt256Kilobits) {
  const auto folder = test::freshFolder("bitrate");
  const auto movie = test::copyInto(
      folder, test::sharedFile("short.mov", "-f lavfi -i testsrc2=s=64x48:r=25:d=4 -c:v libx264"), "take.mov");
  // Mono at 44100 Hz, so the stereo 48000 Hz result has to come from a conversion. Noise is hard
  // to compress, which keeps the encoder near its target rate; silence would fall far below it.
  const auto noise = test::sharedFile("noise.flac", "-f lavfi -i anoisesrc=d=5:a=0.5:r=44100 -ac 1");
  const Outcome outcome = mux(movie, noise, {{0, 4, 0}});
  ASSERT_FALSE(outcome.error.has_value()) << outcome.error->message;
  const std::string audio = test::probeStreams(movie).back();
  ASSERT_NE(audio.find("codec_name=aac|codec_type=audio|sample_rate=48000|channels=2|bit_rate="), std::string::npos)
      << audio;
  // bit_rate is the last field of the line, so the number follows the last equals sign.
  const double rate = std::stod(audio.substr(audio.rfind('=') + 1));
  EXPECT_NEAR(rate, 256000, 25000);
}

TEST(SongMux, NothingToLayLeavesTheMovieAlone) {
  const auto picture = test::sharedFile("picture.mp4", "-f lavfi -i testsrc2=s=64x48:r=25:d=1 -c:v libx264");
  // Each case lacks one thing the mux needs, and all expect the same error. {5, 5} has no length
  // and {9, 3} ends before it starts, so both count as empty.
  const struct {
    const char* name;
    std::filesystem::path movie;  // copied in as take.mov; empty: none there
    std::filesystem::path songFile;
    std::vector<OVLSongSegment> segments;
  } cases[] = {
      {"no segments", recording(), song(), {}},
      {"only empty segments", recording(), song(), {{5, 5, 0}, {9, 3, 1}}},
      {"movie without video", song(), song(), {{20, 30, 5}}},
      {"song without sound", recording(), picture, {{20, 30, 5}}},
      {"song missing", recording(), "/nonexistent/song.flac", {{20, 30, 5}}},
      {"movie missing", {}, song(), {{20, 30, 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto folder = test::freshFolder("nothing");
    const auto movie = c.movie.empty() ? folder / "take.mov" : test::copyInto(folder, c.movie, "take.mov");
    // With no movie there both reads give an empty string, so the folder count of 0 is what shows
    // that none was created.
    const std::string before = test::readBytes(movie);
    const Outcome outcome = mux(movie, c.songFile, c.segments);
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->message, "Nothing to lay the song onto.");
    EXPECT_EQ(outcome.error->domain, "studio.quillfen.orvelune.audio");
    EXPECT_EQ(outcome.error->code, 1);
    EXPECT_EQ(test::readBytes(movie), before);
    EXPECT_EQ(test::namesIn(folder).size(), c.movie.empty() ? 0u : 1u);
  }
}

TEST(SongMux, AMovieThatCannotBeWrittenStaysAsItWasWithNothingLeftBehind) {
  const auto folder = test::freshFolder("unwritable");
  // QuickTime files cannot hold VP8 video.
  const auto movie = test::copyInto(
      folder, test::sharedFile("vp8.webm", "-f lavfi -i testsrc2=s=64x48:r=25:d=1 -c:v libvpx"), "take.webm");
  const std::string before = test::readBytes(movie);
  // The segment and the song are usable, so this gets past the checks of the test above and fails
  // in the writing, which has its own message.
  const Outcome outcome = mux(movie, song(), {{20, 30, 0}});
  ASSERT_TRUE(outcome.error.has_value());
  EXPECT_EQ(outcome.error->message, "Couldn't write the recording with its song.");
  EXPECT_EQ(test::readBytes(movie), before);
  // A partly written output must be gone as well, leaving the movie alone in its folder.
  EXPECT_EQ(test::namesIn(folder), std::vector<std::string>{"take.webm"});
}

}  // namespace
}  // namespace orvelune::media
