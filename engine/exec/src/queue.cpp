/*
 * Runs tasks in the order they were posted, either on a thread that pumps them or on a worker
 * thread. Posting adds to a locked deque and signals a condition variable; tasks are run with the
 * lock released, so a task may post further ones. The process-wide main queue is made on first use
 * unless one has been installed.
 */
#include "orvelune/exec/queue.h"

#include <utility>

namespace orvelune::exec {

void PumpedMainQueue::async(Task task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  posted_.notify_all();
}

std::size_t PumpedMainQueue::pump() {
  std::deque<Task> batch;
  {
    std::lock_guard lock(mutex_);
    // Tasks that post to this queue land in the emptied deque and wait for the next pump.
    batch.swap(tasks_);
  }
  for (auto& task : batch) task();
  return batch.size();
}

bool PumpedMainQueue::pumpUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    pump();
    if (done()) return true;
    std::unique_lock lock(mutex_);
    // False means the deadline passed with nothing posted. The lock is then released first, as
    // pump takes the same mutex.
    if (!posted_.wait_until(lock, deadline, [&] { return !tasks_.empty(); })) {
      lock.unlock();
      pump();
      return done();
    }
  }
}

namespace {
std::mutex mainQueueMutex;
std::shared_ptr<MainQueue>& mainQueueSlot() {
  static std::shared_ptr<MainQueue> queue;
  return queue;
}
}  // namespace

std::shared_ptr<MainQueue> mainQueue() {
  std::lock_guard lock(mainQueueMutex);
  auto& slot = mainQueueSlot();
  if (!slot) slot = std::make_shared<PumpedMainQueue>();
  return slot;
}

void setMainQueue(std::shared_ptr<MainQueue> queue) {
  std::lock_guard lock(mainQueueMutex);
  mainQueueSlot() = std::move(queue);
}

// `thread_` is declared last, so the mutex, deque and flag exist before `run` uses them.
SerialQueue::SerialQueue(std::string label)
    : label_(std::move(label)), thread_([this] { run(); }) {}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  posted_.notify_all();
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();  // misuse: destroyed by its own task; let the thread end
  } else {
    thread_.join();
  }
}

void SerialQueue::async(Task task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  posted_.notify_one();
}

void SerialQueue::sync(const Task& task) {
  if (isCurrent()) {
    task();
    return;
  }
  std::mutex doneMutex;
  std::condition_variable doneSignal;
  bool done = false;
  async([&] {
    task();
    // Signalled with the lock held: the mutex and condition are on the caller's stack and vanish
    // once it wakes and returns.
    std::lock_guard lock(doneMutex);
    done = true;
    doneSignal.notify_one();
  });
  std::unique_lock lock(doneMutex);
  doneSignal.wait(lock, [&] { return done; });
}

bool SerialQueue::isCurrent() const {
  return thread_.get_id() == std::this_thread::get_id();
}

void SerialQueue::run() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      posted_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;  // stopping with nothing left
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace orvelune::exec
