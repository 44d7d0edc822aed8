// The song on the sound server. A thread decodes the file and keeps the
// stream filled a little ahead of the player's time, which the host clock
// alone decides; when what the stream holds drifts from that time (a seek, a
// new rate, a wrap of the loop), the stream is emptied and refilled there.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "orvelune/media/audio_file_decoder.h"
#include "orvelune/media/decode_settings.h"
#include "orvelune/media/song_player.h"
#include "playback_stream.h"
#include "song_timeline.h"

namespace orvelune::media {
namespace {

using detail::AudioFileDecoder;

constexpr int kChannels = 2;
constexpr double kRate = AudioFileDecoder::kSampleRate;
constexpr std::uint32_t kLatencyMilliseconds = 100;
// The stream is kept this far ahead of the player's time.
constexpr double kAhead = 0.15;
// Drift the stream may have before it is refilled.
constexpr double kBehindLimit = 0.05;
constexpr double kAheadLimit = 0.5;
constexpr auto kStep = std::chrono::milliseconds(5);
// A server that does not answer is asked again after this long.
constexpr auto kRetryAfter = std::chrono::seconds(2);

class SoundServerSongPlayer final : public SongPlayer {
 public:
  SoundServerSongPlayer(std::filesystem::path song, std::optional<SongLoop> loop,
                        std::shared_ptr<const MediaClock> clock, std::shared_ptr<exec::Queue> main)
      : song_(std::move(song)), clock_(std::move(clock)), main_(std::move(main)), timeline_(loop) {
    thread_ = std::thread([this] { run(); });
  }

  ~SoundServerSongPlayer() override {
    stopping_ = true;
    thread_.join();
    *alive_ = false;
  }

  Status status() const override {
    std::lock_guard guard(mutex_);
    return status_;
  }
  double currentTime() const override {
    std::lock_guard guard(mutex_);
    return timeline_.timeAt(clock_->now());
  }
  double rate() const override {
    std::lock_guard guard(mutex_);
    return timeline_.rateAt(clock_->now());
  }
  void setRate(double rate) override {
    std::lock_guard guard(mutex_);
    timeline_.setRate(rate, clock_->now());
  }
  void setRate(double rate, double itemSeconds, double hostSeconds) override {
    std::lock_guard guard(mutex_);
    timeline_.setRate(rate, itemSeconds, hostSeconds);
  }
  void seek(double itemSeconds, std::function<void(bool finished)> done) override {
    std::uint64_t serial = 0;
    {
      std::lock_guard guard(mutex_);
      timeline_.seek(itemSeconds, clock_->now());
      serial = ++seekSerial_;
    }
    if (!done) return;
    // The time moves at once; the seek has landed when this runs unless a
    // later one came first.
    main_->async([alive = alive_, this, serial, done = std::move(done)] {
      bool latest = false;
      if (*alive) {
        std::lock_guard guard(mutex_);
        latest = serial == seekSerial_;
      }
      done(latest);
    });
  }

 private:
  struct Playing {
    double rate = 0;
    double time = 0;
  };
  Playing now() const {
    std::lock_guard guard(mutex_);
    const double host = clock_->now();
    return {timeline_.rateAt(host), timeline_.timeAt(host)};
  }

  void run();
  void fill(AudioFileDecoder& decoder, double expected);
  bool connect();
  void emptyStream();

  const std::filesystem::path song_;
  const std::shared_ptr<const MediaClock> clock_;
  const std::shared_ptr<exec::Queue> main_;

  mutable std::mutex mutex_;
  detail::SongTimeline timeline_;
  Status status_ = Status::Unknown;
  std::uint64_t seekSerial_ = 0;

  // Seek notices posted before the player went away find it false.
  const std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);

