/*
 * Keeps timed entries for all timers in one map ordered by due time, served by a single thread
 * that posts to each timer's queue when an entry is due. Starting or cancelling a timer leaves old
 * entries in the map; they are dropped when their generation no longer matches. Entries and posted
 * runs refer to a timer's state weakly, so they do not keep it alive.
 */
#include "orvelune/exec/timer.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace orvelune::exec {

using Clock = std::chrono::steady_clock;

struct Timer::State {
  std::mutex mutex;
  Queue* queue = nullptr;
  // Shared so a run can take its own hold under the lock and call the task without it; the task
  // may then restart or cancel its timer, or destroy it.
  std::shared_ptr<Task> task;
  // Every start and cancel moves the generation on, so runs scheduled or
  // posted under an older one do nothing.
  std::uint64_t generation = 0;
  std::chrono::nanoseconds interval{0};
};

namespace {

struct Entry {
  std::weak_ptr<Timer::State> state;
  std::uint64_t generation;
};

// One thread for every timer of the process; it only posts, never runs tasks.
class Scheduler {
 public:
  static Scheduler& instance() {
    static Scheduler scheduler;
    return scheduler;
  }

  void schedule(Clock::time_point when, Entry entry) {
    {
      std::lock_guard lock(mutex_);
      entries_.emplace(when, std::move(entry));
    }
    changed_.notify_one();
  }

 private:
  Scheduler() : thread_([this] { run(); }) {}
  ~Scheduler() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_one();
    thread_.join();
  }

  void run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      if (entries_.empty()) {
        changed_.wait(lock);
        continue;
      }
      auto first = entries_.begin();
      if (Clock::now() < first->first) {
        changed_.wait_until(lock, first->first);
        continue;
      }
      auto when = first->first;
      Entry entry = std::move(first->second);
      entries_.erase(first);
      // Released because `fire` may call `schedule`, which takes this mutex again.
      lock.unlock();
      fire(when, entry);
      lock.lock();
    }
  }

  void fire(Clock::time_point when, const Entry& entry) {
    auto state = entry.state.lock();
    if (!state) return;
    std::lock_guard lock(state->mutex);
    if (state->generation != entry.generation) return;
    state->queue->async([weak = entry.state, generation = entry.generation] {
      auto state = weak.lock();
      if (!state) return;
      std::shared_ptr<Task> task;
      {
        std::lock_guard lock(state->mutex);
        // Checked a second time, as a start or cancel may come between posting and running.
        if (state->generation != generation) return;
        task = state->task;
      }
      (*task)();
    });
    if (state->interval.count() > 0) {
      // Counts from the planned time and not from now, so delays do not add up: due at 100 ms with
      // a 50 ms interval, the next is 150 ms even if this one fired at 103.
      schedule(when + state->interval, entry);
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::multimap<Clock::time_point, Entry> entries_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace

Timer::Timer(Queue& queue, Task task) : state_(std::make_shared<State>()) {
  state_->queue = &queue;
  state_->task = std::make_shared<Task>(std::move(task));
}

Timer::~Timer() { cancel(); }

void Timer::start(std::chrono::nanoseconds delay,
                  std::chrono::nanoseconds interval) {
  std::uint64_t generation;
  {
    std::lock_guard lock(state_->mutex);
    generation = ++state_->generation;
    state_->interval = interval;
  }
  Scheduler::instance().schedule(Clock::now() + delay, Entry{state_, generation});
}

void Timer::cancel() {
  std::lock_guard lock(state_->mutex);
  ++state_->generation;
}

}  // namespace orvelune::exec
