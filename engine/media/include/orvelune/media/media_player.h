// Plays one movie file against a media clock: a decoding thread keeps the
// frames around the current item time ready, callers pull the picture for a
// host time. Sound is not played; the picture follows the clock alone.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "orvelune/exec/queue.h"
#include "orvelune/media/decode_settings.h"
#include "orvelune/media/upright_converter.h"

namespace orvelune::media {
namespace detail {
class VideoDecoder;
}

// Host time in seconds.
class MediaClock {
 public:
  virtual ~MediaClock() = default;
  virtual double now() const = 0;
};

// CLOCK_MONOTONIC, the host clock of the whole program.
std::shared_ptr<const MediaClock> hostClock();

// A clock that moves only when told (tests).
class ManualClock final : public MediaClock {
 public:
  explicit ManualClock(double start = 0) : now_(start) {}
  double now() const override { return now_; }
  void set(double seconds) { now_ = seconds; }
  void advance(double seconds) { now_ = now_ + seconds; }

 private:
  std::atomic<double> now_;
};

struct VideoTrackInfo {
  double nominalFrameRate = 0;  // 0 when the file tells none
  DisplayTransform transform;
  int width = 0;
  int height = 0;
};

class MediaPlayer {
 public:
  enum class Status { Unknown, ReadyToPlay, Failed };
  enum class ActionAtEnd { Pause, None };
  using ObserverId = std::uint64_t;

  // Starts opening the movie on the player's thread; never fails here (see
  // status()). Observers run on `callbacks`, or on the player's thread when
  // it is none; the queue must outlive the player.
  explicit MediaPlayer(std::filesystem::path movie, std::shared_ptr<const MediaClock> clock = hostClock(),
                       exec::Queue* callbacks = nullptr);
  ~MediaPlayer();
  MediaPlayer(const MediaPlayer&) = delete;
  MediaPlayer& operator=(const MediaPlayer&) = delete;

  Status status() const;
  std::string error() const;
  double duration() const;  // NaN until known

  // Calls `done` on the player's thread once the movie's tracks are known:
  // the first video track, or none when there is none or the file failed.
  void loadVideoTrack(std::function<void(std::optional<VideoTrackInfo>)> done);

  // Rate 0 pauses, 1 plays; negative rates count as 0.
  double rate() const;
  void setRate(double rate);
  void play() { setRate(1); }
  void pause() { setRate(0); }
  // At the end the player pauses (Pause) or lets the time stand (None);
  // looping starts again from the beginning instead.
  void setActionAtEnd(ActionAtEnd action);
  void setLooping(bool looping);

  double currentTime() const;
  double itemTimeForHostTime(double hostSeconds) const;
  // Jumps to an exact item time; `done(true)` once the frame there is
  // decoded, `done(false)` when a later seek or the player's end cut it short.
  void seek(double itemSeconds, std::function<void(bool finished)> done = {});

  ObserverId addRateObserver(std::function<void(double rate)> observer);
  ObserverId addEndObserver(std::function<void()> observer);
  // Called with the item time every `interval` seconds of item time while
  // playing, and after seeks and when playing starts or stops.
  ObserverId addPeriodicObserver(double interval, std::function<void(double itemTime)> observer);
  void removeObserver(ObserverId id);

  // Whether a decoded picture for the item time exists that differs from the
  // one copied last.
  bool hasNewPixelBufferForItemTime(double itemSeconds) const;
  // The decoded picture shown at the item time (as stored, not rotated),
  // writing its display time; none when it is not decoded (yet).
  PixelBufferRef copyPixelBufferForItemTime(double itemSeconds, double* displayTime = nullptr);

 private:
  struct Observer {
    ObserverId id;
    enum class Kind { Rate, End, Periodic } kind;
    double interval;
    long long lastTick;
    std::function<void(double)> call;
  };

  void run();
  void open();
  double itemTimeLocked(double host) const;
  void setRateLocked(double rate, double host);
  void checkTimelineLocked();
  SampleRef sampleForLocked(double itemSeconds) const;
  void deliver(std::vector<std::function<void()>>& notices);

  const std::filesystem::path movie_;
  const std::shared_ptr<const MediaClock> clock_;
  exec::Queue* const callbacks_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<bool> stopping_{false};
  Status status_ = Status::Unknown;
  std::string error_;
  std::optional<VideoTrackInfo> track_;
  std::vector<std::function<void(std::optional<VideoTrackInfo>)>> trackWaiters_;
  double duration_;

  double rate_ = 0;
  double anchorItem_ = 0;
  double anchorHost_ = 0;
  ActionAtEnd actionAtEnd_ = ActionAtEnd::Pause;
  bool looping_ = false;
  bool endNoticed_ = false;

  std::optional<double> seekTarget_;
  std::vector<std::function<void(bool)>> seekWaiters_;
  std::uint64_t seekGeneration_ = 0;

  std::deque<SampleRef> frames_;  // decoded, in presentation order
  bool decodeEnded_ = false;
  SampleRef lastCopied_;

  std::vector<Observer> observers_;
  std::vector<std::function<void()>> pendingNotices_;  // delivered by the player's thread
  ObserverId nextObserver_ = 1;

  std::unique_ptr<detail::VideoDecoder> decoder_;  // used by the player's thread only
  std::thread thread_;
};

}  // namespace orvelune::media
