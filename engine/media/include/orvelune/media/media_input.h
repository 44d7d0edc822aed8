// The one way into FFmpeg for movie files: local regular files only, the
// file protocol only, a fixed list of demuxers, and every blocking call
// bounded by a deadline.
#pragma once

#include <atomic>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "orvelune/media/decode_settings.h"
#include "orvelune/media/upright_converter.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace orvelune::media::detail {

// Containers of movies and of the sound files users drop by mistake (so the
// sound-only answer can be given). Playlists, image sequences, concatenation
// and network formats are not on it.
extern const char* const kDemuxerWhitelist;

double hostSeconds();  // CLOCK_MONOTONIC

enum class OpenFailure {
  TimedOut,    // the deadline passed
  Unreadable,  // the system refused the file; `reason` says why
  NotAMovie,   // no demuxer we accept understands it, or it is damaged
};

struct OpenError {
  OpenFailure failure = OpenFailure::NotAMovie;
  std::string reason;  // empty unless Unreadable
};

class MediaInput {
 public:
  // `cancel`, when given, ends every blocking call once it turns true.
  static std::unique_ptr<MediaInput> open(const std::filesystem::path& path, double limitSeconds,
                                          OpenError* error, const std::atomic<bool>* cancel = nullptr);
  ~MediaInput();

  AVFormatContext* format() const { return format_; }
  int videoStream() const { return videoStream_; }  // -1 when there is none
  bool hasAudio() const { return hasAudio_; }
  double duration() const;  // seconds; NaN when unknown
  // Seconds from the stream's start at which its data runs out of the file,
  // for a file cut short after its index was written; infinity when all of
  // it is there or the container does not tell.
  double dataEnd(int stream) const;
  // Whether the container lists every sample and where it lies up front.
  bool indexesSamples() const;

  // Bounds the blocking calls that follow; 0 or less removes the bound.
  void setDeadline(double limitSeconds);
  bool deadlinePassed() const;
 private:
  MediaInput() = default;
  static int interrupted(void* self);

  AVFormatContext* format_ = nullptr;
  int videoStream_ = -1;
  bool hasAudio_ = false;
  std::atomic<double> deadline_{0};
  const std::atomic<bool>* cancel_ = nullptr;
  std::atomic<bool> timedOut_{false};
};

class X420Converter;

// Sequential decoder of a movie's first video track into x420 samples.
class VideoDecoder {
 public:
  // As many threads as decoding the movie's pictures in real time takes.
  static constexpr int kPlaybackThreads = -1;
  // None with `error` set when the file cannot be opened or decoded, or has
  // no video track. `threads` 0 lets the codec take one per core.
  static std::unique_ptr<VideoDecoder> open(const std::filesystem::path& path, double limitSeconds,
                                            std::string* error, const std::atomic<bool>* cancel = nullptr,
                                            int threads = 0);
  ~VideoDecoder();

  double nominalFrameRate() const { return rate_; }  // 0 when the file tells none
  // Seconds, NaN when unknown; where a file cut short runs out of pictures
  // when that is sooner than it declares.
  double duration() const { return duration_; }
  DisplayTransform transform() const { return transform_; }
  int width() const;
  int height() const;

  // Positions the decoder so that the next sample is the frame shown at
  // `seconds` (the first frame for times before it). False on failure.
  bool restartAt(double seconds);
  // The next frame in presentation order; none at the end or on failure.
  SampleRef next();
  const std::string& error() const { return error_; }

 private:
  VideoDecoder() = default;
  struct Decoded {
    AVFrame* frame;
    double time;
  };
  bool decodeOne();  // appends to ready_; false at the end or on failure
  bool decodeInto(AVFrame* frame);
  bool seekBackTo(double seconds);
  double frameTime(const AVFrame* frame);
  void clearReady();

  std::unique_ptr<MediaInput> input_;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  std::deque<Decoded> ready_;  // decoded, not yet handed out
  std::unique_ptr<X420Converter> converter_;
  double rate_ = 0;
  double duration_ = 0;
  double timeBase_ = 0;
  long long origin_ = 0;
  double lastTime_ = -1;
  bool demuxEnded_ = false;
  DisplayTransform transform_;
  std::string error_;
};

}  // namespace orvelune::media::detail
