/*
 * Checks that replacing a file is all or nothing, first against the real file system and then
 * through a table of fake system calls that fail at a chosen step. The data goes into a hidden
 * sibling that is flushed and renamed over the target, so a failure up to the rename must leave
 * the old content and no sibling. The fakes share the global faults record, which a test resets
 * before use and reads afterwards to see what was called. A last test reads the target from a
 * second thread while it is being replaced.
 */
#include "ov_model/session/atomic_write.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <thread>

#include "session_fixtures.h"

namespace ov_model::session {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Directory iteration has no fixed order, hence the sort. Hidden names are listed too, so a
// leftover temporary file would show up.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The mask drops the file type bits and keeps the permissions, so the result compares directly
// with 0600.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST(AtomicWrite, CreatesAndReplacesLeavingNothingBeside) {
  TempDir dir;
  const fs::path target = dir.path() / "Set.orvelune";
  ASSERT_TRUE(atomic_write(target, "first"));
  EXPECT_EQ(contents(target), "first");
  // The umask can be read only by setting it, so the second call puts the old value back.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(mode_of(target), 0666 & ~mask);

  // A private file stays private when it is replaced.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(atomic_write(target, std::string(100000, 'x')));
  EXPECT_EQ(contents(target), std::string(100000, 'x'));
  EXPECT_EQ(mode_of(target), 0600u);
  // Shrinking to nothing must leave no old tail, and empty data must succeed even though a write
  // that returns 0 counts as a failure elsewhere.
  ASSERT_TRUE(atomic_write(target, ""));
  EXPECT_EQ(contents(target), "");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"Set.orvelune"});
}

TEST(AtomicWrite, MissingFolderFailsAndCreatesNothing) {
  TempDir dir;
  // Unlike write_recovery, this function does not create missing folders.
  const auto written = atomic_write(dir.path() / "absent" / "Set.orvelune", "x");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), Problem::io("No such file or directory (os error 2)"));
  EXPECT_TRUE(names_in(dir.path()).empty());
}

// Fault injection: the step that fails, and what the fake calls saw.
struct Faults {
  // fsync is the flush of the new file, before the rename; folder_fsync is the flush of its
  // directory, after it.
  enum Step { none, open, fchmod, write_error, write_zero, fsync, rename, folder_fsync };
  Step failing = none;
  int errno_value = 0;
  bool interrupt = false;  // every other write and the first fsync report EINTR
  int fsyncs = 0;
  int writes = 0;
  std::string temporary;
};
// Global because the fake calls capture nothing. Assign a fresh Faults before each use, since the
// fsync faults depend on the count starting at 0.
Faults faults;

detail::FileCalls fake_calls() {
  return {
      [](const char* path, int flags, mode_t mode) {
        faults.temporary = path;
        // The comma expression sets errno and then returns -1, as a failing system call does.
        if (faults.failing == Faults::open) return errno = faults.errno_value, -1;
        return ::open(path, flags, mode);
      },
      [](int fd, const void* data, size_t size) -> ssize_t {
        ++faults.writes;
        if (faults.failing == Faults::write_error) return errno = faults.errno_value, -1;
        if (faults.failing == Faults::write_zero) return 0;
        // Odd calls are interrupted and even calls write one byte, so the 13 bytes of "complete
        // text" take 26 calls.
        if (faults.interrupt && faults.writes % 2) return errno = EINTR, -1;
        // One byte at a time: the writer must carry on after short writes.
        return ::write(fd, data, std::min<size_t>(size, faults.interrupt ? 1 : size));
      },
      [](int fd, mode_t mode) {
        if (faults.failing == Faults::fchmod) return errno = faults.errno_value, -1;
        return ::fchmod(fd, mode);
      },
      [](int fd) {
        ++faults.fsyncs;
        if (faults.interrupt && faults.fsyncs == 1) return errno = EINTR, -1;
        if (faults.failing == Faults::fsync && faults.fsyncs == 1) return errno = faults.errno_value, -1;
        // The second flush is the folder's only while interrupt is off; an interrupted first flush
        // is repeated and shifts the count.
        if (faults.failing == Faults::folder_fsync && faults.fsyncs == 2) return errno = faults.errno_value, -1;
        return ::fsync(fd);
      },
      [](const char* from, const char* to) {
        if (faults.failing == Faults::rename) return errno = faults.errno_value, -1;
        return ::rename(from, to);
      },
  };
}

