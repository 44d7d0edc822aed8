// Which run the copy at the recovery path belongs to. A run that keeps a
// copy of its work holds the claim for as long as it lives; the system lets
// go of it however the run ends, so a copy is an earlier run's exactly when
// no running program holds the claim. The claim is a lock on the copy's
// folder, so the folder holds nothing but copies.
#pragma once

#include <filesystem>
#include <optional>

namespace ov_model::recovery_writer {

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

 private:
  explicit RecoveryClaim(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace ov_model::recovery_writer
