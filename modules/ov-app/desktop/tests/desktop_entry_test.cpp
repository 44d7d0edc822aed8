// What `cmake --install` gives the desktop: a launcher entry that opens
// session files and orvelune: URLs with the program, and the session type
// that the shared MIME database finds by the file name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

TEST(DesktopEntry, InstallsALauncherForSessionsAndTheUrlScheme) {
  const fs::path prefix = fs::temp_directory_path() / ("orvelune-install-" + std::to_string(::getpid()));
  fs::remove_all(prefix);
  ASSERT_EQ(run(std::string(ORVELUNE_CMAKE) + " --install '" + ORVELUNE_BUILD_DIR + "' --component desktop --prefix '" +
                prefix.string() + "'"),
            0);
  const fs::path entry = prefix / "share/applications/studio.quillfen.orvelune.desktop";
  const std::string text = read(entry);
  EXPECT_NE(text.find("\nExec=orvelune %U\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nMimeType=application/x-orvelune-session;x-scheme-handler/orvelune;\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(prefix / "share/icons/hicolor/scalable/apps/studio.quillfen.orvelune.svg"));
  if (run("command -v desktop-file-validate") == 0) {
    EXPECT_EQ(run("desktop-file-validate '" + entry.string() + "'"), 0);
  }

  if (run("command -v update-mime-database") != 0) GTEST_SKIP() << "update-mime-database is not installed";
  ASSERT_EQ(run("update-mime-database '" + (prefix / "share/mime").string() + "'"), 0);
  EXPECT_NE(read(prefix / "share/mime/globs2").find(":application/x-orvelune-session:*.orvelune"), std::string::npos);
  fs::remove_all(prefix);
}

}  // namespace
