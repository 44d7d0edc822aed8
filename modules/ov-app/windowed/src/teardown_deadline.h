// The end of a run after its event loop: the session, its copy for recovery
// and the preferences are settled by then, and what is left only lets go of
// what the run held. A software device finishes the frame it is drawing
// before its queue and device can go, which for a heavy look is many
// seconds; past the grace the process ends with the status it had, without
// waiting for the GPU.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace ov_app {

class TeardownDeadline {
 public:
  // `end` runs on the deadline's own thread once the grace has passed after
  // start() and the teardown has not finished; it must not return (the
  // default ends the process with the status). The thread is made here, not
  // when the teardown starts: then the driver's threads fill every core and
  // fault in pages, and a new thread could wait seconds for its stack.
  explicit TeardownDeadline(std::chrono::milliseconds grace, std::function<void(int status)> end = {});
  // Calls the deadline off: the teardown finished in time.
  ~TeardownDeadline();
  TeardownDeadline(const TeardownDeadline&) = delete;
  TeardownDeadline& operator=(const TeardownDeadline&) = delete;

  // The teardown begins; the run ended with `status`.
  void start(int status);

 private:
  const std::chrono::milliseconds grace_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<int> status_;
  bool done_ = false;
  std::thread watch_;
};

}  // namespace ov_app
