#include "ov_fs/os_error.h"

#include <string.h>

namespace ov_fs {

std::string os_error_text(int error_number) {
  // Untranslated: the application sets its locale from the environment, and
  // these texts are matched by tests and support.
  const char* description = strerrordesc_np(error_number);
  std::string text = description ? description : "Unknown error " + std::to_string(error_number);
  return text + " (os error " + std::to_string(error_number) + ")";
}

FileError from_errno(int error_number) { return {error_number, os_error_text(error_number)}; }

}  // namespace ov_fs
