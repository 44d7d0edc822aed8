// The numbers of a movie export that follow from its settings alone: the
// container and encoder of each codec, bit rates and the disk estimate, the
// sound to write, the feedback warm-up, frame indices, the loop seam's blend
// and the preview size.
#pragma once

#include <cstdint>

#include "orvelune/export/export_session.h"
#include "orvelune/media/movie_writer.h"

namespace orvelune::media::exporting {

inline constexpr double kMaxTreatmentSeconds = 2.0;
inline constexpr std::int64_t kMaxWarmupFrames = 120;
inline constexpr int kPreviewWidth = 960;
inline constexpr int kMaxAudioRate = 48000;
inline constexpr double kAudioBitsPerSecond = 256000;  // in the disk estimate

MovieContainer containerFor(OVLExportCodec codec);
MovieVideoCodec videoCodecFor(OVLExportCodec codec);

// The average bit rate asked of the H.264 and HEVC encoders (0 for ProRes).
std::int64_t averageBitRate(OVLExportCodec codec, int width, int height, double frameRate);
// Bytes the movie will take, about: the codec's bit rate, the sound's when
// there is sound, over the duration.
double bytesNeeded(OVLExportCodec codec, int width, int height, double frameRate, bool withSound,
                   double durationSeconds);

// Whether a movie whose pictures end at `reached` seconds falls short of the
// `declared` ones by more than `slack` seconds.
bool endsShort(double reached, double declared, double slack);

// Warm-up and loop-blend seconds as the run uses them: 0 unless finite,
// at most 2.
double clampTreatmentSeconds(double seconds);
// Frames rendered before the first written one to settle the feedback.
std::int64_t warmupFrameCount(double warmupSeconds, double frameRate);

// round(seconds · rate), halves away from zero.
std::int64_t frameIndexAt(double seconds, double frameRate);

// How far a written frame is blended towards the movie's first frame: 1 on
// the final frame; otherwise a smoothstep over the last min(last / 2, blend)
// seconds of the video track, 0 before them and whenever a value is unusable.
double seamWeight(double presentationSeconds, bool finalFrame, double firstSeconds, double lastSeconds,
                  double blendSeconds);

// The part of the song the movie carries: song seconds [begin, stop), heard
// `shift` seconds later on the movie's timeline.
struct SongRange {
  double begin = 0;
  double stop = 0;
  double shift = 0;
  bool empty() const { return !(stop > begin); }
};
SongRange songRange(double songDuration, double movieDuration, double songIn, double songOut, double songOffset);

// The AAC track made from a sound track of `trackRate` and `trackChannels`
// (0 when unknown).
MovieAudioSettings aacSettingsFor(int trackRate, int trackChannels);

// A preview at most 960 pixels wide, never enlarged.
struct PreviewSize {
  int width = 0;
  int height = 0;
};
PreviewSize previewSize(int width, int height);

}  // namespace orvelune::media::exporting
