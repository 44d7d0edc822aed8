// Turns for pipelines built in the background: at most so many compile at
// once, and a build that something waits for goes ahead of those built only
// in case they are needed.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace orvelune::gpu::detail {

class BuildTurns {
 public:
  // One build's place; guarded by the turns' lock.
  struct Ticket {
    bool urgent = false;
    bool started = false;
  };

  explicit BuildTurns(std::ptrdiff_t count) : free_(count) {}

  void take(Ticket& ticket) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return free_ > 0 && (ticket.urgent || urgentWaiting_ == 0); });
    --free_;
    ticket.started = true;
    if (ticket.urgent) --urgentWaiting_;
  }

  void give() {
    {
      std::lock_guard lock(mutex_);
      ++free_;
    }
    changed_.notify_all();
  }

  // Something waits for the ticket's build: it goes before every build
  // nothing waits for yet. Nothing changes once it has started.
  void hurry(Ticket& ticket) {
    {
      std::lock_guard lock(mutex_);
      if (ticket.started || ticket.urgent) return;
      ticket.urgent = true;
      ++urgentWaiting_;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::ptrdiff_t free_;
  std::ptrdiff_t urgentWaiting_ = 0;
};

}  // namespace orvelune::gpu::detail
