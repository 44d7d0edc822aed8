// Reading a whole file that should be a small document: only a regular file,
// and never more than a limit, so that a pipe, a device or a huge file cannot
// stall the program or exhaust its memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "ov_core/result.h"
#include "ov_fs/os_error.h"

namespace ov_fs {

struct ReadError {
  enum class Kind : std::uint8_t { System, NotRegular, TooLarge };
  Kind kind = Kind::System;
  FileError error;  // the system's failure; "Not a regular file" or "File too large" otherwise

  bool operator==(const ReadError&) const = default;
};

// The bytes of the regular file at `path` when it holds at most `max_bytes`.
// A folder fails as the system's "Is a directory".
ov_core::Result<std::string, ReadError> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace ov_fs
