/*
 * Forwards whole-file writes to ov_fs and turns a failure's text into a session Problem; the
 * detail overload takes its file calls from the caller, while the outer one passes the system's.
 */
#include "ov_model/session/atomic_write.h"

namespace ov_model::session {
namespace detail {

ov_core::Result<void, Problem> atomic_write(const std::filesystem::path& path, std::string_view bytes,
                                            const FileCalls& calls, ov_fs::Access access) {
  auto written = ov_fs::detail::atomic_write(path, bytes, calls, access);
  if (!written) return ov_core::err(Problem::io(written.error().text));
  return {};
}

}  // namespace detail

ov_core::Result<void, Problem> atomic_write(const std::filesystem::path& path, std::string_view bytes,
                                            ov_fs::Access access) {
  return detail::atomic_write(path, bytes, detail::system_file_calls(), access);
}

}  // namespace ov_model::session
