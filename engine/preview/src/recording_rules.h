// The rules of a live recording that need no renderer: the disk-space gate,
// when a recording held for the song or the movie may start writing, and
// which stretches of the song lie under a finished recording.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orvelune/media/song_mux.h"

namespace orvelune::preview {

// Below this a recording is refused, below the next it starts with a warning.
inline constexpr std::int64_t kRecordingRefusedBelowBytes = 268'435'456;
inline constexpr std::int64_t kRecordingWarnedBelowBytes = 2'147'483'648;

struct RecordingSpace {
  std::optional<std::string> refusal;
  std::optional<std::string> warning;
};
// What the free bytes on the destination's volume allow. A volume that
// reports nothing (negative) is not judged: the writer finds out.
RecordingSpace recordingSpaceFor(std::int64_t availableBytes);

// A recording that carries the song waits until the movie has been parked
// near its start, or without a movie until the song's first pass began, or
// at most this long.
inline constexpr double kRecordingHoldLimitSeconds = 2.0;

struct RecordingHold {
  bool movieLoaded = false;
  bool waitsForZero = false;  // the movie has not been parked near its start yet
  double clockSeconds = 0;
  bool songStarted = false;
  double heldSeconds = 0;
};
struct HoldRelease {
  bool release = false;
  bool stopWaitingForZero = false;
};
HoldRelease recordingHoldRelease(const RecordingHold& hold);

// The song's placement as the recording saw it: the loop or in point, the
// song's end, and with a movie the movie time at which the in point plays.
struct RecordedSong {
  double songIn = 0;
  double songEnd = 0;
  std::optional<double> movieOffset;  // none: the song loops on its own clock
};
// `sync` is the song time (movie time over a movie) of the recording's
// first frame; not a number: unknown, and the recording keeps its own sound.
std::vector<media::OVLSongSegment> songSegmentsForRecording(double recordedSeconds, double sync,
                                                            const RecordedSong& song);

}  // namespace orvelune::preview
