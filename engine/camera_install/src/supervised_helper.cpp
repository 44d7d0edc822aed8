#include "supervised_helper.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "orvelune/camera_stream.h"
#include "orvelune/log.h"

extern char** environ;

namespace orvelune::camera_install {

namespace {

constexpr std::chrono::seconds kTermGrace{2};

}  // namespace

SupervisedHelper::~SupervisedHelper() { stop(); }

std::optional<std::string> SupervisedHelper::start(const std::filesystem::path& helper) {
  stop();
  std::lock_guard lock(mutex_);
  helper_ = helper;
  stopRequested_ = false;
  if (auto failure = spawnUnlessServed()) return failure;
  watcher_ = std::thread([this] { watch(); });
  return std::nullopt;
}

std::optional<std::string> SupervisedHelper::spawnUnlessServed() {
  adopted_ = camera_stream::cameraServes();
  if (adopted_) return std::nullopt;
  return spawn();
}

std::optional<std::string> SupervisedHelper::spawn() {
  std::string path = helper_.string();
  std::string parent = camera_stream::kParentOption + std::to_string(getpid());
  char* argv[] = {path.data(), parent.data(), nullptr};
  // The helper outlives this program: every descriptor beyond the standard
  // three is closed in the child, so that it keeps no socket, pipe or file of
  // ours open (a listening port it held would be lost to the next start).
  posix_spawn_file_actions_t actions;
  int result = posix_spawn_file_actions_init(&actions);
  if (result == 0) {
    result = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    if (result == 0) result = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result == 0) pid_ = pid;
  }
  if (result != 0) return "the camera helper cannot be started: " + std::string(std::strerror(result));
  return std::nullopt;
}

void SupervisedHelper::watch() {
  int quickEnds = 0;
  for (;;) {
    pid_t pid = 0;
    {
      std::unique_lock lock(mutex_);
      // Another camera serves: look again now and then, quietly, and take
      // over once it is gone.
      while (adopted_) {
        if (stopping_.wait_for(lock, kAdoptedCheck, [this] { return stopRequested_; })) return;
        if (auto failure = spawnUnlessServed()) {
          log::write(log::Level::Error, "camera", "%s", failure->c_str());
          return;
        }
      }
      pid = pid_;
    }
    if (pid == 0) return;
    const auto started = std::chrono::steady_clock::now();
    // Waited for without reaping: while the child is unreaped its id cannot
    // be reused, so stop() may still signal it safely.
    siginfo_t info{};
    while (waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    std::unique_lock lock(mutex_);
    pid_ = 0;
    waitpid(pid, nullptr, 0);
    stopping_.notify_all();
    if (stopRequested_) return;
    if (info.si_code == CLD_EXITED && info.si_status == camera_stream::kExitServedElsewhere) {
      adopted_ = true;  // another camera came first
      quickEnds = 0;
      continue;
    }
    quickEnds = std::chrono::steady_clock::now() - started < kQuickEnd ? quickEnds + 1 : 0;
    if (quickEnds >= kQuickEndsBeforeGivingUp) {
      log::write(log::Level::Error, "camera", "the camera helper keeps ending at once; it is left stopped");
      return;
    }
    if (stopping_.wait_for(lock, kRestartDelay, [this] { return stopRequested_; })) return;
    if (auto failure = spawnUnlessServed()) {
      log::write(log::Level::Error, "camera", "%s", failure->c_str());
      return;
    }
    if (!adopted_) log::write(log::Level::Default, "camera", "the camera helper ended; started it again");
  }
}

void SupervisedHelper::stop() {
  {
    std::unique_lock lock(mutex_);
    stopRequested_ = true;
    stopping_.notify_all();
    if (pid_ != 0) {
      const pid_t pid = pid_;
      kill(pid, SIGTERM);
      if (!stopping_.wait_for(lock, kTermGrace, [&] { return pid_ != pid; })) kill(pid, SIGKILL);
    }
  }
  if (watcher_.joinable()) watcher_.join();
}

bool SupervisedHelper::running() const { return pid() != 0; }

bool SupervisedHelper::adopted() const {
  std::lock_guard lock(mutex_);
  return adopted_;
}

pid_t SupervisedHelper::pid() const {
  std::lock_guard lock(mutex_);
  return pid_;
}

}  // namespace orvelune::camera_install
