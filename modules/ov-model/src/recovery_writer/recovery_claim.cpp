/*
 * Guards a recovery folder with a non-blocking flock on the folder's own descriptor and picks the
 * first numbered folder that nobody else has locked. claim_free_slot walks the slots in order,
 * naming each with recovery_slot and trying it with take; the lock lasts as long as the claim
 * keeps its descriptor open.
 */
#include "ov_model/recovery_writer/recovery_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "ov_fs/atomic_write.h"

namespace ov_model::recovery_writer {

std::optional<RecoveryClaim> RecoveryClaim::take(const std::filesystem::path& recovery) {
  const std::filesystem::path folder = recovery.parent_path();
  if (!folder.empty()) (void)ov_fs::create_private_folders(folder);
  // Close-on-exec keeps a launched program from inheriting the descriptor and holding the lock on.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return RecoveryClaim(-1);
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return RecoveryClaim(fd);
  // Read errno before close, which may overwrite it.
  const bool held = errno == EWOULDBLOCK;
  ::close(fd);
  if (held) return std::nullopt;
  // Only a lock held elsewhere gives nullopt; other failures give a claim without a descriptor, so
  // claim_free_slot settles on that slot.
  return RecoveryClaim(-1);
}

std::filesystem::path recovery_slot(const std::filesystem::path& recovery, int n) {
  if (n <= 1) return recovery;
  const std::filesystem::path folder = recovery.parent_path();
  // For n = 2, "a/b/c.json" becomes "a/b 2/c.json".
  return folder.parent_path() / (folder.filename().string() + " " + std::to_string(n)) / recovery.filename();
}

std::optional<ClaimedSlot> claim_free_slot(const std::filesystem::path& recovery) {
  for (int n = 1; n <= kRecoverySlots; ++n) {
    const std::filesystem::path slot = recovery_slot(recovery, n);
    if (auto claim = RecoveryClaim::take(slot)) return ClaimedSlot{std::move(*claim), slot};
  }
  return std::nullopt;
}

RecoveryClaim::RecoveryClaim(RecoveryClaim&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

RecoveryClaim& RecoveryClaim::operator=(RecoveryClaim&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

RecoveryClaim::~RecoveryClaim() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace ov_model::recovery_writer
