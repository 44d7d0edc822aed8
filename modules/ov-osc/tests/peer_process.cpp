/*
 * Spawns a program and keeps its process id, the read end of its output pipe and, once it is
 * reaped, its wait status. read_line() gathers pipe bytes in pending_ and cuts lines off the
 * front. wait() stores the status, so that the destructor and later calls neither signal nor reap
 * the process a second time.
 */
#include "peer_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace ov_osc::testing {

bool have_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    // An empty PATH entry leaves the bare name, which is looked up in the current directory.
    const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return false;
}

PeerProcess::PeerProcess(const std::vector<std::string>& argv) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 clears close-on-exec on the copy, so the child keeps its standard output while both
  // original pipe ends close at exec.
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const int spawned = ::posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  // The write end had to be closed first: while the parent held it, reads would never meet end of
  // file.
  out_ = pipe_fds[0];
  if (spawned != 0) {
    ::close(out_);
    throw std::runtime_error("cannot start " + argv.front());
  }
}

PeerProcess::~PeerProcess() {
  if (!status_) ::kill(pid_, SIGTERM);
  wait();
  ::close(out_);
}

std::optional<std::string> PeerProcess::read_line(std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (const std::size_t end = pending_.find('\n'); end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd readable{out_, POLLIN, 0};
    if (::poll(&readable, 1, static_cast<int>(std::max<long>(0, left.count()))) <= 0) return std::nullopt;
    char buffer[4096];
    const ssize_t n = ::read(out_, buffer, sizeof buffer);
    // At end of file a last piece without a newline stays in pending_ and is not returned.
    if (n <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

int PeerProcess::wait() {
  if (!status_) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // The raw waitpid value: 0 is a normal exit with code 0, but on Linux exit code 1 reads as
    // 256.
    status_ = status;
  }
  return *status_;
}

std::string without_time_tag(const std::string& line) {
  // "5.1 /x i 3" becomes "/x i 3". An empty line has no space, so front() is not reached for it.
  const std::size_t space = line.find(' ');
  if (space == std::string::npos || line.front() == '/') return line;
  return line.substr(space + 1);
}

int run_program(const std::vector<std::string>& argv) {
  PeerProcess process(argv);
  return process.wait();
}

}  // namespace ov_osc::testing
