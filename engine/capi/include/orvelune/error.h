// A failure as the native host reports it to its callers: the component that
// failed (domain), a code within that domain and a text for people.
#pragma once

#include <string>

namespace orvelune {

struct Error {
  std::string domain;
  long code = 0;
  std::string message;  // empty when the failure carries no description
};

// The code of an operation the user cancelled, in any domain.
inline constexpr long kUserCancelledErrorCode = 3072;
// The domain of a cancellation that carries no message of its own.
inline constexpr const char* kUserCancelledErrorDomain = "studio.quillfen.orvelune.cancelled";

}  // namespace orvelune
