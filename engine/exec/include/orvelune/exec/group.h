// A count of outstanding work that can be waited for, with or without a time
// limit, or that posts a task when it reaches zero.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "orvelune/exec/queue.h"

namespace orvelune::exec {

class Group {
 public:
  Group() = default;
  Group(const Group&) = delete;
  Group& operator=(const Group&) = delete;

  void enter();
  // Every enter is matched by exactly one leave.
  void leave();

  // Posts the task to the queue as work of this group.
  void async(Queue& queue, Task task);

  // Posts the task to the queue once nothing is outstanding (at once when
  // nothing is now).
  void notify(Queue& queue, Task task);

  void wait();
  // Whether everything finished before the timeout.
  bool waitFor(std::chrono::milliseconds timeout);

 private:
  std::mutex mutex_;
  std::condition_variable idle_;
  long outstanding_ = 0;
  std::vector<std::pair<Queue*, Task>> notifications_;
};

}  // namespace orvelune::exec
