// Replacing a file so that a reader sees the old file or the complete new
// one, never a partial file.
#pragma once

#include <filesystem>
#include <string_view>

#include "ov_core/result.h"
#include "ov_fs/atomic_write.h"
#include "ov_model/session/problem.h"

namespace ov_model::session {

// Writes `bytes` to a hidden sibling (".<name>.<UUID>", created exclusively),
// flushes it to the device, renames it over `path` and flushes the folder.
// The target's permission bits follow `access`. On failure the sibling is
// removed and `path` is unchanged.
ov_core::Result<void, Problem> atomic_write(const std::filesystem::path& path, std::string_view bytes,
                                            ov_fs::Access access = ov_fs::Access::kept);

namespace detail {

// The system calls atomic_write makes, replaceable so tests can make each
// step fail.
using ov_fs::detail::FileCalls;
using ov_fs::detail::system_file_calls;

ov_core::Result<void, Problem> atomic_write(const std::filesystem::path& path, std::string_view bytes,
                                            const FileCalls& calls, ov_fs::Access access = ov_fs::Access::kept);

}  // namespace detail
}  // namespace ov_model::session
