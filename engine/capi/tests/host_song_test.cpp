// Source B, the song and the analysed sound across the interface: argument
// checks with their messages, and what reaches the renderer.
#include <cmath>
#include <limits>

#include "clips.h"
#include "host.h"
#include "host_fixture.h"
#include "media_files.h"

namespace orvelune::capi::testing {
namespace {

// Drives Source B, the song and the choice of analysed sound through the C calls, then looks at
// the renderer behind the handle to see what took effect. The fixture's loaders turn a path into
// the pointer and length the interface takes, and its media files are made by the test helpers.
// Several tests read the renderer after a refusal, because a refused call has to leave the earlier
// state in place.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class HostSongTest : public HostTest {
 protected:
  static std::filesystem::path still() {
    return media::test::makeClip("still", "-f lavfi -i \"testsrc2=s=16x12\" -frames:v 1", ".png");
  }
  static std::filesystem::path tone() {
    return media::test::sharedFile("song-tone.m4a", "-f lavfi -i sine=frequency=440:duration=0.5 -c:a aac");
  }
  ov_status loadSourceB(const std::filesystem::path& file) {
    // Held in a local so that the bytes outlive the call: file.string() returns a temporary, and
    // the interface takes a bare pointer and a length.
    const std::string path = file.string();
    return ov_host_load_source_b(host, path.data(), path.size());
  }
  ov_status loadSong(const std::filesystem::path& file) {
    const std::string path = file.string();
    return ov_host_load_audio_file(host, path.data(), path.size());
  }
};

TEST_F(HostSongTest, EveryFunctionRefusesANullHost) {
  // Kept as functions, so that each call runs inside the loop and lastError() is read straight
  // after the call it belongs to. The 5 is the length of "a.png" and "a.wav" without the
  // terminator.
  const std::function<ov_status()> calls[] = {
      [] { return ov_host_load_source_b(nullptr, "a.png", 5); },
      [] { return ov_host_clear_source_b(nullptr); },
      [] { return ov_host_load_audio_file(nullptr, "a.wav", 5); },
      [] { return ov_host_set_audio_source(nullptr, 0); },
      [] { return ov_host_set_audio_file_playing(nullptr, true); },
      [] { return ov_host_set_song_placement(nullptr, 0, 1, 0, true); },
      [] { return ov_host_seek_audio_file(nullptr, 0); },
  };
  for (const auto& call : calls) {
    EXPECT_EQ(call(), OV_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(lastError(), "host is NULL");
  }
}

TEST_F(HostSongTest, SourceBLoadsClearsAndRefusesBadFiles) {
  // Seven counted bytes, the second of them a NUL. The explicit length carries the NUL to the
  // check; read as a C string, the path would end after the "a".
  EXPECT_EQ(ov_host_load_source_b(host, "a\0b.png", 7), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "path must be nonempty UTF-8 without NUL");

  // No separate existence test: a missing picture is a refused picture, a
  // missing file of no known kind an unsupported one.
  const auto folder = media::test::scratchFolder();
  EXPECT_EQ(loadSourceB(folder / "missing.png"), OV_STATUS_UNAVAILABLE);
  EXPECT_FALSE(lastError().empty());
  // This file exists and is refused for its kind, with a status that differs from the missing
  // picture's.
  EXPECT_EQ(loadSourceB(media::test::writeFile("notes.txt", "not a picture")), OV_STATUS_UNSUPPORTED);
  EXPECT_FALSE(host->renderer->hasSourceB());

  ASSERT_EQ(loadSourceB(still()), OV_STATUS_OK) << lastError();
  EXPECT_TRUE(host->renderer->hasSourceB());
  // A refused load keeps what was there.
  EXPECT_EQ(loadSourceB(folder / "missing.png"), OV_STATUS_UNAVAILABLE);
  EXPECT_TRUE(host->renderer->hasSourceB());

  ov_media* media = nullptr;
  ASSERT_EQ(ov_media_create(host, &media), OV_STATUS_OK) << lastError();
  // Slot 1 counts the starts for Source B. Reading it just before the clear means that the check
  // below sees only the clear's own step.
  const std::uint64_t before = host->mediaState->startRequests[1];
  EXPECT_EQ(ov_host_clear_source_b(host), OV_STATUS_OK);
  EXPECT_FALSE(host->renderer->hasSourceB());
  // A live Source B start still under way is superseded.
  EXPECT_EQ(host->mediaState->startRequests[1], before + 1);
  // The media object was made for this host, so it goes before TearDown destroys the host.
  ov_media_destroy(media);
}

TEST_F(HostSongTest, PlacementAndSeekTakeOnlyFiniteTimesInRange) {
  // The offset may be negative, as -2 shows, while -0.1 as in and -1 as out are refused. All zeros
  // are accepted. The last three rows spoil in, out and offset in turn with a value that is not
  // finite.
  const struct {
    double in, out, offset;
    bool accepted;
  } placements[] = {
      {1, 4, -2, true},  {0, 0, 0, true},      {-0.1, 4, 0, false}, {1, -1, 0, false},
      {kNaN, 4, 0, false}, {1, kInf, 0, false}, {1, 4, -kInf, false},
  };
  for (const auto& p : placements) {
    const ov_status status = ov_host_set_song_placement(host, p.in, p.out, p.offset, false);
    if (p.accepted) {
      EXPECT_EQ(status, OV_STATUS_OK) << p.in << " " << p.out << " " << p.offset;
      EXPECT_EQ(host->renderer->audioFileIn(), p.in);
      EXPECT_EQ(host->renderer->audioFileOffset(), p.offset);
    } else {
      EXPECT_EQ(status, OV_STATUS_INVALID_ARGUMENT) << p.in << " " << p.out << " " << p.offset;
      EXPECT_EQ(lastError(), "invalid song placement");
    }
  }
  // The last accepted placement stands.
  EXPECT_EQ(host->renderer->audioFileIn(), 0);
  // The loop passed false each time, so it is this call that turns audioFileInRender() on.
  ASSERT_EQ(ov_host_set_song_placement(host, 0.5, 2, 1, true), OV_STATUS_OK);
  EXPECT_TRUE(host->renderer->audioFileInRender());

  // -0.0 is not less than 0 and so counts as the start of the song, whereas -0.001 lies before it.
  const struct {
    double seconds;
    bool accepted;
  } seeks[] = {{0, true}, {-0.0, true}, {2.5, true}, {-0.001, false}, {kNaN, false}, {kInf, false}};
  for (const auto& s : seeks) {
    const ov_status status = ov_host_seek_audio_file(host, s.seconds);
    EXPECT_EQ(status, s.accepted ? OV_STATUS_OK : OV_STATUS_INVALID_ARGUMENT) << s.seconds;
    if (!s.accepted) {
      EXPECT_EQ(lastError(), "invalid song time");
    }
  }
}

TEST_F(HostSongTest, TheSongLoadsAndBecomesTheAnalysedSound) {
  // 4 is no source at all and so a wrong argument; 3 is a known source that has nothing to play
  // yet, hence the different status below.
  EXPECT_EQ(ov_host_set_audio_source(host, 4), OV_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(lastError(), "unknown audio source");
  // The song as source before there is one is the renderer's refusal.
  EXPECT_EQ(ov_host_set_audio_source(host, 3), OV_STATUS_UNAVAILABLE);
  EXPECT_EQ(lastError(), "Load an audio file first.");
  EXPECT_EQ(host->renderer->audioSource(), 0);

  EXPECT_EQ(loadSong(media::test::writeFile("song.txt", "not a song")), OV_STATUS_UNSUPPORTED);
  ASSERT_EQ(loadSong(tone()), OV_STATUS_OK) << lastError();
  EXPECT_EQ(host->renderer->audioFileURL(), tone());
  // Loading a song selects it: the source goes from 0 to 3 without a call to
  // ov_host_set_audio_source.
  EXPECT_EQ(host->renderer->audioSource(), 3);

  // The song does not hold on to the selection; another source can be chosen while it is loaded.
  EXPECT_EQ(ov_host_set_audio_source(host, 1), OV_STATUS_OK) << lastError();
  EXPECT_EQ(host->renderer->audioSource(), 1);
  EXPECT_EQ(ov_host_set_audio_source(host, 0), OV_STATUS_OK) << lastError();
  EXPECT_EQ(host->renderer->audioSource(), 0);

  // No sound is waited for. What counts is that both calls succeed and that the song is stopped
  // afterwards.
  EXPECT_EQ(ov_host_set_audio_file_playing(host, true), OV_STATUS_OK);
  EXPECT_EQ(ov_host_set_audio_file_playing(host, false), OV_STATUS_OK);
  EXPECT_FALSE(host->renderer->audioFilePlaying());
}

TEST_F(HostSongTest, TheLiveInputIsTakenOrRefusedWithTheSystemsReason) {
  // Without a sound server the input is refused; either way the status
  // follows the renderer.
  const ov_status status = ov_host_set_audio_source(host, 2);
  if (status == OV_STATUS_OK) {
    EXPECT_EQ(host->renderer->audioSource(), 2);
  } else {
    EXPECT_EQ(status, OV_STATUS_UNAVAILABLE);
    EXPECT_FALSE(lastError().empty());
    // A refusal must not leave the input selected, or the renderer would name a source it could
    // not open.
    EXPECT_NE(host->renderer->audioSource(), 2);
  }
}

}  // namespace
}  // namespace orvelune::capi::testing
