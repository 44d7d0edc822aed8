// How a failed file operation is described to the user.
#pragma once

#include <string>

namespace ov_fs {

struct FileError {
  int code = 0;  // the errno value, 0 when the failure is not the system's
  std::string text;

  bool operator==(const FileError&) const = default;
};

// The system's untranslated text for an errno value, then " (os error N)":
// "No such file or directory (os error 2)".
std::string os_error_text(int error_number);

FileError from_errno(int error_number);

}  // namespace ov_fs
