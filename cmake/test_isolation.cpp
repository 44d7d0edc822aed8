// Linked into every test binary. Before main, points the home, configuration,
// data and runtime folders at a folder of this process under the build's test
// folder, so that no test reads or writes the user's own settings, looks or
// sockets, or starts a service the user's next run would find (a remembered
// camera installation starts the camera process). The cache folder is shared
// by the tests of one build: the GPU pipeline caches in it are what keep
// engine start-up short. A test that sets a folder of its own still can.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct TestFolders {
  TestFolders() {
    const char* root = std::getenv("ORVELUNE_TEST_TMP");
    const std::filesystem::path base =
        root != nullptr && *root != '\0' ? std::filesystem::path(root)
                                         : std::filesystem::temp_directory_path() / ("orvelune-tests-" + std::to_string(::getuid()));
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
