/*
 * Shows a file to the user in the desktop's file manager. It first asks the file manager over the
 * session's D-Bus to show the file itself. If that fails, it starts xdg-open on the containing
 * folder. Success means that one of the two requests was accepted, and an error text comes back
 * only when both fail.
 */
#include "reveal_file.h"

#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>

#include <cerrno>
#include <filesystem>
#include <thread>

extern char** environ;

namespace orvelune::capi {

namespace {

// "file://" and the path with every byte outside the unreserved set and "/"
// escaped, so spaces and '#' survive.
std::string fileURI(const std::filesystem::path& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  // Read as unsigned, so that bytes from 0x80 up give a valid index after the shift. A space
  // becomes %20 and a UTF-8 é becomes %C3%A9.
  for (const unsigned char c : path.string()) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      uri.push_back(char(c));
    } else {
      uri.push_back('%');
      uri.push_back(kHex[c >> 4]);
      uri.push_back(kHex[c & 15]);
    }
  }
  return uri;
}

// Each step runs only while the result is not negative, and the releases at the end run in either
// case; sd-bus accepts a NULL message there.
bool showItemOverBus(const std::string& uri) {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return false;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  const char* uris[] = {uri.c_str(), nullptr};
  sd_bus_message* call = nullptr;
  int result = sd_bus_message_new_method_call(bus, &call, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                              "org.freedesktop.FileManager1", "ShowItems");
  if (result >= 0) result = sd_bus_message_append_strv(call, const_cast<char**>(uris));
  if (result >= 0) result = sd_bus_message_append(call, "s", "");
  // Blocks the caller for up to five seconds, the limit being in microseconds. An error reply also
  // gives a negative result and so leads to the folder instead.
  if (result >= 0) result = sd_bus_call(bus, call, 5'000'000, &error, nullptr);
  sd_bus_message_unref(call);
  sd_bus_error_free(&error);
  sd_bus_flush_close_unref(bus);
  return result >= 0;
}

bool openFolder(const std::filesystem::path& folder) {
  // The arguments are named strings because argv needs writable characters. No shell is involved,
  // so a folder with spaces needs no quoting.
  std::string program = "xdg-open";
  std::string argument = folder.string();
  char* argv[] = {program.data(), argument.data(), nullptr};
  // The opener may outlive this program: it gets none of its descriptors
  // beyond the standard three.
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  pid_t pid = 0;
  // If the descriptor action cannot be added, nothing is started. Success says that the opener was
  // launched, not that it opened the folder.
  const bool started = posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
                       posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return false;
  // The opener may live as long as what it opened; it is reaped aside.
  std::thread([pid] {
    int status = 0;
    // A signal may interrupt the wait; without the repeat the finished child could remain as a
    // zombie.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace

std::optional<std::string> revealFile(const std::string& path) {
  // The receiver has its own working directory, so a relative path would mean nothing to it.
  // Normalising works on the text alone: "a/../b.mov" under /home becomes /home/b.mov, without
  // looking at the disk.
  const std::filesystem::path absolute = std::filesystem::absolute(path).lexically_normal();
  if (showItemOverBus(fileURI(absolute))) return std::nullopt;
  std::filesystem::path folder = absolute.parent_path();
  if (folder.empty()) folder = "/";
  if (openFolder(folder)) return std::nullopt;
  return "no file manager could show the recording";
}

}  // namespace orvelune::capi
