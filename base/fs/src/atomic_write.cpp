#include "ov_fs/atomic_write.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

namespace ov_fs {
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

// A random (version 4) UUID in upper case, so siblings of concurrent writers
// never meet.
ov_core::Result<std::string, FileError> fresh_uuid_text() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ov_core::err(from_errno(errno));
    }
    filled += static_cast<std::size_t>(n);
  }
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(kHex[bytes[i] >> 4]);
    text.push_back(kHex[bytes[i] & 0x0F]);
  }
  return text;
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

// Length of the well-formed sequence at the start of `s`, or the negated
// length of its maximal ill-formed subpart (at least 1).
int utf8_sequence(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  int trails;
  std::uint8_t low = 0x80, high = 0xBF;  // range of the first trail byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    trails = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trails = 2;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trails = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return -1;
  }
  for (int k = 1; k <= trails; ++k) {
    if (static_cast<std::size_t>(k) >= s.size()) return -k;
    const std::uint8_t b = byte(static_cast<std::size_t>(k));
    if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return -k;
  }
  return trails + 1;
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const int n = utf8_sequence(bytes);
    if (n > 0) {
      out.append(bytes.substr(0, static_cast<std::size_t>(n)));
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else {
      out += "\xEF\xBF\xBD";
      bytes.remove_prefix(static_cast<std::size_t>(-n));
    }
  }
  return out;
}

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

ov_core::Result<void, FileError> atomic_write(const std::filesystem::path& path, std::string_view bytes,
                                              const FileCalls& calls, Access access) {
  const std::string& target = path.native();
  const Sibling sibling = sibling_of(target);
  auto uuid = fresh_uuid_text();
  if (!uuid) return ov_core::err(uuid.error());
  const std::string temporary = sibling.folder + "." + sibling.name + "." + *uuid;

  const bool owner_only = access == Access::owner_only;
  const int fd = calls.open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, owner_only ? 0600 : 0666);
  // A failed exclusive creation made nothing that is ours to remove.
  if (fd < 0) return ov_core::err(from_errno(errno));

  const auto fail = [&](FileError error) -> ov_core::Result<void, FileError> {
    ::close(fd);
    ::unlink(temporary.c_str());
    return ov_core::err(std::move(error));
  };

  // A replaced file keeps its permissions: a private file stays private.
  // An owner-only file is set exactly, as a restrictive umask would leave it
  // unwritable and an earlier readable copy must not pass its bits on.
  struct stat existing {};
  if (owner_only) {
    if (calls.fchmod(fd, 0600) != 0) return fail(from_errno(errno));
  } else if (::stat(target.c_str(), &existing) == 0 && calls.fchmod(fd, existing.st_mode & 07777) != 0) {
    return fail(from_errno(errno));
  }

  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = calls.write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(from_errno(errno));
    }
    if (n == 0) return fail({0, "failed to write whole buffer"});
    written += static_cast<std::size_t>(n);
  }

  int synced;
  do {
    synced = calls.fsync(fd);
  } while (synced != 0 && errno == EINTR);
  if (synced != 0) return fail(from_errno(errno));

  if (calls.rename(temporary.c_str(), target.c_str()) != 0) return fail(from_errno(errno));
  ::close(fd);
  sync_folder(sibling.folder, calls);
  return {};
}

}  // namespace detail

ov_core::Result<void, FileError> atomic_write(const std::filesystem::path& path, std::string_view bytes,
                                              Access access) {
  return detail::atomic_write(path, bytes, detail::system_file_calls(), access);
}

ov_core::Result<void, FileError> create_private_folders(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  for (const std::filesystem::path& part : folder) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) == 0) {
      // The umask may have taken more than the group's and others' bits.
      if (::chmod(partial.c_str(), 0700) != 0) return ov_core::err(from_errno(errno));
      continue;
    }
    if (errno != EEXIST) return ov_core::err(from_errno(errno));
  }
  struct stat made {};
  if (::stat(folder.c_str(), &made) != 0) return ov_core::err(from_errno(errno));
  if (!S_ISDIR(made.st_mode)) return ov_core::err(from_errno(ENOTDIR));
  return {};
}

}  // namespace ov_fs
