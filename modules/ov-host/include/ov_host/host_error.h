// The error of a host operation: a kind derived from the engine status and
// the engine's message (or the binding's own text).
#pragma once

#include <cstdint>
#include <string>

#include "ov_core/result.h"

namespace ov_host {

enum class HostErrorKind : std::uint8_t {
  InvalidArgument = 0,
  NotFound = 1,
  Unavailable = 2,  // unavailable or refused by the system
  NativeFailure = 3,
  Unsupported = 4,  // not available in this build, or not on this host
  Busy = 6,
  Cancelled = 7,
  Internal = 8,  // and every failure of the binding itself
};

struct HostError {
  HostErrorKind kind = HostErrorKind::Internal;
  std::string message;

  // A failed engine status c: kind c − 1 below 9, Internal from 9 on.
  static HostError from_status(std::uint32_t status, std::string message) {
    const auto kind = status >= 1 && status < 9 ? static_cast<HostErrorKind>(status - 1) : HostErrorKind::Internal;
    return {kind, std::move(message)};
  }

  // The message alone.
  std::string to_string() const { return message; }

  bool operator==(const HostError&) const = default;
};

template <class T>
using HostResult = ov_core::Result<T, HostError>;

}  // namespace ov_host
