/*
 * Looks at the --open and --record-live paths and returns the text of the first problem, or
 * nothing.
 */
#include "ov_app/launch_files.h"

#include <filesystem>
#include <system_error>

#include "numbers.h"
#include "ov_fs/file_names.h"

namespace ov_app {

namespace fs = std::filesystem;

std::optional<std::string> launch_file_problem(const LaunchOptions& options) {
  if (options.open && numbers::lower(fs::path(*options.open).extension().string()) == ".orvelune")
    return *options.open + " is a session, not a picture or movie: open it on its own: orvelune " +
           launch_options::shell_word(*options.open);
  if (options.record_live) {
    const fs::path recording(*options.record_live);
    if (auto problem = ov_fs::recording_name_problem(recording)) return problem;
    // Whatever is at the path stays as it is.
    std::error_code ignored;
    // symlink_status does not follow links, so a link whose target is gone also counts as existing
    // and is not written through.
    if (fs::exists(fs::symlink_status(recording, ignored))) return *options.record_live + " already exists";
  }
  return std::nullopt;
}

}  // namespace ov_app
