#include <unistd.h>

#include <cerrno>

#include "ov_model/recovery_writer/recovery_writer.h"
#include "ov_model/session/atomic_write.h"

namespace ov_model::recovery_writer {

using session::Problem;

WriteOutcome write_recovery(const std::filesystem::path& path, std::string_view data,
                            const std::optional<std::string>& baseline) {
  if (baseline && data == *baseline) {
    // The session is what was last opened or saved: no copy is needed.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return ov_core::err(Problem::from_errno(errno));
    return false;
  }
  // A whole session names the user's media: only the user reads it.
  if (const auto folder = path.parent_path(); !folder.empty()) {
    if (auto made = ov_fs::create_private_folders(folder); !made) return ov_core::err(Problem::io(made.error().text));
  }
  if (auto written = session::atomic_write(path, data, ov_fs::Access::owner_only); !written)
    return ov_core::err(written.error());
  return true;
}

Problem writer_stopped_problem() { return Problem::io("recovery writer stopped"); }

std::string autosave_problem_text(const Problem& problem) {
  return "Couldn't autosave this session: " + problem.message();
}

}  // namespace ov_model::recovery_writer
