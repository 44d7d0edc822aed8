/*
 * Resolves the per-user support directory and the paths beneath it. An absolute XDG_DATA_HOME
 * wins; otherwise .local/share is added to HOME or, failing that, to the password database's home.
 * An empty path means no location was found, and callers pass it on instead of appending to it,
 * which would give a relative path such as "Looks".
 */
#include "orvelune/user_looks.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace orvelune {
namespace {

// A relative location would put looks under whatever the current directory
// happens to be, so only absolute ones count.
std::filesystem::path absoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

std::filesystem::path homeFromPasswordDatabase() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  int error = 0;
  // ERANGE means the buffer was too small, so it doubles until it reaches 1 MiB: 16384 grows at
  // most six times.
  while ((error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (error != 0 || found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
    return {};
  }
  // The strings in entry live in buffer, so the path has to be copied out before returning.
  return found->pw_dir;
}

}  // namespace

std::filesystem::path productSupportDirectory() {
  std::filesystem::path data = absoluteFromEnvironment("XDG_DATA_HOME");
  if (data.empty()) {
    std::filesystem::path home = absoluteFromEnvironment("HOME");
    if (home.empty()) home = homeFromPasswordDatabase();
    if (home.empty()) return {};
    data = home / ".local" / "share";
  }
  return data / "Orvelune";
}

std::filesystem::path userLooksDirectory() {
  const std::filesystem::path support = productSupportDirectory();
  return support.empty() ? support : support / "Looks";
}

std::map<std::string, std::filesystem::path> engineSupportRoots() {
  const std::filesystem::path support = productSupportDirectory();
  return {{"looks_core", userLooksDirectory()},
          {"plugin_refresh_lock", support.empty() ? support : support / ".PluginRefresh.lock"}};
}

}  // namespace orvelune