TEST(AtomicWrite, FailureAtEachStepLeavesTheTargetAndNoSibling) {
  const struct {
    Faults::Step step;
    int errno_value;
    std::string text;
  } cases[] = {
      {Faults::open, EACCES, "Permission denied (os error 13)"},
      {Faults::fchmod, EPERM, "Operation not permitted (os error 1)"},
      {Faults::write_error, ENOSPC, "No space left on device (os error 28)"},
      {Faults::write_zero, 0, "failed to write whole buffer"},
      {Faults::fsync, EIO, "Input/output error (os error 5)"},
      {Faults::rename, EXDEV, "Invalid cross-device link (os error 18)"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path target = dir.path() / "Set.orvelune";
    std::ofstream(target) << "old";
    faults = Faults{};
    faults.failing = c.step;
    faults.errno_value = c.errno_value;
    const auto written = detail::atomic_write(target, "new", fake_calls());
    ASSERT_FALSE(written) << c.text;
    EXPECT_EQ(written.error(), Problem::io(c.text));
    // The old text shows the target was not touched, and the single name shows the temporary file
    // was cleaned up.
    EXPECT_EQ(contents(target), "old") << c.text;
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"Set.orvelune"}) << c.text;
  }
}

TEST(AtomicWrite, ShortAndInterruptedCallsAreRepeated) {
  TempDir dir;
  const fs::path target = dir.path() / "Set.orvelune";
  faults = Faults{};
  faults.interrupt = true;
  ASSERT_TRUE(detail::atomic_write(target, "complete text", fake_calls()));
  EXPECT_EQ(contents(target), "complete text");
  // The hidden sibling: ".", the name, ".", an upper-case UUID.
  const std::string name = fs::path(faults.temporary).filename();
  // The sibling has to share the target's folder, because rename cannot cross file systems.
  EXPECT_EQ(fs::path(faults.temporary).parent_path(), dir.path());
  // The prefix is 14 characters and the UUID text 36, so the name has 50.
  ASSERT_EQ(name.size(), std::string(".Set.orvelune.").size() + 36) << name;
  EXPECT_TRUE(name.starts_with(".Set.orvelune."));
  EXPECT_TRUE(Id::parse(name.substr(14)));
  // Parsing accepts either case, so comparing with the text form is what proves the upper case.
  EXPECT_EQ(name.substr(14), Id::parse(name.substr(14))->text());
}

TEST(AtomicWrite, FolderFlushFailureStillCounts) {
  TempDir dir;
  const fs::path target = dir.path() / "Set.orvelune";
  faults = Faults{};
  faults.failing = Faults::folder_fsync;
  faults.errno_value = EIO;
  // By then the rename has put the new file in place, so the write is reported as done. The count
  // of 2 shows the folder flush was attempted.
  EXPECT_TRUE(detail::atomic_write(target, "kept", fake_calls()));
  EXPECT_EQ(faults.fsyncs, 2);
  EXPECT_EQ(contents(target), "kept");
}

TEST(AtomicWrite, ConcurrentReaderSeesOnlyWholeFiles) {
  TempDir dir;
  const fs::path target = dir.path() / "Set.orvelune";
  // 1,048,576 and 1,572,864 bytes: the lengths differ as well as the letters, so a cut or mixed
  // file matches neither.
  const std::string a(1 << 20, 'a');
  const std::string b(3 << 19, 'b');
  ASSERT_TRUE(atomic_write(target, a));
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done.load()) {
      const std::string seen = contents(target);
      // A target that is missing for a moment reads as empty and counts as torn too.
      if (seen != a && seen != b) ++torn;
      ++reads;
    }
  });
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(atomic_write(target, i % 2 ? a : b));
  done = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  // Guards against passing without the reader having run.
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"Set.orvelune"});
}

}  // namespace
}  // namespace ov_model::session
