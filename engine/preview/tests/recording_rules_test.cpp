// The rules of a live recording: the disk-space gate, the release of a held
// recording and the song segments under a finished one.
#include "recording_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace orvelune::media {

// Declared in the type's own namespace so that argument-dependent lookup finds it when std::vector
// compares its elements. The comparison is exact, which suits the whole-number times in the table
// below.
bool operator==(const OVLSongSegment& a, const OVLSongSegment& b) {
  return a.songStart == b.songStart && a.songEnd == b.songEnd && a.movieTime == b.movieTime;
}

// GoogleTest finds this by the same lookup and uses it to print the segments of a failed
// comparison.
void PrintTo(const OVLSongSegment& s, std::ostream* out) {
  *out << "{" << s.songStart << ", " << s.songEnd << ", " << s.movieTime << "}";
}

}  // namespace orvelune::media

namespace orvelune::preview {
namespace {

constexpr std::int64_t MiB = 1 << 20;
constexpr std::int64_t GiB = std::int64_t(1) << 30;

// The limits are binary but the messages decimal: 256 MiB is 268,435,456 bytes, shown as 268.4 MB.
// Exactly 256 MiB is accepted with a warning and one byte less is refused; exactly 2 GiB gives no
// warning.
TEST(RecordingSpace, RefusesBelowAQuarterGigabyteAndWarnsBelowTwo) {
  const struct {
    std::int64_t available;
    const char* refusal;
    const char* warning;
  } cases[] = {
      {200 * MiB, "Only 209.7 MB is free on the recording's disk. Free some space and try again.", nullptr},
      {256 * MiB - 1, "Only 268.4 MB is free on the recording's disk. Free some space and try again.", nullptr},
      {256 * MiB, nullptr, "Only 268.4 MB is free on the recording's disk: that's a few minutes of ProRes at most."},
      {1 * GiB, nullptr, "Only 1.07 GB is free on the recording's disk: that's a few minutes of ProRes at most."},
      {2 * GiB, nullptr, nullptr},
      {3 * GiB, nullptr, nullptr},
      {-1, nullptr, nullptr},  // the volume tells nothing: the writer finds out
  };
  for (const auto& c : cases) {
    const RecordingSpace space = recordingSpaceFor(c.available);
    // A null in the table stands for no message. It is turned into nullopt first, since a
    // std::string must not be built from a null pointer.
    EXPECT_EQ(space.refusal, c.refusal ? std::optional<std::string>(c.refusal) : std::nullopt) << c.available;
    EXPECT_EQ(space.warning, c.warning ? std::optional<std::string>(c.warning) : std::nullopt) << c.available;
  }
}

// The time limit lies between the rows: 1.9 still holds, 2.1 and 2.5 release. Only those two
// timed-out rows also set stopWaitingForZero; a normal start releases without it.
TEST(RecordingHold, EndsAtTheStartOfTheMovieOrTheSongOrAfterTwoSeconds) {
  const struct {
    const char* name;
    RecordingHold hold;
    HoldRelease release;
  } cases[] = {
      {"movie still seeking", {true, true, 0.2, false, 0.5}, {false, false}},
      {"movie parked near its start", {true, false, 0.5, false, 0.5}, {true, false}},
      {"movie parked but the clock ran on", {true, false, 1.0, false, 0.5}, {false, false}},
      {"movie never parked", {true, true, 7.0, false, 2.1}, {true, true}},
      {"song not started", {false, false, 3.0, false, 1.9}, {false, false}},
      {"song started", {false, false, 3.0, true, 0.4}, {true, false}},
      {"song never started", {false, false, 3.0, false, 2.5}, {true, true}},
  };
  for (const auto& c : cases) {
    const HoldRelease release = recordingHoldRelease(c.hold);
    EXPECT_EQ(release.release, c.release.release) << c.name;
    EXPECT_EQ(release.stopWaitingForZero, c.release.stopWaitingForZero) << c.name;
  }
}

// First row: 20 seconds recorded with the song at 10 in a loop from 4 to 12. It plays 10 to 12 at
// movie time 0, whole loops at 2 and 10, then 4 to 6 at 18, which fills the 20. In the second row
// the song is at 1, so its in point at 4 comes 3 seconds into the movie.
TEST(RecordingSongSegments, FollowTheLoopingSongOrTheMovie) {
  using Segments = std::vector<media::OVLSongSegment>;
  const struct {
    const char* name;
    double recorded, sync;
    // Without a third value the song loops; with one it plays once, placed at that movie time. For
    // {5, 20, 0.0} and a sync of 3 the recording begins 3 seconds into the song, giving 8 to 20 at
    // 0.
    RecordedSong song;
    Segments segments;
  } cases[] = {
      {"loop from the middle", 20, 10, {4, 12, std::nullopt}, {{10, 12, 0}, {4, 12, 2}, {4, 12, 10}, {4, 6, 18}}},
      {"loop begun before the in point", 5, 1, {4, 12, std::nullopt}, {{4, 6, 3}}},
      {"recording over before the song", 2, 1, {4, 12, std::nullopt}, {}},
      {"movie", 30, 0, {1, 20, 2.0}, {{1, 20, 2}}},
      {"movie whose song began before the recording", 30, 3, {5, 20, 0.0}, {{8, 20, 0}}},
      {"movie whose song lies after the recording", 1, 0, {0, 20, 5.0}, {}},
      {"song time unknown", 20, NAN, {4, 12, std::nullopt}, {}},
      {"empty song", 20, 0, {4, 4, std::nullopt}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(songSegmentsForRecording(c.recorded, c.sync, c.song), c.segments) << c.name;
  }
}

}  // namespace
}  // namespace orvelune::preview
