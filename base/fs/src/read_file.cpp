/*
 * Reads a whole regular file into a string, up to a byte limit, with separate error kinds for
 * system failures, oversized files and non-regular ones. Type and size are checked on the open
 * descriptor, so they belong to the very file that is read.
 */
#include "ov_fs/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ov_fs {
namespace {

ReadError system_error(int error_number) { return {ReadError::Kind::System, from_errno(error_number)}; }
ReadError too_large() { return {ReadError::Kind::TooLarge, {EFBIG, "File too large"}}; }

}  // namespace

ov_core::Result<std::string, ReadError> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
  // Non-blocking so that a named pipe cannot stall the open; it is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return ov_core::err(system_error(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  struct stat info {};
  if (::fstat(fd, &info) != 0) return ov_core::err(system_error(errno));
  if (S_ISDIR(info.st_mode)) return ov_core::err(system_error(EISDIR));
  if (!S_ISREG(info.st_mode)) return ov_core::err(ReadError{ReadError::Kind::NotRegular, {0, "Not a regular file"}});
  if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) return ov_core::err(too_large());

  // One byte more than the limit tells a file that grew since fstat.
  std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
  std::size_t filled = 0;
  while (true) {
    // With a limit of 10 and a 4-byte file the buffer starts at 5; if the file keeps growing it
    // becomes 10, then 11, and filling 11 is too large.
    if (filled == bytes.size()) {
      if (bytes.size() > max_bytes) return ov_core::err(too_large());
      bytes.resize(std::min(bytes.size() * 2, max_bytes + 1));
    }
    // The room left is never zero here: a zero-length read would return 0 and pass for the end of
    // the file.
    const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ov_core::err(system_error(errno));
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace ov_fs
