/*
 * Decides from plain numbers whether a recording may start, when a held one may begin writing, and
 * where the song belongs on its timeline. The three functions share no state and do not call one
 * another. An empty result means no objection, keep holding, or no song to lay under the
 * recording, in that order.
 */
#include "recording_rules.h"

#include <algorithm>
#include <cmath>

#include "orvelune/media/disk_space.h"

namespace orvelune::preview {

namespace {

// A segment shorter than this still moves the loop on, so that a song of
// almost no length cannot stall it.
constexpr double kMinimumStep = 0.01;

}  // namespace

RecordingSpace recordingSpaceFor(std::int64_t availableBytes) {
  RecordingSpace space;
  if (availableBytes < 0) return space;
  const std::string free = media::OVLByteCount(double(availableBytes));
  if (availableBytes < kRecordingRefusedBelowBytes) {
    space.refusal = "Only " + free + " is free on the recording's disk. Free some space and try again.";
  } else if (availableBytes < kRecordingWarnedBelowBytes) {
    space.warning = "Only " + free + " is free on the recording's disk: that's a few minutes of ProRes at most.";
  }
  return space;
}

HoldRelease recordingHoldRelease(const RecordingHold& hold) {
  const bool overdue = hold.heldSeconds > kRecordingHoldLimitSeconds;
  const bool atStart = hold.movieLoaded ? !hold.waitsForZero && hold.clockSeconds < 1 : hold.songStarted;
  if (!overdue && !atStart) return {};
  return {true, overdue};
}

std::vector<media::OVLSongSegment> songSegmentsForRecording(double recordedSeconds, double sync,
                                                            const RecordedSong& song) {
  const double in = song.songIn;
  const double end = song.songEnd;
  const double r = recordedSeconds;
  if (!(end > in) || std::isnan(sync) || !std::isfinite(r)) return {};

  if (song.movieOffset) {
    // Recording time = song time + c.
    const double c = *song.movieOffset - in - sync;
    // With the in point at 10, the end at 70, movie offset 5, sync 8 and 30 recorded seconds, c is
    // -13, so the song runs from 13 to 43 and starts at recording time 0.
    const double begin = std::max(in, -c);
    const double until = std::min(r - c, end);
    if (!(until > begin)) return {};
    return {{begin, until, c + begin}};
  }

  std::vector<media::OVLSongSegment> segments;
  double d = std::max(in - sync, 0.0);
  if (!(r > d)) return {};
  const double first = std::clamp(sync, in, end);
  // In point 10, end 20, sync 17 and 12 recorded seconds give 17 to 20 at 0, then the loop adds 10
  // to 19 at 3.
  double n = std::min(r - d, end - first);
  if (n > 0) segments.push_back({first, first + n, d});
  d += std::max(n, kMinimumStep);
  while (d < r) {
    n = std::min(r - d, end - in);
    if (n > 0) segments.push_back({in, in + n, d});
    d += std::max(n, kMinimumStep);
  }
  return segments;
}

}  // namespace orvelune::preview
