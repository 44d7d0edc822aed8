/*
 * Queues file paths and has one worker thread take them in the order they came. The thread starts
 * with the first path and then sleeps until another path or the stop flag wakes it. mutex_ guards
 * the queue and the flag, while the shared cancel_ reaches an analysis already running.
 */
#include "audio_prewarm.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "orvelune/log.h"
#include "orvelune/media/audio_file_track.h"

namespace orvelune::ofx {

namespace {

// One background thread, joined when the bundle is unloaded; an analysis
// under way then is cancelled so that unloading does not wait for it.
class Prewarmer {
 public:
  ~Prewarmer() {
    {
      std::lock_guard guard(mutex_);
      stopping_ = true;
      cancel_->store(true);
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void add(std::string path) {
    std::lock_guard guard(mutex_);
    queue_.push_back(std::move(path));
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    wake_.notify_all();
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Checked before the queue, so paths still waiting at shutdown are dropped.
      if (stopping_) return;
      const std::string path = std::move(queue_.front());
      queue_.pop_front();
      // The analysis runs unlocked; otherwise add() would block the caller until the current file
      // was done.
      lock.unlock();
      try {
        if (!media::audioFileTrack(path, 0.0, cancel_)) throw std::runtime_error("no readable sound in " + path);
      } catch (const std::exception& error) {
        // A cancelled analysis also ends up here, and shutting down is no failure worth logging.
        if (!cancel_->load()) log::write(log::Level::Default, "audio", "audio prewarm failed: %s", error.what());
      }
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> queue_;
  bool stopping_ = false;
  std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
  std::thread thread_;
};

}  // namespace

void prewarmAudioFile(const std::string& path) {
  if (path.empty()) return;
  static Prewarmer prewarmer;
  prewarmer.add(path);
}

}  // namespace orvelune::ofx
