// The orvelune program started from a test on the test's private X server,
// and the waiting that comes with it: the engine runs on the software GPU
// and may compile its kernels before anything shows.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ov::program_test {

std::string read(const std::filesystem::path& path);

// Runs a shell command with its output thrown away; true when it succeeded.
bool run(const std::string& command);

// How long a wait on the program allows: far above the slowest seen on a
// machine whose cores were all busy, where the interface can stand still
// for seconds and a start with a cold shader cache takes minutes.
inline constexpr std::chrono::seconds kPatience{240};

// Polls `done` every 100 ms for up to kPatience.
bool wait_for(const std::function<bool()>& done);
bool wait_for_file(const std::filesystem::path& path);

// The window manager that runs on the test's X server (cmake/run-under-xvfb
// --window-manager); empty on a bare server, where nothing stacks,
// decorates or activates the windows but the program itself.
std::string window_manager();

// A local port no program listens on, by TCP or UDP, and not handed out
// before in this process: tests run side by side, and ports made from
// neighbouring process ids met.
std::string free_port();

// A short test picture movie (64 × 48, 10 pictures a second).
bool make_clip(const std::filesystem::path& movie, int seconds);

// One orvelune process, its output in NAME.out and NAME.err of `folder`,
// which is also its working folder. Killed if still running when dropped.
class Program {
 public:
  Program(const std::filesystem::path& folder, const std::vector<std::string>& args, const std::string& name);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool running();
  // The exit status once the program ended within `limit`, else none.
  std::optional<int> wait(std::chrono::seconds limit);
  // Waits up to kPatience, while the program runs, for its deck window to
  // show on the screen.
  void wait_for_deck_window();
  std::string err() const;
  pid_t pid() const { return pid_; }

 private:
  std::filesystem::path err_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace ov::program_test
