/*
 * Starts and stops a throwaway sound daemon through shell commands, and swaps the process-wide
 * PULSE_SERVER variable to match. Both classes make a private folder, point the variable into it,
 * and on destruction put the old value back before deleting the folder. Since each object
 * remembers the value it replaced, overlapping objects must end in reverse order of creation. A
 * failed start does not throw; it leaves a reason in problem_.
 */
#include "orvelune/testing/pulse_server.h"

#include <stdlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace orvelune::test_support {
namespace {

using namespace std::chrono_literals;

// Below the system's temporary folder, not the build tree: a socket's path
// may hold at most 107 bytes.
std::filesystem::path privateFolder(const std::string& stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
  // mkdtemp fills in the X's in place, so pattern then holds the real name; an empty path signals
  // failure to both constructors.
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// An empty optional means the variable was unset, which restoreAddress keeps apart from set but
// empty.
std::optional<std::string> setAddress(const std::string& address) {
  std::optional<std::string> previous;
  if (const char* value = std::getenv("PULSE_SERVER")) previous = value;
  ::setenv("PULSE_SERVER", address.c_str(), 1);
  return previous;
}

void restoreAddress(const std::optional<std::string>& previous) {
  if (previous) {
    ::setenv("PULSE_SERVER", previous->c_str(), 1);
  } else {
    ::unsetenv("PULSE_SERVER");
  }
}

template <typename Done>
bool waitUntil(Done done, std::chrono::steady_clock::duration limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

std::string readText(const std::filesystem::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The daemon forked away from us and may stay a zombie that nobody reaps;
// that counts as gone, its connections are closed.
bool exited(pid_t pid) {
  const std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
  // The process name sits in parentheses and may itself contain ")" or spaces, so the last ")" is
  // the one to find: in "42 (a) b) S 1" the state is the S two characters after it.
  const auto name = stat.rfind(')');
  if (name == std::string::npos || name + 2 >= stat.size()) return true;
  const char state = stat[name + 2];
  return state == 'Z' || state == 'X';
}

}  // namespace

PulseServer::PulseServer() {
  folder_ = privateFolder("orvelune-pulse");
  if (folder_.empty()) {
    problem_ = "no temporary folder for pulseaudio";
    return;
  }
  const std::string start = environment() +
                            " pulseaudio --daemonize=yes --exit-idle-time=-1 -n"
                            " --load='module-null-sink sink_name=null' --load=module-native-protocol-unix"
                            " >'" + (folder_ / "log").string() + "' 2>&1";
  if (std::system(start.c_str()) != 0) {
    problem_ = "pulseaudio did not start: " + readText(folder_ / "log");
    return;
  }
  // Set before the wait, because stop() returns at once while this is false and would leave the
  // daemon running after a timeout.
  running_ = true;
  if (!waitUntil([&] { return std::filesystem::exists(folder_ / "pulse" / "native"); }, 5s)) {
    stop();
    problem_ = "pulseaudio made no socket";
    return;
  }
  previousAddress_ = setAddress(address());
  addressed_ = true;
}

PulseServer::~PulseServer() {
  stop();
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

std::string PulseServer::address() const { return "unix:" + (folder_ / "pulse" / "native").string(); }

bool PulseServer::control(const std::string& arguments) const {
  return std::system(("PULSE_SERVER='" + address() + "' pactl " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

void PulseServer::stop() {
  if (!running_) return;
  running_ = false;
  // Read before the kill, since a daemon that exits removes its pid file.
  const std::string pid = readText(folder_ / "pulse" / "pid");
  (void)std::system((environment() + " pulseaudio --kill >/dev/null 2>&1").c_str());
  if (!pid.empty()) waitUntil([&] { return exited(pid_t(std::atoi(pid.c_str()))); }, 10s);
  // After a timeout in the constructor the variable was never changed; restoring the still empty
  // previousAddress_ would then unset the caller's value.
  if (addressed_) restoreAddress(previousAddress_);
  addressed_ = false;
}

// Runtime, home and configuration folders of its own: nothing of another
// daemon or of the user's sound settings reaches it.
std::string PulseServer::environment() const {
  const std::string folder = "'" + folder_.string() + "'";
  return "XDG_RUNTIME_DIR=" + folder + " HOME=" + folder + " XDG_CONFIG_HOME=" + folder;
}

NoPulseServer::NoPulseServer() {
  folder_ = privateFolder("orvelune-no-pulse");
  // Should the folder fail, a path below a file cannot hold a socket either.
  const std::filesystem::path socket = folder_.empty() ? std::filesystem::path("/dev/null/native") : folder_ / "native";
  previousAddress_ = setAddress("unix:" + socket.string());
}

NoPulseServer::~NoPulseServer() {
  restoreAddress(previousAddress_);
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

}  // namespace orvelune::test_support
