// The camera helper as a child of this program, where no service manager
// keeps it running: started again when it ends on its own, until it keeps
// ending at once or is stopped. It ends with this program. While another
// camera process serves the streams (one started by hand), that one is left
// to serve and none is started until it is gone.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace orvelune::camera_install {

class SupervisedHelper {
 public:
  SupervisedHelper() = default;
  // Stops the child.
  ~SupervisedHelper();
  SupervisedHelper(const SupervisedHelper&) = delete;
  SupervisedHelper& operator=(const SupervisedHelper&) = delete;

  // Starts `helper` (stopping a running one first); the failure's
  // description, or none.
  std::optional<std::string> start(const std::filesystem::path& helper);
  // Ends the child and waits for it.
  void stop();
  bool running() const;
  // The child's process id, 0 while none runs.
  pid_t pid() const;
  // Whether another camera process serves the streams in its place.
  bool adopted() const;

  // A child that ends this soon after starting counts as failing at once;
  // after this many such ends in a row it is left stopped.
  static constexpr std::chrono::seconds kQuickEnd{2};
  static constexpr int kQuickEndsBeforeGivingUp = 5;
  static constexpr std::chrono::milliseconds kRestartDelay{500};
  // How often a camera served by another process is looked at again.
  static constexpr std::chrono::milliseconds kAdoptedCheck{1000};

 private:
  // Starts the child unless another camera serves; the failure's description.
  std::optional<std::string> spawnUnlessServed();
  std::optional<std::string> spawn();
  void watch();

  mutable std::mutex mutex_;
  std::condition_variable stopping_;
  std::filesystem::path helper_;
  pid_t pid_ = 0;
  bool adopted_ = false;
  bool stopRequested_ = false;
  std::thread watcher_;
};

}  // namespace orvelune::camera_install
