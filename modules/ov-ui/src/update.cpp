#include "ov_ui/update.h"

namespace ov_ui {

void UpdateQueue::defer(std::function<void()> effect) {
  if (!effect) return;
  run([&] { effects_.push_back(std::move(effect)); });
}

void UpdateQueue::drain() {
  if (draining_) return;
  draining_ = true;
  while (!effects_.empty()) {
    auto effect = std::move(effects_.front());
    effects_.pop_front();
    // The effect is an update of its own: what it queues joins this queue,
    // behind what is already waiting.
    ++depth_;
    effect();
    --depth_;
  }
  draining_ = false;
}

UpdateQueue& updates() {
  static UpdateQueue queue;
  return queue;
}

}  // namespace ov_ui
