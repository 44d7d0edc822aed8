/*
 * Creates private working folders and clears away those whose owner has ended. An owner holds an
 * exclusive flock on its folder for as long as it lives, and the kernel drops that lock when the
 * process dies, however it dies. A sweep therefore treats a folder it can lock at once as
 * abandoned.
 */
#include "orvelune/media/working_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "orvelune/media/disk_space.h"

namespace orvelune::media {

namespace fs = std::filesystem;

namespace {

constexpr int kMakeAttempts = 8;

bool isWorkingFolderName(const std::string& name) {
  // The six characters are those mkdtemp puts in place of XXXXXX, so the length check must change
  // together with the pattern in make.
  const std::string prefix = kWorkingFolderPrefix;
  return name.size() == prefix.size() + 6 && name.starts_with(prefix);
}

// Returns 0 or the errno value. With LOCK_NB a held lock fails at once; without it the call waits,
// and a signal only restarts the wait.
int lockExclusively(int fd, int flags) {
  for (;;) {
    if (::flock(fd, LOCK_EX | flags) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

std::uintmax_t bytesIn(const fs::path& folder) {
  std::uintmax_t bytes = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate error code lets one unreadable file count as nothing without ending the walk.
    std::error_code sized;
    if (it->is_regular_file(sized)) {
      const std::uintmax_t size = it->file_size(sized);
      if (!sized) bytes += size;
    }
  }
  return bytes;
}

}  // namespace

// Only releases the lock. The folder stays on disk unless remove ran first, and the next sweep may
// then take it.
WorkingFolder::~WorkingFolder() {
  if (lock_ >= 0) ::close(lock_);
}

int WorkingFolder::make(const fs::path& parent) {
  for (int attempt = 0; attempt < kMakeAttempts; ++attempt) {
    std::string pattern = (parent / (std::string(kWorkingFolderPrefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return errno;
    // O_CLOEXEC keeps a program started later from inheriting the descriptor and holding the lock
    // past the owner's end.
    const int fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
      const int error = errno;
      if (error == ENOENT) continue;  // swept before it could be held
      ::rmdir(pattern.c_str());
      return error;
    }
    struct stat held {};
    // A sweep that took the folder before this lock removed it meanwhile.
    if (lockExclusively(fd, 0) != 0 || ::fstat(fd, &held) != 0 || held.st_nlink == 0) {
      ::close(fd);
      continue;
    }
    path_ = pattern;
    lock_ = fd;
    return 0;
  }
  return EAGAIN;
}

void WorkingFolder::remove() {
  if (!path_.empty()) {
    std::error_code ignored;
    // Deleting comes before closing, so no sweep can lock the folder while it is half removed.
    fs::remove_all(path_, ignored);
    path_.clear();
  }
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
}

SweptFolders removeAbandonedWorkingFolders(const fs::path& parent) {
  SweptFolders swept;
  std::error_code ec;
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    if (!isWorkingFolderName(it->path().filename().string())) continue;
    // A plain file or a symbolic link with a matching name fails to open here and is skipped.
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat info {};
    // Held by a running export, or not ours to judge.
    if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid() || lockExclusively(fd, LOCK_NB) != 0) {
      ::close(fd);
      continue;
    }
    const std::uintmax_t bytes = bytesIn(it->path());
    std::error_code removed;
    fs::remove_all(it->path(), removed);
    // A folder removed only in part is not counted, nor are its bytes.
    if (!removed) {
      ++swept.count;
      swept.bytes += bytes;
    }
    ::close(fd);
  }
  return swept;
}

std::string sweptFoldersText(const SweptFolders& swept, const fs::path& parent) {
  if (swept.count == 0) return {};
  const bool one = swept.count == 1;
  return "removed " + std::to_string(swept.count) + (one ? " working folder" : " working folders") + " that " +
         (one ? "an export which did not finish" : "exports which did not finish") + " left in " + parent.string() +
         " (" + OVLByteCount(double(swept.bytes)) + ")";
}

}  // namespace orvelune::media
