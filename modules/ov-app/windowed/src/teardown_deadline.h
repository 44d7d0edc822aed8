// The end of a run after its event loop: the session, its copy for recovery
// and the preferences are settled by then, and what is left only lets go of
// what the run held. A software device finishes the frame it is drawing
// before its queue and device can go, which for a heavy look is many
// seconds; past the grace the process ends with the status it had, without
// waiting for the GPU. A quit a termination signal asks for is bounded from
// the signal's arrival: on a loaded machine the loop may take seconds to
// hear it, and the shut-down before the loop ends seconds more.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace ov_app {

class TeardownDeadline {
 public:
  using Clock = std::chrono::steady_clock;

  // `end` runs on the deadline's own thread once the grace has passed after
  // start(), or `quit` after `signalled` was set (in a signal handler), and
  // the teardown has not finished; it must not return (the default ends
  // the process with the status, 0 for a signal's quit). The thread is made
  // here, not when the teardown starts: then the driver's threads fill
  // every core and fault in pages, and a new thread could wait seconds for
  // its stack.
  explicit TeardownDeadline(std::chrono::milliseconds grace, const std::atomic<bool>* signalled = nullptr,
                            std::chrono::milliseconds quit = {}, std::function<void(int status)> end = {});
  // Calls the deadline off: the teardown finished in time.
  ~TeardownDeadline();
  TeardownDeadline(const TeardownDeadline&) = delete;
  TeardownDeadline& operator=(const TeardownDeadline&) = delete;

  // The teardown begins; the run ended with `status`.
  void start(int status);
  // A signal's quit may take `more` beyond `quit`: a recording is saving.
  void allow(std::chrono::milliseconds more);

 private:
  void watch(std::function<void(int)> end);

  const std::chrono::milliseconds grace_;
  const std::atomic<bool>* const signalled_;
  const std::chrono::milliseconds quit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<int> status_;
  std::chrono::milliseconds allowed_{0};
  bool done_ = false;
  std::thread watch_;
};

}  // namespace ov_app
