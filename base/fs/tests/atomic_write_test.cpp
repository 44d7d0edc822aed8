#include "ov_fs/atomic_write.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <string>

namespace ov_fs {
namespace {

namespace fs = std::filesystem;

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
  const auto written = atomic_write(root / "no-such-folder-for-ov-fs" / "x.json", "x");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), (FileError{ENOENT, "No such file or directory (os error 2)"}));
}

}  // namespace
}  // namespace ov_fs
