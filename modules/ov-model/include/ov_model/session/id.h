// Identifiers of session looks, triggers, steps and events: 128-bit UUIDs
// written as 36 hyphenated hexadecimal digits, upper case.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ov_core/result.h"
#include "ov_model/session/problem.h"

namespace ov_model::session {

// Fills `bytes` from the system's entropy source. Without entropy nothing
// can be trusted to be unique or unpredictable: the failure throws.
void fill_random(std::span<std::uint8_t> bytes);

class Id {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  Id() = default;
  explicit Id(const Bytes& bytes) : bytes_(bytes) {}

  // A random version-4 identifier from the system's entropy source.
  static Id fresh();
  // Exactly 36 characters in the hyphenated form, digits of either case, any
  // version; anything else is Problem::WrongFormat.
  static ov_core::Result<Id, Problem> parse(std::string_view text);

  const Bytes& bytes() const { return bytes_; }
  std::string text() const;

  auto operator<=>(const Id&) const = default;

 private:
  Bytes bytes_{};
};

struct IdHash {
  std::size_t operator()(const Id& id) const;
};

}  // namespace ov_model::session
