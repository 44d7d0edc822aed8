// The number grammars of the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ov_app::numbers {

// Optional sign, digits, optional fraction and exponent, or inf, infinity,
// nan in any case; nothing around it. Out-of-range magnitudes are infinite
// or zero, as a reader of the text would round them.
std::optional<double> decimal(std::string_view text);
std::optional<float> decimal32(std::string_view text);

// Decimal digits after at most one "+", no larger than `max`.
std::optional<std::uint64_t> unsigned_integer(std::string_view text, std::uint64_t max);

// ASCII lower case; other bytes unchanged.
std::string lower(std::string_view text);
bool equal_ignoring_case(std::string_view a, std::string_view b);
std::string_view trim(std::string_view text);

}  // namespace ov_app::numbers
