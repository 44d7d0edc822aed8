/*
 * Runs queued work on a single thread, ordered by deadline and then by submission. async, after
 * and the repeating timer all end in WorkerState::add, which stores the task and wakes the thread;
 * run() sleeps until the earliest deadline and calls the task without holding the lock. A
 * repeating timer is a task that puts its own next tick into the same map. The queue object and
 * its thread share the state, and the destructor drops work that has not begun.
 */
#include "frame_queue.h"

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace orvelune::camera {

std::uint64_t MonotonicClock::nowNanoseconds() const {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return std::uint64_t(now.tv_sec) * 1'000'000'000u + std::uint64_t(now.tv_nsec);
}

std::uint64_t tickDeadline(std::uint64_t start, MediaTime interval, std::uint64_t k) {
  if (!interval.valid() || interval.value <= 0) return start;
  // Counted from the start, not from the previous tick, so rounding down never adds up: at 1/30 s,
  // ticks 1, 2 and 3 fall 33,333,333, 66,666,666 and 100,000,000 ns after it. The product needs
  // 128 bits for fine timescales: with 33,333,333 / 1,000,000,000 it passes 64 bits at k = 554.
  const unsigned __int128 offset = (unsigned __int128)k * std::uint64_t(interval.value) * 1'000'000'000u /
                                   std::uint64_t(interval.timescale);
  return start + std::uint64_t(offset);
}

namespace {

// What the thread needs outlives the queue object, so that the thread can
// finish on its own when the queue is destroyed from inside a task.
struct WorkerState {
  std::shared_ptr<const Clock> clock;
  std::mutex mutex;
  std::condition_variable changed;
  // By deadline, then by submission.
  std::multimap<std::pair<std::uint64_t, std::uint64_t>, std::function<void()>> work;
  std::uint64_t submitted = 0;
  bool stopping = false;

  void add(std::uint64_t deadline, std::function<void()> task) {
    {
      std::lock_guard lock(mutex);
      work.emplace(std::make_pair(deadline, submitted++), std::move(task));
    }
    changed.notify_one();
  }

  void run() {
    std::unique_lock lock(mutex);
    while (!stopping) {
      if (work.empty()) {
        changed.wait(lock);
        continue;
      }
      const auto first = work.begin();
      const std::uint64_t now = clock->nowNanoseconds();
      if (first->first.first > now) {
        // A notify ends this wait early, and the loop then looks up the first item afresh, so
        // earlier work added meanwhile goes ahead.
        changed.wait_for(lock, std::chrono::nanoseconds(first->first.first - now));
        continue;
      }
      // Taken out of the map and run unlocked, since a task may call async or after on this same
      // queue and add() takes the same non-recursive mutex.
      std::function<void()> task = std::move(first->second);
      work.erase(first);
      lock.unlock();
      task();
      task = nullptr;  // what it held goes here, outside the lock
      lock.lock();
    }
  }
};

class WorkerTimer final : public QueueTimer {
 public:
  void cancel() override { cancelled = true; }
  std::atomic<bool> cancelled{false};
};

// The tasks hold the state weakly: it holds them.
void scheduleTick(const std::shared_ptr<WorkerState>& state, const std::shared_ptr<WorkerTimer>& timer,
                  const std::shared_ptr<std::function<void()>>& tick, std::uint64_t start, MediaTime interval,
                  std::uint64_t k) {
  std::weak_ptr<WorkerState> weakState = state;
  state->add(tickDeadline(start, interval, k), [weakState, timer, tick, start, interval, k] {
    // A cancelled timer's task stays in the map until it comes due, then ends the chain here.
    if (timer->cancelled) return;
    (*tick)();
    const auto state = weakState.lock();
    // Checked again because the tick may have cancelled its own timer.
    if (!state || timer->cancelled) return;
    // A tick that ran late skips the deadlines it missed.
    std::uint64_t next = k + 1;
    // If tick 0 at 1/30 s ends 70 ms after the start, next moves from 1 to 2 (due at 66.7 ms) and
    // stops there, as 3 is due at 100 ms. Tick 2 then runs at once and tick 1 is dropped.
    const std::uint64_t now = state->clock->nowNanoseconds();
    while (tickDeadline(start, interval, next + 1) <= now) ++next;
    scheduleTick(state, timer, tick, start, interval, next);
  });
}

class WorkerQueue final : public FrameQueue {
 public:
  WorkerQueue(std::string label, std::shared_ptr<const Clock> clock) : state_(std::make_shared<WorkerState>()) {
    // Set before the thread starts, because run() reads the clock without checking it.
    state_->clock = std::move(clock);
    thread_ = std::thread([state = state_] { state->run(); });
    // The thread's name is what tools show; it holds at most 15 characters.
    const std::string name = label.size() > 15 ? label.substr(label.size() - 15) : label;
    pthread_setname_np(thread_.native_handle(), name.c_str());
  }

  ~WorkerQueue() override {
    {
      std::lock_guard lock(state_->mutex);
      state_->stopping = true;
    }
    state_->changed.notify_one();
    // A thread cannot join itself. Detached, it still owns the state through its lambda's copy,
    // and leaves run() once the current task returns.
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();
    } else {
      thread_.join();
    }
    // Declared outside the locked block, so the dropped tasks and what they hold are destroyed
    // after the mutex is released.
    decltype(state_->work) leftover;
    {
      std::lock_guard lock(state_->mutex);
      leftover.swap(state_->work);
    }
  }

  void async(std::function<void()> work) override { state_->add(state_->clock->nowNanoseconds(), std::move(work)); }

  void after(std::uint64_t delayNanoseconds, std::function<void()> work) override {
    state_->add(state_->clock->nowNanoseconds() + delayNanoseconds, std::move(work));
  }

  std::shared_ptr<QueueTimer> repeating(MediaTime interval, std::uint64_t, std::function<void()> tick) override {
    auto timer = std::make_shared<WorkerTimer>();
    scheduleTick(state_, timer, std::make_shared<std::function<void()>>(std::move(tick)),
                 state_->clock->nowNanoseconds(), interval, 0);
    return timer;
  }

 private:
  std::shared_ptr<WorkerState> state_;
  std::thread thread_;
};

}  // namespace

std::shared_ptr<FrameQueue> makeWorkerQueue(std::string label, std::shared_ptr<const Clock> clock) {
  return std::make_shared<WorkerQueue>(std::move(label), std::move(clock));
}

}  // namespace orvelune::camera
