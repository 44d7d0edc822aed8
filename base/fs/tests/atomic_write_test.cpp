/*
 * Exercises the atomic writer, its UTF-8 repair and the private folder maker against the real file
 * system. The tests on permissions work in a folder from scratch, change the umask through
 * ScopedUmask and read the resulting bits back with mode_of.
 */
#include "ov_fs/atomic_write.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>
#include <unistd.h>

namespace ov_fs {
namespace {

namespace fs = std::filesystem;

// E2 82 begins a sequence that could still be completed, so the pair earns one mark. After E0 the
// byte 80 is out of range, so the lead and both trail bytes earn one each: three marks.
TEST(LossyUtf8, ReplacesEachMaximalIllFormedSubpart) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain.json", "plain.json"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\x9E", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\x9E"},
      {"a\x80z", "a\xEF\xBF\xBDz"},                                    // lone trail byte
      {"a\xE2\x82z", "a\xEF\xBF\xBDz"},                                // truncated sequence: one mark
      {"\xE0\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},        // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},        // surrogate
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
      {"\xC0\xAF\xFF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"end\xF0\x9F\x8E", "end\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(detail::lossy_utf8(c.in), c.out);
}

TEST(AtomicWrite, FailureCarriesTheSystemErrorNumber) {
  const char* base = std::getenv("ORVELUNE_TEST_TMP");
  const fs::path root = base ? base : fs::temp_directory_path();
  fs::create_directories(root);
  // The missing parent makes the creation of the temporary sibling fail, before anything is
  // written or renamed.
  const auto written = atomic_write(root / "no-such-folder-for-ov-fs" / "x.json", "x");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), (FileError{ENOENT, "No such file or directory (os error 2)"}));
}

// The process number keeps test programs running side by side apart; clearing first removes what
// an earlier run with the same number left behind. The caller removes the folder at its end, so a
// failed ASSERT leaves it in place.
fs::path scratch(const std::string& name) {
  const char* base = std::getenv("ORVELUNE_TEST_TMP");
  const fs::path folder = (base ? fs::path(base) : fs::temp_directory_path()) / ("ov-fs-" + name + "-" +
                                                                                 std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  // Drops the file type bits, so that the result compares with a plain octal mode.
  return info.st_mode & 07777;
}

// The process's umask for one test, put back however it ends.
struct ScopedUmask {
  // umask returns the mask it replaces, so one call both installs the new one and saves the old.
  explicit ScopedUmask(mode_t mask) : old(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old); }
  mode_t old;
};

// With no file to replace, a kept write is created as 0666 less the umask: 0022 gives 0644. Under
// 0277 an owner-only file would start as 0400, and fchmod brings it back to 0600.
TEST(AtomicWrite, OwnerOnlyFilesAre0600WhateverTheUmaskOrTheFileTheyReplace) {
  const fs::path folder = scratch("modes");
  const struct {
    mode_t umask;
    Access access;
    std::optional<mode_t> existing;  // the replaced file's bits
    mode_t expected;
  } cases[] = {
      {0000, Access::owner_only, std::nullopt, 0600},
      {0022, Access::owner_only, std::nullopt, 0600},
      {0277, Access::owner_only, std::nullopt, 0600},  // would leave it unwritable
      {0000, Access::owner_only, 0644, 0600},          // an earlier readable copy
      {0022, Access::kept, std::nullopt, 0644},
      {0000, Access::kept, 0640, 0640},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path file = folder / ("file-" + std::to_string(n++));
    if (c.existing) {
      ASSERT_TRUE(atomic_write(file, "old"));
      fs::permissions(file, static_cast<fs::perms>(*c.existing));
    }
    {
      // The mask covers just the write under test; the older file is made and given its bits
      // before it.
      ScopedUmask mask(c.umask);
      ASSERT_TRUE(atomic_write(file, "new", c.access));
    }
    EXPECT_EQ(mode_of(file), c.expected) << file.filename() << " umask " << std::oct << c.umask;
  }
  fs::remove_all(folder);
}

TEST(CreatePrivateFolders, MakesEachMissingFolder0700AndLeavesExistingOnes) {
  const fs::path folder = scratch("folders");
  fs::create_directory(folder / "kept");
  fs::permissions(folder / "kept", static_cast<fs::perms>(0755));
  // Under 0277 a new folder starts as 0500, so each level needs its chmod before the next can be
  // made inside it.
  for (const mode_t mask : {mode_t{0000}, mode_t{0022}, mode_t{0277}}) {
    const fs::path top = folder / "kept" / ("made-" + std::to_string(mask));
    {
      ScopedUmask scoped(mask);
      ASSERT_TRUE(create_private_folders(top / "inner" / "leaf"));
      ASSERT_TRUE(create_private_folders(top / "inner" / "leaf"));  // already there
    }
    for (const fs::path& made : {top, top / "inner", top / "inner" / "leaf"})
      EXPECT_EQ(mode_of(made), 0700u) << made << " umask " << std::oct << mask;
  }
  EXPECT_EQ(mode_of(folder / "kept"), 0755u);

  ASSERT_TRUE(atomic_write(folder / "a file", "x"));
  // The file itself answers mkdir with EEXIST, which is passed over; it is the folder below it
  // that fails with ENOTDIR.
  const auto refused = create_private_folders(folder / "a file" / "below");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, ENOTDIR);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace ov_fs
