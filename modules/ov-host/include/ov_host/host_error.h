// The error of a host operation: a kind derived from the engine status and
// the engine's message.
#pragma once

#include <cstdint>
#include <string>

namespace ov_host {

enum class HostErrorKind : std::uint8_t {
  InvalidArgument = 0,
  NotFound = 1,
  Unavailable = 2,  // unavailable or refused
  NativeFailure = 3,
  Unsupported = 4,  // unsupported in this build
  Reserved = 5,
  Busy = 6,
  Cancelled = 7,
  Other = 8,
};

struct HostError {
  HostErrorKind kind = HostErrorKind::Other;
  std::string message;

  // Engine status 1 … 8 maps to kind status − 1; anything else is Other.
  static HostError from_status(int status, std::string message) {
    const auto kind = status >= 1 && status <= 8 ? static_cast<HostErrorKind>(status - 1) : HostErrorKind::Other;
    return {kind, std::move(message)};
  }

  const std::string& text() const { return message; }

  bool operator==(const HostError&) const = default;
};

}  // namespace ov_host
