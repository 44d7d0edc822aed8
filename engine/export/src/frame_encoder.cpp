// The export's encoder thread and the bounded hand-over to it.
#include <algorithm>
#include <chrono>

#include "export_internal.h"

namespace orvelune::media::exporting {

// A depth of 0 is raised to 1, or push() would find the queue full even when empty. The thread
// starts during initialisation, so the members run() uses must be declared before thread_.
FrameEncoder::FrameEncoder(MovieWriter& writer, std::function<void(const Frame&)> written, std::size_t depth)
    : writer_(writer), written_(std::move(written)), depth_(std::max<std::size_t>(depth, 1)), thread_([this] { run(); }) {}

FrameEncoder::~FrameEncoder() { finish(true); }

bool FrameEncoder::push(Frame frame, const std::atomic<bool>& cancel) {
  std::unique_lock lock(mutex_);
  // A cancel arrives without a notice: look again now and then.
  while (waiting_.size() >= depth_ && !failed_ && !cancel) changed_.wait_for(lock, std::chrono::milliseconds(20));
  if (failed_ || cancel) return false;
  waiting_.push_back(std::move(frame));
  changed_.notify_all();
  return true;
}

// Without dropWaiting, run() still encodes what is queued before the join returns. A repeated
// call, such as the destructor's, finds the thread already joined.
void FrameEncoder::finish(bool dropWaiting) {
  {
    std::unique_lock lock(mutex_);
    if (dropWaiting) waiting_.clear();
    ending_ = true;
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
}

void FrameEncoder::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
    if (waiting_.empty()) return;
    Frame frame = std::move(waiting_.front());
    waiting_.pop_front();
    changed_.notify_all();
    // After a failure the remaining frames are taken out and dropped, so the queue still empties
    // and finish() can join.
    if (failed_) continue;
    // Encoding runs unlocked, so push() can queue frames meanwhile.
    lock.unlock();
    const HostPicture& picture = *frame.picture;
    const bool appended = writer_.appendVideo(picture.bytes(), picture.bytesPerRow, frame.ticks).ok();
    if (appended) {
      written_(frame);
    } else {
      failed_ = true;
    }
    frame.picture.reset();  // back to the pool before the next waits
    lock.lock();
    changed_.notify_all();
  }
}

}  // namespace orvelune::media::exporting
