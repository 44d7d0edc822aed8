#include "song_segments.h"

#include <algorithm>
#include <cmath>

namespace orvelune::media::detail {

std::vector<OVLSongSegment> prepareSongSegments(std::vector<OVLSongSegment> segments) {
  std::erase_if(segments, [](const OVLSongSegment& segment) {
    return !std::isfinite(segment.songStart) || !std::isfinite(segment.songEnd) || !std::isfinite(segment.movieTime);
  });
  std::stable_sort(segments.begin(), segments.end(),
                   [](const OVLSongSegment& a, const OVLSongSegment& b) { return a.movieTime < b.movieTime; });
  // Measured against the furthest end so far, not only the previous
  // segment's: a segment cut to nothing must not let the next one overlap
  // the one before it.
  double playedUntil = -INFINITY;
  for (OVLSongSegment& segment : segments) {
    if (segment.movieTime < playedUntil) {
      segment.songStart += playedUntil - segment.movieTime;
      segment.movieTime = playedUntil;
    }
    playedUntil = std::max(playedUntil, segment.movieTime + (segment.songEnd - segment.songStart));
  }
  std::erase_if(segments, [](const OVLSongSegment& segment) { return !(segment.songStart < segment.songEnd); });
  return segments;
}

}  // namespace orvelune::media::detail
