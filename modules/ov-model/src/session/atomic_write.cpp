#include "ov_model/session/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "ov_model/session/asset.h"
#include "ov_model/session/id.h"

namespace ov_model::session {
namespace detail {
namespace {

// Where the hidden sibling goes and the name it repeats.
struct Sibling {
  std::string folder;  // empty or ending in "/"
  std::string name;
};

Sibling sibling_of(const std::string& target) {
  std::size_t end = target.size();
  while (end > 0 && target[end - 1] == '/') --end;
  const std::size_t slash = end == 0 ? std::string::npos : target.rfind('/', end - 1);
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::string last = target.substr(start, end - start);
  // The root, "." and ".." name no file: the sibling goes inside them, nameless.
  if (last.empty() || last == "." || last == "..") {
    std::string folder = target;
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    return {folder, ""};
  }
  return {target.substr(0, start), lossy_utf8(last)};
}

void sync_folder(const std::string& folder, const FileCalls& calls) {
  // The rename is durable only once the folder's entry is on the device.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || calls.fsync(fd) != 0) {
    // The file's data is already on the device; the new name may only be
    // lost in a crash, so the write still counts.
    const int error = errno;
    std::fprintf(stderr, "orvelune: files: could not flush folder %s: %s\n", folder.c_str(),
                 os_error_text(error).c_str());
  }
  if (fd >= 0) ::close(fd);
}

}  // namespace

const FileCalls& system_file_calls() {
  static const FileCalls calls{
      [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
      ::write,
      ::fchmod,
      ::fsync,
      ::rename,
  };
  return calls;
}

ov_core::Result<void, Problem> atomic_write(const std::filesystem::path& path, std::string_view bytes,
                                            const FileCalls& calls) {
  const std::string& target = path.native();
  const Sibling sibling = sibling_of(target);
  const std::string temporary = sibling.folder + "." + sibling.name + "." + Id::fresh().text();

  const int fd = calls.open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  // A failed exclusive creation made nothing that is ours to remove.
  if (fd < 0) return ov_core::err(Problem::from_errno(errno));

  const auto fail = [&](Problem problem) -> ov_core::Result<void, Problem> {
    ::close(fd);
    ::unlink(temporary.c_str());
    return ov_core::err(std::move(problem));
  };

  // A replaced file keeps its permissions: a private file stays private.
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0 && calls.fchmod(fd, existing.st_mode & 07777) != 0)
    return fail(Problem::from_errno(errno));

  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = calls.write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(Problem::from_errno(errno));
    }
    if (n == 0) return fail(Problem::io("failed to write whole buffer"));
    written += static_cast<std::size_t>(n);
  }

  int synced;
  do {
    synced = calls.fsync(fd);
  } while (synced != 0 && errno == EINTR);
  if (synced != 0) return fail(Problem::from_errno(errno));

  if (calls.rename(temporary.c_str(), target.c_str()) != 0) return fail(Problem::from_errno(errno));
  ::close(fd);
  sync_folder(sibling.folder, calls);
  return {};
}

}  // namespace detail

ov_core::Result<void, Problem> atomic_write(const std::filesystem::path& path, std::string_view bytes) {
  return detail::atomic_write(path, bytes, detail::system_file_calls());
}

}  // namespace ov_model::session
