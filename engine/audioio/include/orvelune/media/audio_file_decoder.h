// Sequential reader of a file's first audio track as interleaved 32-bit
// float samples (48 kHz unless asked otherwise), over the restricted movie
// input.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace orvelune::media::detail {

class MediaInput;

class AudioFileDecoder {
 public:
  static constexpr int kSampleRate = 48000;

  enum class Failure {
    TimedOut,     // opening took longer than allowed
    Unreadable,   // not a file we read, or damaged
    NoAudio,      // no audio track
    Undecodable,  // an audio track in a format we cannot decode
  };

  // `channels` is 1 (the channels averaged) or 2 (a mono track on both
  // sides, more channels mixed down). `cancel` ends blocking reads.
  static std::unique_ptr<AudioFileDecoder> open(const std::filesystem::path& path, int channels, double limitSeconds,
                                                const std::atomic<bool>* cancel, Failure* failure,
                                                int sampleRate = kSampleRate);
  ~AudioFileDecoder();
  AudioFileDecoder(const AudioFileDecoder&) = delete;
  AudioFileDecoder& operator=(const AudioFileDecoder&) = delete;

  double duration() const;  // of the file, seconds; NaN when unknown
  int channels() const { return channels_; }
  int sampleRate() const { return rate_; }
  // The track as stored: its rate and channel count (0 when not known).
  int trackSampleRate() const;
  int trackChannels() const;

  // The next sample read is the one at `seconds` on the file's timeline (the
  // first one for earlier times). False when the file cannot seek there.
  bool seek(double seconds);

  enum class Read { Samples, Ended, Failed };
  // Replaces `samples` with the next block (whole sample frames, interleaved).
  Read read(std::vector<float>& samples);
  // Where the last block read begins on the file's timeline, seconds.
  double blockTime() const { return blockTime_; }

 private:
  AudioFileDecoder() = default;
  Read decodeFrame();  // into frame_
  bool convert(std::vector<float>& samples, bool flush);
  bool configureResampler();

  std::unique_ptr<MediaInput> input_;
  int stream_ = -1;
  int channels_ = 1;
  int rate_ = kSampleRate;
  AVCodecContext* codec_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwrContext* resampler_ = nullptr;
  int resamplerChannels_ = 0;  // what the resampler puts out: 1 or 2
  int inFormat_ = -1;
  int inRate_ = 0;
  int inChannels_ = 0;
  std::vector<float> converted_;
  double timeBase_ = 0;
  bool demuxEnded_ = false;
  bool decoderEnded_ = false;
  bool flushed_ = false;
  // Output sample k lies at outputStart_ + (outputCount_ + k) / rate_; those
  // before skipUntil_ are dropped.
  double outputStart_ = 0;
  double blockTime_ = 0;
  bool haveStart_ = false;
  long long outputCount_ = 0;
  double skipUntil_ = 0;
};

}  // namespace orvelune::media::detail
