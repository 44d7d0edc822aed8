// Wakes the host-event task on the UI thread when the engine posts into an
// empty channel. Engine threads only ring; the task itself is touched on the
// UI thread alone.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "ov_ui/tasks.h"
#include "ov_views/model_host/model_host.h"

namespace ov_views::model_host {

struct HostEventBell {
  std::atomic<bool> rung = false;
  std::function<void()> task;  // UI thread; empty before the host starts it and after shut-down
};

// From any thread. A ring while one is on its way is absorbed: the task takes
// every queued event at once.
inline void ring(const std::weak_ptr<HostEventBell>& weak) {
  const auto bell = weak.lock();
  if (!bell || bell->rung.exchange(true)) return;
  ov_ui::post([weak] {
    const auto bell = weak.lock();
    if (!bell) return;
    bell->rung = false;
    if (bell->task) bell->task();
  });
}

inline constexpr std::chrono::nanoseconds kHostPoll{250'000'000};
inline constexpr std::chrono::nanoseconds kPerformTick{8'333'333};
inline constexpr std::chrono::nanoseconds kServiceTick{100'000'000};

}  // namespace ov_views::model_host
