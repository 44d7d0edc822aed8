#include "ov_model/session/atomic_write.h"

namespace ov_model::session {
namespace detail {

ov_core::Result<void, Problem> atomic_write(const std::filesystem::path& path, std::string_view bytes,
                                            const FileCalls& calls) {
  auto written = ov_fs::detail::atomic_write(path, bytes, calls);
  if (!written) return ov_core::err(Problem::io(written.error().text));
  return {};
}

}  // namespace detail

ov_core::Result<void, Problem> atomic_write(const std::filesystem::path& path, std::string_view bytes) {
  return detail::atomic_write(path, bytes, detail::system_file_calls());
}

}  // namespace ov_model::session