  // The thread's own.
  std::atomic<bool> stopping_{false};
  std::shared_ptr<detail::SoundServerBackend> backend_;
  pa_stream* stream_ = nullptr;
  std::chrono::steady_clock::time_point nextTry_{};
  double written_ = std::nan("");  // file time of the next sample the stream gets
  std::vector<float> block_;
  std::size_t blockAt_ = 0;  // sample frames of block_ already written
  std::thread thread_;
};

void SoundServerSongPlayer::run() {
  AudioFileDecoder::Failure failure{};
  std::unique_ptr<AudioFileDecoder> decoder =
      AudioFileDecoder::open(song_, kChannels, kMovieWaitLimitSeconds, &stopping_, &failure);
  {
    std::lock_guard guard(mutex_);
    status_ = decoder ? Status::ReadyToPlay : Status::Failed;
    if (decoder) timeline_.setLength(decoder->duration());
  }
  while (decoder && !stopping_) {
    const Playing playing = now();
    // Only the file's own speed is heard; other rates keep time silently.
    if (playing.rate != 1 || !connect()) {
      emptyStream();
      std::this_thread::sleep_for(kStep);
      continue;
    }
    fill(*decoder, playing.time);
    std::this_thread::sleep_for(kStep);
  }
  if (backend_ && backend_->loop() != nullptr) {
    detail::LoopLock lock(backend_->loop());
    detail::dropPlaybackStream(stream_);
  }
}

bool SoundServerSongPlayer::connect() {
  if (stream_ != nullptr) {
    detail::LoopLock lock(backend_->loop());
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) return true;
    detail::dropPlaybackStream(stream_);
  }
  if (std::chrono::steady_clock::now() < nextTry_) return false;
  nextTry_ = std::chrono::steady_clock::now() + kRetryAfter;
  if (!backend_) backend_ = detail::soundServer();
  std::string reason;
  stream_ = detail::connectPlaybackStream(*backend_, "Orvelune song", "music", std::uint32_t(kRate), kChannels,
                                          kLatencyMilliseconds, nullptr, nullptr, &reason);
  written_ = std::nan("");
  return stream_ != nullptr;
}

void SoundServerSongPlayer::emptyStream() {
  if (std::isnan(written_)) return;
  written_ = std::nan("");
  if (stream_ == nullptr) return;
  detail::LoopLock lock(backend_->loop());
  pa_operation* flushed = pa_stream_flush(stream_, nullptr, nullptr);
  if (flushed != nullptr) pa_operation_unref(flushed);
}

void SoundServerSongPlayer::fill(AudioFileDecoder& decoder, double expected) {
  std::optional<SongLoop> loop;
  {
    std::lock_guard guard(mutex_);
    loop = timeline_.loop();
  }
  double ahead = written_ - expected;
  if (loop && std::isfinite(ahead)) {
    // Across the loop's wrap the stream is ahead, not a pass behind.
    const double n = loop->end - loop->start;
    ahead -= n * std::floor((ahead + n / 2) / n);
  }
  if (!(ahead >= -kBehindLimit && ahead <= kAheadLimit)) {
    emptyStream();
    if (!decoder.seek(expected)) return;
    block_.clear();
    blockAt_ = 0;
    written_ = expected;
    ahead = 0;
  }
  std::size_t frames = std::size_t(std::max(kAhead - ahead, 0.0) * kRate);
  while (frames > 0 && !stopping_) {
    if (blockAt_ * kChannels >= block_.size()) {
      blockAt_ = 0;
      if (decoder.read(block_) != AudioFileDecoder::Read::Samples) {
        block_.clear();
        if (!loop) return;
        decoder.seek(loop->start);
        written_ = loop->start;
        continue;
      }
    }
    std::size_t count = std::min(frames, block_.size() / kChannels - blockAt_);
    if (loop) {
      const double left = (loop->end - written_) * kRate;
      if (left < 1) {
        decoder.seek(loop->start);
        block_.clear();
        written_ = loop->start;
        continue;
      }
      count = std::min(count, std::size_t(left));
    }
    {
      detail::LoopLock lock(backend_->loop());
      count = std::min(count, pa_stream_writable_size(stream_) / (sizeof(float) * kChannels));
      if (count == 0) return;
      pa_stream_write(stream_, block_.data() + blockAt_ * kChannels, count * kChannels * sizeof(float), nullptr, 0,
                      PA_SEEK_RELATIVE);
    }
    blockAt_ += count;
    written_ += double(count) / kRate;
    frames -= count;
  }
}

}  // namespace

SongPlayerFactory soundServerSongPlayers(std::shared_ptr<const MediaClock> clock,
                                         std::shared_ptr<exec::Queue> mainQueue) {
  return [clock = std::move(clock), main = std::move(mainQueue)](const std::filesystem::path& song,
                                                                  std::optional<SongLoop> loop) {
    return std::unique_ptr<SongPlayer>(std::make_unique<SoundServerSongPlayer>(song, loop, clock, main));
  };
}

SongProblem songProblem(const std::filesystem::path& song) {
  AudioFileDecoder::Failure failure{};
  if (AudioFileDecoder::open(song, 1, kMovieWaitLimitSeconds, nullptr, &failure)) return SongProblem::None;
  return failure == AudioFileDecoder::Failure::NoAudio ? SongProblem::NoSound : SongProblem::Unreadable;
}

double songDuration(const std::filesystem::path& song) {
  AudioFileDecoder::Failure failure{};
  const auto decoder = AudioFileDecoder::open(song, 1, kMovieWaitLimitSeconds, nullptr, &failure);
  return decoder ? decoder->duration() : std::nan("");
}

}  // namespace orvelune::media
