/*
 * Turns codec, picture size, frame rate and times into the numbers an export runs on; nothing here
 * keeps state, so calls may come in any order. Whether the codec is H.264 or HEVC decides the
 * container, the clamp on the bit rate and whether an average rate is given at all. The disk
 * estimate and the encoder's rate come from one shared calculation, so a change to it moves both.
 */
#include "export_plan.h"

#include <algorithm>
#include <cmath>

namespace orvelune::media::exporting {

namespace {

// Bits per pixel per frame of each codec, for the estimate and the
// encoders' average rates.
double bitsPerPixel(OVLExportCodec codec) {
  switch (codec) {
    case OVLExportCodec::ProRes422HQ: return 3.5;
    case OVLExportCodec::ProRes4444: return 5.3;
    case OVLExportCodec::H264: return 0.2;
    case OVLExportCodec::HEVC: return 0.14;
  }
  return 0;
}

bool isLongGop(OVLExportCodec codec) { return codec == OVLExportCodec::H264 || codec == OVLExportCodec::HEVC; }

double codecBitRate(OVLExportCodec codec, int width, int height, double frameRate) {
  const double bits = frameRate * double(width) * double(height) * bitsPerPixel(codec);
  // H.264 at 1920x1080 and 30 fps gives about 12.4 Mbit/s and passes unchanged; at 640x360 it
  // gives about 1.4 and is raised to 8.
  return isLongGop(codec) ? std::clamp(bits, 8e6, 120e6) : bits;
}

}  // namespace

MovieContainer containerFor(OVLExportCodec codec) {
  return isLongGop(codec) ? MovieContainer::MPEG4 : MovieContainer::QuickTime;
}

MovieVideoCodec videoCodecFor(OVLExportCodec codec) {
  switch (codec) {
    case OVLExportCodec::ProRes422HQ: return MovieVideoCodec::ProRes422HQ;
    case OVLExportCodec::ProRes4444: return MovieVideoCodec::ProRes4444;
    case OVLExportCodec::H264: return MovieVideoCodec::H264High;
    case OVLExportCodec::HEVC: return MovieVideoCodec::HEVC;
  }
  return MovieVideoCodec::ProRes422HQ;
}

std::int64_t averageBitRate(OVLExportCodec codec, int width, int height, double frameRate) {
  if (!isLongGop(codec)) return 0;
  return std::llround(codecBitRate(codec, width, height, frameRate));
}

double bytesNeeded(OVLExportCodec codec, int width, int height, double frameRate, bool withSound,
                   double durationSeconds) {
  const double bits = codecBitRate(codec, width, height, frameRate) + (withSound ? kAudioBitsPerSecond : 0.0);
  return bits * 0.125 * std::max(durationSeconds, 0.0);
}

bool endsShort(double reached, double declared, double slack) {
  if (!std::isfinite(declared) || !(declared > 0)) return false;
  return reached + slack < declared;
}

double clampTreatmentSeconds(double seconds) {
  return std::isfinite(seconds) ? std::clamp(seconds, 0.0, kMaxTreatmentSeconds) : 0.0;
}

std::int64_t warmupFrameCount(double warmupSeconds, double frameRate) {
  const double frames = std::ceil(warmupSeconds * frameRate);
  // Written negated so that NaN also gives 0; the cap at 1e9 below keeps an infinite count from
  // overflowing the cast.
  if (!(frames >= 1)) return 0;
  return std::min<std::int64_t>(std::int64_t(std::min(frames, 1e9)), kMaxWarmupFrames);
}

std::int64_t frameIndexAt(double seconds, double frameRate) {
  const double index = std::round(seconds * frameRate);
  return std::isfinite(index) ? std::int64_t(index) : 0;
}

double seamWeight(double presentationSeconds, bool finalFrame, double firstSeconds, double lastSeconds,
                  double blendSeconds) {
  if (finalFrame) return 1;
  const double p = presentationSeconds - firstSeconds;
  if (!std::isfinite(p) || !std::isfinite(lastSeconds) || !(lastSeconds > 0) || !std::isfinite(blendSeconds) ||
      !(blendSeconds > 0)) {
    return 0;
  }
  // Both p and lastSeconds count from the first frame. With a last of 10 and a blend of 1, p =
  // 9.25 gives x = 0.25 and a weight of about 0.16. The checks above keep the window over zero for
  // the division.
  const double window = std::min(lastSeconds * 0.5, blendSeconds);
  const double x = std::clamp((p - (lastSeconds - window)) / window, 0.0, 1.0);
  return x * x * (3 - 2 * x);
}

SongRange songRange(double songDuration, double movieDuration, double songIn, double songOut, double songOffset) {
  const double end = songOut > songIn ? std::min(songDuration, songOut) : songDuration;
  SongRange range;
  // With songIn 10, songOffset 5 and a 60 s movie, a long song plays from 10 to 65, shifted by -5,
  // so it is heard from 5 to 60. An offset of -5 begins at 15 instead, heard at 0.
  range.stop = std::min(movieDuration + songIn - songOffset, end);
  range.begin = std::max(songIn, songIn - songOffset);
  range.shift = songOffset - songIn;
  return range;
}

MovieAudioSettings aacSettingsFor(int trackRate, int trackChannels) {
  MovieAudioSettings settings;
  settings.channels = trackChannels == 1 || trackChannels == 2 ? trackChannels : 2;
  settings.sampleRate = std::min(trackRate > 0 ? trackRate : kMaxAudioRate, kMaxAudioRate);
  settings.bitRate = settings.channels == 1 ? 128000 : 256000;
  return settings;
}

PreviewSize previewSize(int width, int height) {
  const double scale = std::min(double(kPreviewWidth) / std::max(width, 1), 1.0);
  // The floor of 1 keeps a very flat picture from rounding to no height: 4000x1 becomes 960x1.
  return {std::max(1, int(std::lround(width * scale))), std::max(1, int(std::lround(height * scale)))};
}

}  // namespace orvelune::media::exporting
