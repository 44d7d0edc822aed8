/*
 * Starts a program as a child process with its output in files, and polls until a condition holds
 * or a deadline passes. The constructor spawns the child; running() reaps it without blocking and
 * stores its status, which wait() and the destructor read, so a child is reaped only once. The
 * free functions around it run shell commands, make clips and pick ports for the tests.
 */
#include "program_under_test.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <thread>

extern char** environ;

namespace ov::program_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that can't be opened reads as an empty string, so a poll may start before the file
  // exists.
  return {std::istreambuf_iterator<char>(in), {}};
}

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

bool wait_for(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  // The condition is tested before the clock, so it runs at least once and again after the last
  // sleep.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

bool wait_for_file(const fs::path& path) {
  return wait_for([&] { return fs::exists(path); });
}

std::string window_manager() {
  const char* name = std::getenv("ORVELUNE_TEST_WINDOW_MANAGER");
  return name != nullptr ? name : "";
}

namespace {

bool bindable(int type, std::uint16_t port) {
  const int fd = ::socket(AF_INET, type, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  // Binding to every address also fails when a listener holds the port on loopback alone.
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

}  // namespace

std::string free_port() {
  static std::set<std::uint16_t> given;
  static std::mt19937 pick(std::random_device{}());
  // Below the kernel's range for outgoing connections, which could take a
  // port between this check and the program's own bind.
  std::uniform_int_distribution<int> ports(20000, 32000);
  for (;;) {
    const auto port = std::uint16_t(ports(pick));
    // The probe releases its sockets, so a port handed out but not yet bound by a program would
    // pass again; `given` rules that out.
    if (given.count(port) || !bindable(SOCK_STREAM, port) || !bindable(SOCK_DGRAM, port)) continue;
    given.insert(port);
    return std::to_string(port);
  }
}

bool make_clip(const fs::path& movie, int seconds) {
  return std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=s=64x48:r=10:d=" +
                      std::to_string(seconds) + " -pix_fmt yuv420p '" + movie.string() + "'")
                         .c_str()) == 0;
}

Program::Program(const fs::path& folder, const std::vector<std::string>& args, const std::string& name)
    : err_(folder / (name + ".err")) {
  std::vector<std::string> words{ORVELUNE_PROGRAM};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers reach into `words`, which must stay unchanged until the spawn.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // Relative arguments such as clip.mp4 resolve in `folder`.
  posix_spawn_file_actions_addchdir_np(&files, folder.c_str());
  posix_spawn_file_actions_addopen(&files, 1, (folder / (name + ".out")).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The child gets the environment as it stands now, so a test's setenv must come first.
  if (posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&files);
}

Program::~Program() {
  // Once a status is stored the child is reaped and its pid may belong to another process.
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool Program::running() {
  if (status_ || pid_ <= 0) return false;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
  // Exit code 3 is stored as 3, death by a signal as -1.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return false;
}

std::optional<int> Program::wait(std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (running() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(50ms);
  return status_;
}

void Program::wait_for_deck_window() {
  // Also returns once the program has ended, so callers check what shows.
  wait_for([&] { return !running() || run("xdotool search --onlyvisible --name '^Orvelune$'"); });
}

std::string Program::err() const { return read(err_); }

}  // namespace ov::program_test
