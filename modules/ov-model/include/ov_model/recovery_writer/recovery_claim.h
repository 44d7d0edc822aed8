// Which run the copy at the recovery path belongs to. A run that keeps a
// copy of its work holds the claim for as long as it lives; the system lets
// go of it however the run ends, so a copy is an earlier run's exactly when
// no running program holds the claim. The claim is a lock on the copy's
// folder, so the folder holds nothing but copies.
//
// Several windows may run at once, each keeping its own copy: the first in
// the recovery folder, the others in numbered folders beside it ("Recovery
// 2" and on), one slot each.
#pragma once

#include <filesystem>
#include <optional>

namespace ov_model::recovery_writer {

// Slots beyond the first that a run looks through for a free one.
inline constexpr int kRecoverySlots = 16;

// The recovery file of slot `n` (from 1): `recovery` itself for the first,
// the same name in "<folder> n" beside its folder for the others.
std::filesystem::path recovery_slot(const std::filesystem::path& recovery, int n);

class RecoveryClaim {
 public:
  // The claim on `recovery`, or none while another running program holds
  // it. Where no claim can be recorded at all (a folder that can't be
  // written) the run claims nothing but goes on, as its copies will fail
  // and say so anyway.
  static std::optional<RecoveryClaim> take(const std::filesystem::path& recovery);

  RecoveryClaim(RecoveryClaim&& other) noexcept;
  RecoveryClaim& operator=(RecoveryClaim&& other) noexcept;
  RecoveryClaim(const RecoveryClaim&) = delete;
  RecoveryClaim& operator=(const RecoveryClaim&) = delete;
  ~RecoveryClaim();

  // False for the claim of a run that could record none.
  bool recorded() const { return fd_ >= 0; }

 private:
  explicit RecoveryClaim(int fd) : fd_(fd) {}
  int fd_ = -1;
};

struct ClaimedSlot {
  RecoveryClaim claim;
  std::filesystem::path recovery;  // the slot's recovery file
};

// The claim on the first slot of `recovery` that no running program holds;
// none when every slot is held.
std::optional<ClaimedSlot> claim_free_slot(const std::filesystem::path& recovery);

}  // namespace ov_model::recovery_writer
