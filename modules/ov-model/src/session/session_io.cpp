// Reading a session file and producing a session document's bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "ov_canonical_json/writer.h"
#include "ov_model/session/serialize.h"
#include "ov_model/session/session.h"

namespace ov_model::session {

ov_core::Result<Session, Problem> Session::decode(std::string_view bytes, const ParameterCatalog& catalog) {
  if (bytes.size() > kMaxSessionBytes) return ov_core::err(Problem::too_large());
  auto parsed = from_json_slice(bytes);
  if (!parsed) {
    const std::string text = parsed.error().text();
    const bool missing = text.size() >= 13 && text.starts_with("missing field");
    return ov_core::err(missing ? Problem::missing() : Problem::wrong_format());
  }
  if (auto valid = parsed->validate(catalog); !valid) return ov_core::err(valid.error());
  return std::move(parsed).value();
}

ov_core::Result<Session, Problem> Session::read(const std::filesystem::path& path, const ParameterCatalog& catalog) {
  // Non-blocking so that a named pipe cannot stall the open; it is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return ov_core::err(Problem::from_errno(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  struct stat info {};
  if (::fstat(fd, &info) != 0) return ov_core::err(Problem::from_errno(errno));
  // Only regular files: a device or a pipe could block or never end.
  if (S_ISDIR(info.st_mode)) return ov_core::err(Problem::from_errno(EISDIR));
  if (!S_ISREG(info.st_mode)) return ov_core::err(Problem::io("Not a regular file"));
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxSessionBytes) return ov_core::err(Problem::too_large());

  // One byte more than the limit tells a file that grew since fstat.
  std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
  std::size_t filled = 0;
  while (true) {
    if (filled == bytes.size()) {
      if (bytes.size() > kMaxSessionBytes) return ov_core::err(Problem::too_large());
      bytes.resize(std::min(bytes.size() * 2, kMaxSessionBytes + 1));
    }
    const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ov_core::err(Problem::from_errno(errno));
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  bytes.resize(filled);
  return decode(bytes, catalog);
}

ov_core::Result<std::string, Problem> Session::data(const ParameterCatalog& catalog) const {
  if (auto valid = validate(catalog); !valid) return ov_core::err(valid.error());
  std::string bytes = ov_canonical_json::to_text(serialize(*this));
  if (bytes.size() > kMaxSessionBytes) return ov_core::err(Problem::too_large());
  return bytes;
}

}  // namespace ov_model::session
