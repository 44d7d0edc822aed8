// Writes a QuickTime or MPEG-4 movie: one video track encoded from RGB
// pictures (ProRes 422 HQ or 4444, H.264 High, HEVC) tagged Rec. 709, and
// optionally one sound track, either AAC encoded from float samples or
// compressed packets copied as they are.
//
// The video and the sound may be appended from two threads. Each side asks
// isReadyForMoreMediaData before it appends: a side that runs more than a
// second ahead of the other waits, so that the file interleaves without
// holding seconds of frames in memory.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

#include "orvelune/media/pixel_buffer.h"
#include "orvelune/status.h"

struct AVCodecParameters;
struct AVPacket;

namespace orvelune::media {

enum class MovieContainer { QuickTime, MPEG4 };

enum class MovieVideoCodec { ProRes422HQ, ProRes4444, H264High, HEVC };


struct MovieVideoSettings {
  MovieVideoCodec codec = MovieVideoCodec::ProRes422HQ;
  int width = 0;
  int height = 0;
  // Layout of the appended pictures: BGRA8 or RGBA16 (full range).
  PixelFormat pixels = PixelFormat::BGRA8;
  // Ticks per second of the frame times.
  int timescale = 90000;
  // Expected frames per second; 0 when unknown.
  double frameRate = 0;
  // H.264 and HEVC only: average bits per second and the longest stretch
  // between key frames.
  std::int64_t averageBitRate = 0;
  double maxKeyFrameIntervalSeconds = 0;
  ColorTags color = kRec709Tags;
  // The encoder's own threads at the lowest priority, for work that no clock
  // paces: they then take the cores a renderer beside them leaves idle
  // instead of holding its passes back.
  bool lowPriorityEncoder = false;
};

// AAC encoded from interleaved float samples.
struct MovieAudioSettings {
  int sampleRate = 48000;
  int channels = 2;
  std::int64_t bitRate = 256000;
};

class MovieWriter {
 public:
  enum class Track { Video, Audio };
  // How far one track may run ahead of the other.
  static constexpr double kInterleaveSeconds = 1.0;

  // Creates the file. None with `status` set when it cannot be made.
  static std::unique_ptr<MovieWriter> create(const std::filesystem::path& path, MovieContainer container,
                                             Status& status);
  ~MovieWriter();
  MovieWriter(const MovieWriter&) = delete;
  MovieWriter& operator=(const MovieWriter&) = delete;

  // Before start: one video track, then at most one sound track. A failure
  // of addVideo means the encoder refused these settings.
  Status addVideo(const MovieVideoSettings& settings);
  Status addAudio(const MovieAudioSettings& settings);
  // Packets of a track described by `parameters`, whose times count in
  // `timeBaseNumerator` / `timeBaseDenominator` seconds.
  Status addAudioPassthrough(const AVCodecParameters& parameters, int timeBaseNumerator, int timeBaseDenominator);
  // Whether the container can carry that compressed sound as it is.
  bool canPassThrough(const AVCodecParameters& parameters) const;

  // Writes the header. Frames and samples before `sessionStartTicks` (video
  // ticks) are left out; the movie's time 0 is that instant.
  Status start(std::int64_t sessionStartTicks = 0);

  // One picture shown from `ticks` on, later than the previous one.
  Status appendVideo(const std::uint8_t* pixels, std::uint64_t bytesPerRow, std::int64_t ticks);
  // Samples heard from `seconds` on (the first call places the sound; the
  // samples of later calls follow without a gap).
  Status appendAudioSamples(const float* interleaved, std::size_t frames, double seconds);
  // One packet of the passed-through track, its times in its own time base.
  Status appendAudioPacket(AVPacket& packet);
  // The track gets nothing more.
  void markFinished(Track track);

  // Any thread.
  bool isReadyForMoreMediaData(Track track) const;
  // Waits until the track may append, the writer failed or `cancel` turns
  // true; true when the track may append.
  bool waitUntilReady(Track track, const std::atomic<bool>& cancel) const;

  // Ends every track, the last frame lasting until `endTicks` (at least one
  // tick; 0: one frame at the expected rate), and writes the index. Once.
  Status finish(std::int64_t endTicks = 0);
  // Stops writing; what is in the file is left unfinished.
  void cancel();

  bool failed() const { return failed_.load(); }
  Status error() const;
  std::int64_t appendedFrames() const { return appendedFrames_; }
  bool hasAudio() const;

#ifdef ORVELUNE_QA_HOOKS
  // Video appends after the first `frames` fail as on a full disk.
  void failAppendsAfterForTesting(std::int64_t frames) { failAfter_ = frames; }
#endif

 private:
  struct Impl;
  MovieWriter();
  Status fail(Status status);
  Status writePacket(AVPacket* packet, int stream);
  Status drainVideo(bool flushing);
  Status writeHeldVideo(bool finishing, std::int64_t endTicks);
  Status encodeAudio(bool flushing);
  void advanced(Track track, double seconds);

  std::unique_ptr<Impl> impl_;
  std::atomic<bool> failed_{false};
  std::int64_t appendedFrames_ = 0;
  std::int64_t failAfter_ = -1;

  mutable std::mutex mutex_;  // the muxer, the error and the progress of each track
  mutable std::condition_variable progressed_;
};

}  // namespace orvelune::media
