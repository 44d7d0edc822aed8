// Linked into every test binary. Before main, points the home, configuration,
// data and runtime folders at a folder of this process under the build's test
// folder, so that no test reads or writes the user's own settings, looks or
// sockets, or starts a service the user's next run would find (a remembered
// camera installation starts the camera process). The cache folder is shared
// by the tests of one build: the GPU pipeline caches in it are what keep
// engine start-up short. A test that sets a folder of its own still can.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// A test process that is killed (a helper a test stops, a crash) leaves its
// folders behind; each process sweeps away those of processes that are gone
// (named `prefix` and a process id in `parent`). A folder is left alone for a
// while after its last change, so that one whose process has only just
// started under a reused id survives.
void sweepFoldersOfEndedProcesses(const std::filesystem::path& parent, const std::string& prefix) {
  const auto oldest = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1);
  std::error_code error;
  for (std::filesystem::directory_iterator entry(parent, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (name.find_first_not_of("0123456789", prefix.size()) != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::strtol(name.c_str() + prefix.size(), nullptr, 10));
    struct stat info {};
    if (pid <= 0 || ::lstat(entry->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid()) {
      continue;
    }
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    const auto changed = std::filesystem::last_write_time(entry->path(), ignored);
    if (ignored || changed > oldest) continue;
    std::filesystem::remove_all(entry->path(), ignored);
  }
}

struct TestFolders {
  TestFolders() {
    const char* root = std::getenv("ORVELUNE_TEST_TMP");
    const std::filesystem::path base =
        root != nullptr && *root != '\0' ? std::filesystem::path(root)
                                         : std::filesystem::temp_directory_path() / ("orvelune-tests-" + std::to_string(::getuid()));
    sweepFoldersOfEndedProcesses(base / "processes", "");
    sweepFoldersOfEndedProcesses(std::filesystem::temp_directory_path(), "ovt-");
    own = base / "processes" / std::to_string(::getpid());
    std::error_code ignored;
    std::filesystem::remove_all(own, ignored);  // a folder left by an earlier process of the same id
    // Socket paths hold at most 107 bytes, so the runtime folder stays short.
    runtime = std::filesystem::temp_directory_path() / ("ovt-" + std::to_string(::getpid()));
    std::filesystem::remove_all(runtime, ignored);
    for (const auto& folder : {own / "home", own / "config", own / "data", runtime, base / "cache"}) {
      std::filesystem::create_directories(folder, ignored);
    }
    ::chmod(runtime.c_str(), 0700);
    ::setenv("HOME", (own / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (own / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (own / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (base / "cache").c_str(), 1);
    ::unsetenv("XDG_VIDEOS_DIR");
  }
  ~TestFolders() {
    std::error_code ignored;
    std::filesystem::remove_all(own, ignored);
    std::filesystem::remove_all(runtime, ignored);
  }
  std::filesystem::path own;
  std::filesystem::path runtime;
};

const TestFolders test_folders;

}  // namespace
