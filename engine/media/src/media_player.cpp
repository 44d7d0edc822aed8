/*
 * Plays a movie's pictures against a clock. Item time isn't counted but computed from an anchor:
 * the item time at one host time, plus the time since then multiplied by the rate. One thread
 * opens the file, keeps a few decoded frames ahead and alone uses the decoder once it is
 * published. Other threads change state under mutex_ and wake it. Callbacks are queued as notices
 * under the lock and delivered without it, so they may call the player again. seekGeneration_
 * marks work that a newer seek has overtaken.
 */
#include "orvelune/media/media_player.h"

#include <climits>
#include <cmath>
#include <limits>

#include "orvelune/media/media_input.h"

namespace orvelune::media {
namespace {

// Decoded frames kept ahead of the item time: enough to ride out a slow
// frame, few enough to bound memory at large sizes; a 4K frame is 25 MB.
constexpr std::size_t kFramesAhead = 6;
constexpr std::size_t kLargeFramesAhead = 2;

// The size is known only from a decoded picture, so an empty queue gets the larger count until the
// first frame arrives.
std::size_t framesAhead(const std::deque<SampleRef>& frames) {
  if (frames.empty() || frames.front()->image == nullptr) return kFramesAhead;
  const auto& image = *frames.front()->image;
  return std::int64_t{image.width()} * image.height() > kLargePicturePixels ? kLargeFramesAhead : kFramesAhead;
}
constexpr double kTolerance = 0.000001;
// Shorter than any frame.
constexpr double kEndMargin = 0.001;
// How often an idle player looks at the clock (the end, loops, periodic
// observers); a clock may move without telling anyone.
constexpr auto kIdleWait = std::chrono::milliseconds(5);
// Item time is never negative, so no real tick has this value and the next check always reports.
constexpr long long kForceTick = LLONG_MIN;

class HostClock final : public MediaClock {
 public:
  double now() const override { return detail::hostSeconds(); }
};

}  // namespace

std::shared_ptr<const MediaClock> hostClock() {
  static const auto clock = std::make_shared<HostClock>();
  return clock;
}

MediaPlayer::MediaPlayer(std::filesystem::path movie, std::shared_ptr<const MediaClock> clock,
                         exec::Queue* callbacks)
    : movie_(std::move(movie)),
      clock_(clock != nullptr ? std::move(clock) : hostClock()),
      callbacks_(callbacks),
      duration_(std::numeric_limits<double>::quiet_NaN()) {
  anchorHost_ = clock_->now();
  // Started last, when the members set above are ready for the new thread to use.
  thread_ = std::thread([this] { run(); });
}

MediaPlayer::~MediaPlayer() {
  {
    std::lock_guard lock(mutex_);
    // The decoder was given this same flag as its cancel flag, so a blocked read gives up too and
    // join() doesn't wait for the time limit.
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

MediaPlayer::Status MediaPlayer::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

std::string MediaPlayer::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

double MediaPlayer::duration() const {
  std::lock_guard lock(mutex_);
  return duration_;
}

// While the file is still opening the request waits for open(). Later it goes through the notices
// as well, so `done` never runs inside this call. It gets no value when the file couldn't be
// opened.
void MediaPlayer::loadVideoTrack(std::function<void(std::optional<VideoTrackInfo>)> done) {
  std::unique_lock lock(mutex_);
  if (status_ == Status::Unknown) {
    trackWaiters_.push_back(std::move(done));
    return;
  }
  pendingNotices_.push_back([done = std::move(done), track = track_] { done(track); });
  lock.unlock();
  wake_.notify_all();
}

double MediaPlayer::rate() const {
  std::lock_guard lock(mutex_);
  return rate_;
}

void MediaPlayer::setRate(double rate) {
  {
    std::lock_guard lock(mutex_);
    // Negative and non-finite rates count as 0, a pause.
    setRateLocked(std::isfinite(rate) ? std::max(rate, 0.0) : 0.0, clock_->now());
  }
  wake_.notify_all();
}

// The anchor moves before the rate changes, because itemTimeLocked() uses the old rate. From item
// 10 at host 100 with rate 1, a change to 2 at host 104 anchors item 14; at host 105 the item time
// is 16. Changing the rate first would make it jump to 18.
void MediaPlayer::setRateLocked(double rate, double host) {
  anchorItem_ = itemTimeLocked(host);
  anchorHost_ = host;
  if (rate == rate_) return;
  if (rate_ == 0) endNoticed_ = false;  // playing again may reach the end again
  rate_ = rate;
  for (Observer& observer : observers_) {
    if (observer.kind == Observer::Kind::Rate) pendingNotices_.push_back([call = observer.call, rate] { call(rate); });
    // Starting and stopping tell the time too.
    if (observer.kind == Observer::Kind::Periodic) observer.lastTick = kForceTick;
  }
}

void MediaPlayer::setActionAtEnd(ActionAtEnd action) {
  std::lock_guard lock(mutex_);
  actionAtEnd_ = action;
}

void MediaPlayer::setLooping(bool looping) {
  std::lock_guard lock(mutex_);
  looping_ = looping;
}

double MediaPlayer::currentTime() const { return itemTimeForHostTime(clock_->now()); }

double MediaPlayer::itemTimeForHostTime(double hostSeconds) const {
  std::lock_guard lock(mutex_);
  return itemTimeLocked(hostSeconds);
}

// Stays between 0 and the duration; an unknown duration sets no upper limit.
double MediaPlayer::itemTimeLocked(double host) const {
  double item = anchorItem_ + (host - anchorHost_) * rate_;
  if (std::isfinite(duration_)) item = std::min(item, duration_);
  return std::max(item, 0.0);
}

// The item time jumps at once, while the picture follows when the thread has decoded it. `done`
// gets true only if this seek produced a frame and no later one replaced it.
void MediaPlayer::seek(double itemSeconds, std::function<void(bool)> done) {
  {
    std::lock_guard lock(mutex_);
    if (!std::isfinite(itemSeconds)) itemSeconds = 0;
    // The seek in flight, if any, is cut short.
    for (auto& waiter : seekWaiters_) pendingNotices_.push_back([waiter = std::move(waiter)] { waiter(false); });
    seekWaiters_.clear();
    if (done) seekWaiters_.push_back(std::move(done));
    // Tells the thread that a frame it is decoding right now belongs to the old position.
    ++seekGeneration_;
    seekTarget_ = itemSeconds;
    anchorItem_ = std::max(std::isfinite(duration_) ? std::min(itemSeconds, duration_) : itemSeconds, 0.0);
    anchorHost_ = clock_->now();
    endNoticed_ = false;
  }
  wake_.notify_all();
}

MediaPlayer::ObserverId MediaPlayer::addRateObserver(std::function<void(double)> observer) {
  std::lock_guard lock(mutex_);
  observers_.push_back({nextObserver_, Observer::Kind::Rate, 0, 0, std::move(observer)});
  return nextObserver_++;
}

MediaPlayer::ObserverId MediaPlayer::addEndObserver(std::function<void()> observer) {
  std::lock_guard lock(mutex_);
  // Observers share one signature, so the number passed at the end is dropped here.
  observers_.push_back({nextObserver_, Observer::Kind::End, 0, 0, [observer = std::move(observer)](double) { observer(); }});
  return nextObserver_++;
}

MediaPlayer::ObserverId MediaPlayer::addPeriodicObserver(double interval, std::function<void(double)> observer) {
  std::lock_guard lock(mutex_);
  // Written this way round so that NaN also falls back to 1.
  if (!(interval > 0)) interval = 1;
  observers_.push_back({nextObserver_, Observer::Kind::Periodic, interval, kForceTick, std::move(observer)});
  return nextObserver_++;
}

// A notice already queued holds its own copy of the callback and is still delivered.
void MediaPlayer::removeObserver(ObserverId id) {
  std::lock_guard lock(mutex_);
  std::erase_if(observers_, [id](const Observer& observer) { return observer.id == id; });
}

// Searches from the newest frame back for the one showing at that time. Null when every queued
// frame is still to come.
SampleRef MediaPlayer::sampleForLocked(double itemSeconds) const {
  if (!std::isfinite(itemSeconds)) return nullptr;
  for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
    if ((*it)->time <= itemSeconds + kTolerance) return *it;
  }
  return nullptr;
}

// Stays true until the frame is taken by copyPixelBufferForItemTime(). Comparing pointers is
// enough, as lastCopied_ keeps its sample alive and the address can't be reused.
bool MediaPlayer::hasNewPixelBufferForItemTime(double itemSeconds) const {
  std::lock_guard lock(mutex_);
  SampleRef sample = sampleForLocked(itemSeconds);
  return sample != nullptr && sample != lastCopied_;
}

PixelBufferRef MediaPlayer::copyPixelBufferForItemTime(double itemSeconds, double* displayTime) {
  std::lock_guard lock(mutex_);
  SampleRef sample = sampleForLocked(itemSeconds);
  if (sample == nullptr) return nullptr;
  lastCopied_ = sample;
  if (displayTime != nullptr) *displayTime = sample->time;
  return sample->image;
}

// Does the slow reading without the lock, so callers can already ask for the status or seek, and
// takes it only to publish the result.
void MediaPlayer::open() {
  std::string reason;
  auto decoder = detail::VideoDecoder::open(movie_, kMovieWaitLimitSeconds, &reason, &stopping_,
                                              detail::VideoDecoder::kPlaybackThreads);
  // Proves that a frame can be decoded and leaves it queued, so run() can call next() without a
  // first seek.
  const bool started = decoder != nullptr && decoder->restartAt(0);
  std::lock_guard lock(mutex_);
  if (decoder != nullptr) {
    track_ = VideoTrackInfo{decoder->nominalFrameRate(), decoder->transform(), decoder->width(), decoder->height()};
    duration_ = decoder->duration();
  }
  if (started) {
    status_ = Status::ReadyToPlay;
    decoder_ = std::move(decoder);
  } else {
    status_ = Status::Failed;
    error_ = "Couldn't open this file: " + (decoder != nullptr ? decoder->error() : reason);
  }
  for (auto& waiter : trackWaiters_) pendingNotices_.push_back([waiter = std::move(waiter), track = track_] { waiter(track); });
  trackWaiters_.clear();
}

void MediaPlayer::checkTimelineLocked() {
  const double host = clock_->now();
  // Not clamped like itemTimeLocked(): the part beyond the end is needed for the loop. With a
  // duration of 10, an item time of 10.5 continues at 0.5.
  const double item = anchorItem_ + (host - anchorHost_) * rate_;
  if (rate_ > 0 && std::isfinite(duration_) && item >= duration_) {
    if (looping_) {
      anchorItem_ = duration_ > 0 ? std::fmod(item, duration_) : 0.0;
      anchorHost_ = host;
      // A loop is a seek without waiters; the new generation also discards a frame being decoded
      // for the previous round.
      seekTarget_ = anchorItem_;
      ++seekGeneration_;
    } else if (!endNoticed_) {
      endNoticed_ = true;
      for (const Observer& observer : observers_) {
        if (observer.kind == Observer::Kind::End) pendingNotices_.push_back([call = observer.call] { call(0); });
      }
      // Anchors the item time at the duration. endNoticed_ stays set, so the end is told once
      // until playback starts again or a seek moves away.
      if (actionAtEnd_ == ActionAtEnd::Pause) setRateLocked(0, host);
    }
  }
  const double now = itemTimeLocked(host);
  for (Observer& observer : observers_) {
    if (observer.kind != Observer::Kind::Periodic) continue;
    // With an interval of 0.5, time 1.3 is tick 2 and the next call comes from 1.5 on. Several
    // ticks passed at once give one call.
    const long long tick = (long long)std::floor(now / observer.interval);
    if (tick == observer.lastTick || (rate_ == 0 && observer.lastTick != kForceTick)) continue;
    observer.lastTick = tick;
    pendingNotices_.push_back([call = observer.call, now] { call(now); });
  }
}

// Called without the mutex. Without a queue the callbacks run right here, on the player's thread,
// and hold up decoding while they do.
void MediaPlayer::deliver(std::vector<std::function<void()>>& notices) {
  for (auto& notice : notices) {
    if (callbacks_ != nullptr) {
      callbacks_->async(std::move(notice));
    } else {
      notice();
    }
  }
  notices.clear();
}

// Each pass does one thing and starts over: notices first, then a seek, then the timeline, then
// one frame. So stopping, or a new seek, waits for one decoding step at most.
void MediaPlayer::run() {
  open();
  std::vector<std::function<void()>> notices;
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!pendingNotices_.empty()) {
      notices.swap(pendingNotices_);
      lock.unlock();
      deliver(notices);
      lock.lock();
      continue;
    }
    // open() has already returned, so this means failure: each seek is answered with false and the
    // thread sleeps until woken.
    if (status_ != Status::ReadyToPlay) {
      for (auto& waiter : seekWaiters_) pendingNotices_.push_back([waiter = std::move(waiter)] { waiter(false); });
      seekWaiters_.clear();
      if (pendingNotices_.empty()) wake_.wait(lock);
      continue;
    }
    if (seekTarget_.has_value()) {
      // At or beyond the end (a seek may be asked for before the duration is
      // known) the last frame shows, and it starts before the end.
      double target = *seekTarget_;
      if (std::isfinite(duration_) && target >= duration_) target = std::max(duration_ - kEndMargin, 0.0);
      const std::uint64_t generation = seekGeneration_;
      seekTarget_.reset();
      auto waiters = std::move(seekWaiters_);
      seekWaiters_.clear();
      frames_.clear();
      decodeEnded_ = false;
      lock.unlock();
      // Runs unlocked, so callers aren't held up; another seek may come in meanwhile.
      SampleRef first = decoder_->restartAt(target) ? decoder_->next() : nullptr;
      lock.lock();
      // If overtaken, the frame is discarded and these waiters get false. The newer seek couldn't
      // answer them itself, as they had been moved out of seekWaiters_.
      const bool current = generation == seekGeneration_;
      if (current) {
        if (first != nullptr) frames_.push_back(std::move(first));
        // Nothing decoded means no further attempts until the next seek.
        decodeEnded_ = frames_.empty();
        for (Observer& observer : observers_) observer.lastTick = kForceTick;
      }
      const bool finished = current && !frames_.empty();
      for (auto& waiter : waiters) pendingNotices_.push_back([waiter = std::move(waiter), finished] { waiter(finished); });
      continue;
    }
    checkTimelineLocked();
    if (!pendingNotices_.empty() || seekTarget_.has_value()) continue;
    // The front frame stays until its successor is due: with frames at 0, 0.04 and 0.08 and the
    // time at 0.05, only the first is dropped.
    const double now = itemTimeLocked(clock_->now());
    while (frames_.size() >= 2 && frames_[1]->time <= now + kTolerance) frames_.pop_front();
    if (!decodeEnded_ && frames_.size() < framesAhead(frames_)) {
      const std::uint64_t generation = seekGeneration_;
      lock.unlock();
      SampleRef next = decoder_->next();
      lock.lock();
      // A seek during decoding makes this frame stale, and its end of stream too, so neither is
      // recorded.
      if (generation == seekGeneration_) {
        if (next != nullptr) {
          frames_.push_back(std::move(next));
        } else {
          decodeEnded_ = true;
        }
      }
      continue;
    }
    wake_.wait_for(lock, kIdleWait);
  }
  // Seeks still waiting when the player is destroyed are answered with false.
  for (auto& waiter : seekWaiters_) notices.push_back([waiter = std::move(waiter)] { waiter(false); });
  seekWaiters_.clear();
  lock.unlock();
  deliver(notices);
}

}  // namespace orvelune::media
