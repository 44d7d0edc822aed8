#include "orvelune/testing/comma_locale.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <string>

namespace orvelune::test_support {

CommaLocale useCommaLocale() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
    if (std::setlocale(LC_ALL, name) != nullptr) {
      std::locale::global(std::locale(std::setlocale(LC_ALL, nullptr)));
      return CommaLocale::installed;
    }
  }
  const char* tmp = std::getenv("ORVELUNE_TEST_TMP");
  const std::filesystem::path root = std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / "locales";
  const std::string target = (root / "de_DE.UTF-8").string();
  std::error_code error;
  std::filesystem::create_directories(root, error);
  if (!std::filesystem::is_directory(target)) {
    // Test processes running at once each build their own copy; the rename
    // publishes one whole, and a loser's copy is dropped.
    const std::string part = target + ".part" + std::to_string(getpid());
    std::filesystem::remove_all(part, error);
    char* argv[] = {const_cast<char*>("localedef"), const_cast<char*>("-i"),
                    const_cast<char*>("de_DE"),     const_cast<char*>("-f"),
                    const_cast<char*>("UTF-8"),     const_cast<char*>(part.c_str()),
                    nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "localedef", nullptr, nullptr, argv, environ) != 0) return CommaLocale::none;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::filesystem::remove_all(part, error);
      return CommaLocale::none;
    }
    std::filesystem::rename(part, target, error);
    std::filesystem::remove_all(part, error);
    if (!std::filesystem::is_directory(target)) return CommaLocale::none;
  }
  setenv("LOCPATH", root.c_str(), 1);
  // Only the C locale: glibc leaks a little when a C++ locale is built from
  // LOCPATH, and the C library's number formatting follows the C locale.
  return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr ? CommaLocale::generated : CommaLocale::none;
}

void restoreClassicLocale() {
  std::setlocale(LC_ALL, "C");
  std::locale::global(std::locale::classic());
}

}  // namespace orvelune::test_support
