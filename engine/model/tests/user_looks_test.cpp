/*
 * Checks which folder userLooksDirectory() returns for different values of XDG_DATA_HOME and HOME.
 * Each case changes them through an Environment local to the loop body, whose destructor restores
 * the process's own values before the next case starts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "orvelune/user_looks.h"

namespace orvelune {
namespace {

// Sets or unsets environment variables for one test and restores them.
class Environment {
 public:
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      // An empty optional means the variable did not exist, which differs from one set to an empty
      // string.
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  void set(const std::string& name, const char* value) {
    // Only the first call for a name saves; a later one would record the test's own value as the
    // original.
    if (!saved_.contains(name)) {
      const char* old = std::getenv(name.c_str());
      // Copies the text, because the pointer from getenv may not survive the setenv below.
      saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value != nullptr) {
      setenv(name.c_str(), value, 1);
    } else {
      unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(UserLooks, FollowsTheDataHome) {
  // Only an absolute data home is used; unset, empty and relative ones fall back to .local/share
  // under HOME.
  const struct {
    const char* dataHome;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/data", "/home/ann", "/data/Orvelune/Looks"},
      {nullptr, "/home/ann", "/home/ann/.local/share/Orvelune/Looks"},
      {"", "/home/ann", "/home/ann/.local/share/Orvelune/Looks"},
      {"relative/data", "/home/ann", "/home/ann/.local/share/Orvelune/Looks"},
  };
  for (const auto& c : cases) {
    Environment environment;
    environment.set("XDG_DATA_HOME", c.dataHome);
    environment.set("HOME", c.home);
    EXPECT_EQ(userLooksDirectory(), c.expected) << (c.dataHome ? c.dataHome : "(unset)");
  }
}

// Without a usable HOME the home comes from the password database; a relative
// folder is never returned.
TEST(UserLooks, NeverRelative) {
  // The cast gives all three elements one type, which the braced list needs for deduction.
  for (const char* home : {static_cast<const char*>(nullptr), "", "Library"}) {
    Environment environment;
    environment.set("XDG_DATA_HOME", nullptr);
    environment.set("HOME", home);
    const std::filesystem::path folder = userLooksDirectory();
    // An empty path is an accepted result; only a non-empty one must be absolute.
    if (!folder.empty()) {
      EXPECT_TRUE(folder.is_absolute()) << folder;
      EXPECT_TRUE(folder.string().ends_with("/.local/share/Orvelune/Looks")) << folder;
    }
  }
}

}  // namespace
}  // namespace orvelune
