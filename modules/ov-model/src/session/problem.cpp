/*
 * Turns each kind of session problem into the sentence shown to the user, and operating system
 * error numbers into problems that carry their text.
 */
#include "ov_model/session/problem.h"

#include "ov_fs/os_error.h"

namespace ov_model::session {

std::string os_error_text(int error_number) { return ov_fs::os_error_text(error_number); }

// The number is turned into text here, and message() later returns that text unchanged.
Problem Problem::from_errno(int error_number) { return io(os_error_text(error_number)); }

std::string Problem::message() const {
  switch (kind_) {
    case Kind::newer_version:
      return "This session was saved by a newer version of ORVELUNE. Update the app to open it.";
    case Kind::invalid:
      // The detail must read as a noun phrase: "sequence" gives "contains invalid sequence."
      return "The session contains invalid " + detail_ + ". The current work was kept.";
    case Kind::too_large:
      return "The session is too large to open (maximum 16 MB).";
    case Kind::wrong_format:
      return "The data couldn\u2019t be read because it isn\u2019t in the correct format.";
    case Kind::missing:
      return "The data couldn\u2019t be read because it is missing.";
    case Kind::io:
      return detail_;
  }
  return detail_;
}

}  // namespace ov_model::session
