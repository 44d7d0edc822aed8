// Replacing a file so that a reader sees the old file or the complete new
// one, never a partial file.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "ov_core/result.h"
#include "ov_fs/os_error.h"

namespace ov_fs {

// Who may read a file once it is written.
enum class Access {
  kept,        // a new file follows the umask; a replaced one keeps its bits
  owner_only,  // 0600 whatever the umask or the replaced file's bits
};

// Writes `bytes` to a hidden sibling (".<name>.<UUID>", created exclusively),
// flushes it to the device, renames it over `path` and flushes the folder.
// On failure the sibling is removed and `path` is unchanged.
ov_core::Result<void, FileError> atomic_write(const std::filesystem::path& path, std::string_view bytes,
                                              Access access = Access::kept);

// Creates `folder` with every missing parent, each one made 0700 whatever
// the umask; folders that already exist are left as they are.
ov_core::Result<void, FileError> create_private_folders(const std::filesystem::path& folder);

namespace detail {

// The system calls atomic_write makes, replaceable so tests can make each
// step fail.
struct FileCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* data, size_t size);
  int (*fchmod)(int fd, mode_t mode);
  int (*fsync)(int fd);
  int (*rename)(const char* from, const char* to);
};

const FileCalls& system_file_calls();

ov_core::Result<void, FileError> atomic_write(const std::filesystem::path& path, std::string_view bytes,
                                              const FileCalls& calls, Access access = Access::kept);

// Path bytes as text, each ill-formed UTF-8 sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

}  // namespace detail
}  // namespace ov_fs
