// Queues that run tasks: the main queue (adapted to the application's event
// loop, or pumped by tests and the windowless run) and serial queues, each a
// worker thread of its own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace orvelune::exec {

using Task = std::function<void()>;

class Queue {
 public:
  virtual ~Queue() = default;
  // Runs the task later, on the queue's thread, after every task posted
  // before it.
  virtual void async(Task task) = 0;
};

// The queue of the thread that owns the user interface.
class MainQueue : public Queue {
 public:
  // Whether the calling thread is the one that runs the queue's tasks.
  virtual bool isCurrent() const = 0;
};

// A main queue that runs nothing by itself: whoever owns it calls pump(),
// from the thread that made the queue.
class PumpedMainQueue final : public MainQueue {
 public:
  void async(Task task) override;
  bool isCurrent() const override { return owner_ == std::this_thread::get_id(); }

  // Runs the tasks posted before the call (not those they post) on the
  // calling thread; returns how many ran.
  std::size_t pump();

  // Pumps until `done` holds or the timeout passes, sleeping while nothing is
  // posted. Returns whether `done` held.
  bool pumpUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout);

 private:
  const std::thread::id owner_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<Task> tasks_;
};

// The process's main queue. Until the application installs its own it is a
// PumpedMainQueue, which the windowless run and tests pump.
std::shared_ptr<MainQueue> mainQueue();
void setMainQueue(std::shared_ptr<MainQueue> queue);

// Tasks run one at a time, in order, on a thread owned by the queue.
// Destroying the queue runs the tasks still pending, then joins the thread;
// a queue must not be destroyed by one of its own tasks.
class SerialQueue final : public Queue {
 public:
  explicit SerialQueue(std::string label);
  ~SerialQueue() override;
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  void async(Task task) override;
  // Runs the task on the queue and waits for it; run in place when called
  // from the queue's own thread, where waiting would never end.
  void sync(const Task& task);
  bool isCurrent() const;
  const std::string& label() const { return label_; }

 private:
  void run();

  std::string label_;
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<Task> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace orvelune::exec
