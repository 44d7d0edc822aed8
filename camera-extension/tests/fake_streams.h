// A clock and a frame queue that move only when the test says, and stream
// transports that record what the camera sends and asks for.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "extension.h"
#include "frame_queue.h"

namespace orvelune::camera::testing {

// Lets a test move the camera's time by hand and look at its traffic. Work given to the queue is
// filed under a deadline taken from the shared clock and waits until runUntil, runReady or advance
// runs it on the calling thread, with the clock moved up to each deadline on the way. The two
// transports do no I/O: one keeps the samples sent to it, the other keeps consume requests until
// the test answers them, and the completion then runs inside that call.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::uint64_t start) : now_(start) {}
  std::uint64_t nowNanoseconds() const override { return now_; }
  void set(std::uint64_t now) { now_ = now; }

 private:
  std::atomic<std::uint64_t> now_;
};

class ManualQueue final : public FrameQueue {
 public:
  explicit ManualQueue(std::shared_ptr<ManualClock> clock) : clock_(std::move(clock)) {}

  void async(std::function<void()> work) override { add(clock_->nowNanoseconds(), std::move(work)); }
  void after(std::uint64_t delay, std::function<void()> work) override {
    add(clock_->nowNanoseconds() + delay, std::move(work));
  }
  // Tick 0 is filed at the current time, so it runs on the next runReady and not one interval
  // later. The leeway is kept for tests to check and shifts no deadline.
  std::shared_ptr<QueueTimer> repeating(MediaTime interval, std::uint64_t leeway, std::function<void()> tick) override {
    timerInterval = interval;
    timerLeeway = leeway;
    auto timer = std::make_shared<Timer>();
    ++timersMade;
    scheduleTick(timer, std::make_shared<std::function<void()>>(std::move(tick)), clock_->nowNanoseconds(), interval, 0);
    return timer;
  }

  // Runs everything due by `time` in deadline order, the clock standing at
  // each deadline, and leaves the clock at `time`.
  void runUntil(std::uint64_t time) {
    for (;;) {
      std::function<void()> work;
      {
        std::lock_guard lock(mutex_);
        // Keys are sorted, so the front is the earliest deadline. Work due exactly at `time` still
        // runs, as does work added meanwhile that falls due by then.
        if (work_.empty() || work_.begin()->first.first > time) break;
        // Keeps the clock from going back when a test has set it past the deadline: with the clock
        // at 100 and work due at 60, the work runs at 100.
        clock_->set(std::max(clock_->nowNanoseconds(), work_.begin()->first.first));
        work = std::move(work_.begin()->second);
        work_.erase(work_.begin());
      }
      // Called with the mutex released, because the work may call async or after, and add locks
      // the same non-recursive mutex.
      work();
    }
    clock_->set(std::max(clock_->nowNanoseconds(), time));
  }
  void runReady() { runUntil(clock_->nowNanoseconds()); }
  void advance(std::uint64_t nanoseconds) { runUntil(clock_->nowNanoseconds() + nanoseconds); }

  MediaTime timerInterval;
  std::uint64_t timerLeeway = 0;
  int timersMade = 0;

 private:
  struct Timer final : QueueTimer {
    // Only sets the flag; a tick already filed stays in the queue and returns without effect when
    // its deadline comes.
    void cancel() override { cancelled = true; }
    bool cancelled = false;
  };

  void add(std::uint64_t deadline, std::function<void()> work) {
    std::lock_guard lock(mutex_);
    // The counter breaks ties: two pieces of work due at 500 get keys such as (500, 3) and (500,
    // 4) and run in the order they were added.
    work_.emplace(std::make_pair(deadline, submitted_++), std::move(work));
  }

  void scheduleTick(const std::shared_ptr<Timer>& timer, const std::shared_ptr<std::function<void()>>& tick,
                    std::uint64_t start, MediaTime interval, std::uint64_t k) {
    // Worked out from the start and k, not from the previous tick, so a tick that runs late does
    // not push back the ones after it.
    add(tickDeadline(start, interval, k), [this, timer, tick, start, interval, k] {
      if (timer->cancelled) return;
      (*tick)();
      // Checked again because the tick may have cancelled its own timer. The next tick is filed
      // only now, so a timer has at most one waiting.
      if (!timer->cancelled) scheduleTick(timer, tick, start, interval, k + 1);
    });
  }

  std::shared_ptr<ManualClock> clock_;
  std::mutex mutex_;
  std::multimap<std::pair<std::uint64_t, std::uint64_t>, std::function<void()>> work_;
  std::uint64_t submitted_ = 0;
};

class RecordingOutput final : public SourceTransport {
 public:
  struct Sent {
    SampleBuffer sample;
    std::uint64_t hostTime;
  };
  std::optional<Error> open() override { return failure; }
  void send(const SampleBuffer& sample, std::uint64_t hostTime) override { sent.push_back({sample, hostTime}); }
  void close() override {}

  // Set by a test to make open fail with this error; empty, open succeeds.
  std::optional<Error> failure;
  std::vector<Sent> sent;
};

class RecordingInput final : public SinkTransport {
 public:
  struct Notified {
    std::uint64_t sequenceNumber;
    std::uint64_t hostTime;
  };
  std::optional<Error> open(StreamSourceProtocol&) override { return std::nullopt; }
  void consume(const ClientRef& client, ConsumeCompletion completion) override {
    requests.push_back({client, std::move(completion)});
  }
  void notifyScheduledOutputChanged(std::uint64_t sequenceNumber, std::uint64_t hostTime) override {
    notified.push_back({sequenceNumber, hostTime});
  }
  void close() override {}

  // Answers request `index` with `picture` (none: an answer without one).
  void answer(std::size_t index, PixelBufferRef picture, std::uint64_t sequenceNumber = 0) {
    std::optional<SampleBuffer> sample;
    if (picture != nullptr) sample = SampleBuffer{picture, formatDescriptionForImageBuffer(picture), {}};
    // `at` throws if no such request was made. The request stays in the list, so later indexes do
    // not shift.
    requests.at(index).completion(std::move(sample), sequenceNumber, 0, false, std::nullopt);
  }

  struct Request {
    ClientRef client;
    ConsumeCompletion completion;
  };
  std::vector<Request> requests;
  std::vector<Notified> notified;
};

}  // namespace orvelune::camera::testing
