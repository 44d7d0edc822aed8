// Replacing a file so that a reader sees the old file or the complete new
// one, never a partial file.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "ov_core/result.h"
#include "ov_fs/os_error.h"

namespace ov_fs {

// Writes `bytes` to a hidden sibling (".<name>.<UUID>", created exclusively),
// flushes it to the device, renames it over `path` and flushes the folder.
// The target keeps its permission bits. On failure the sibling is removed
// and `path` is unchanged.
ov_core::Result<void, FileError> atomic_write(const std::filesystem::path& path, std::string_view bytes);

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
                                              const FileCalls& calls);

// Path bytes as text, each ill-formed UTF-8 sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

}  // namespace detail
}  // namespace ov_fs
