/*
 * Checks, from a table of given and expected lists, that song segments come out sorted by movie
 * time, with overlaps cut and unusable entries dropped.
 */
#include "song_segments.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvelune::media {

// This and the printer stay outside the unnamed namespace, so that gtest and std::vector find them
// by argument-dependent lookup.
bool operator==(const OVLSongSegment& a, const OVLSongSegment& b) {
  return a.songStart == b.songStart && a.songEnd == b.songEnd && a.movieTime == b.movieTime;
}

void PrintTo(const OVLSongSegment& s, std::ostream* out) {
  *out << "{" << s.songStart << ", " << s.songEnd << ", " << s.movieTime << "}";
}

namespace {

TEST(SongSegments, AreLaidInMovieOrderWithoutOverlap) {
  // The values are song start, song end and movie time. {0, 10, 0} fills the movie up to 10, so
  // {5, 12, 8} loses its first 2 seconds and becomes {7, 12, 10}.
  const struct {
    const char* name;
    std::vector<OVLSongSegment> given, laid;
  } cases[] = {
      {"out of order", {{5, 6, 20}, {0, 2, 1}}, {{0, 2, 1}, {5, 6, 20}}},
      {"overlap cut from the front", {{0, 10, 0}, {5, 12, 8}}, {{0, 10, 0}, {7, 12, 10}}},
      {"covered by the one before", {{0, 10, 0}, {3, 5, 2}}, {{0, 10, 0}}},
      // The covered one must not let the next overlap the first.
      {"after a covered one", {{0, 10, 0}, {3, 5, 2}, {20, 25, 6}}, {{0, 10, 0}, {24, 25, 10}}},
      {"empty and reversed", {{3, 3, 0}, {5, 4, 1}, {1, 2, 9}}, {{1, 2, 9}}},
      {"not a number", {{NAN, 2, 0}, {0, INFINITY, 1}, {0, 1, 5}}, {{0, 1, 5}}},
      {"none", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(detail::prepareSongSegments(c.given), c.laid);
  }
}

}  // namespace
}  // namespace orvelune::media
