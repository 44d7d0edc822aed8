// Why a session cannot be read, opened or written, with the text the user
// sees for it.
#pragma once

#include <string>

namespace ov_model::session {

class Problem {
 public:
  enum class Kind { newer_version, invalid, too_large, wrong_format, missing, io };

  Problem() = default;

  static Problem newer_version() { return Problem(Kind::newer_version, {}); }
  // `subject` is one of the fixed subject texts ("settings", "cues" …).
  static Problem invalid(std::string subject) { return Problem(Kind::invalid, std::move(subject)); }
  static Problem too_large() { return Problem(Kind::too_large, {}); }
  static Problem wrong_format() { return Problem(Kind::wrong_format, {}); }
  static Problem missing() { return Problem(Kind::missing, {}); }
  static Problem io(std::string text) { return Problem(Kind::io, std::move(text)); }
  // The operating system's description of `error_number`, then " (os error N)".
  static Problem from_errno(int error_number);

  Kind kind() const { return kind_; }
  // The subject of an invalid problem, the error text of an io problem.
  const std::string& detail() const { return detail_; }
  std::string message() const;

  bool operator==(const Problem&) const = default;

 private:
  Problem(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind_ = Kind::io;
  std::string detail_;
};

// The system's text for an OS error number: "No such file or directory (os error 2)".
std::string os_error_text(int error_number);

}  // namespace ov_model::session
