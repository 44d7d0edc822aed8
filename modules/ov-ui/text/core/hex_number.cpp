/*
 * Reads an unsigned hexadecimal number without its 0x prefix, with optional fraction and binary
 * exponent. Digits are gathered into an integer and a power of two, which are joined at the end:
 * 1.8p3 gives 24 and -4 + 3 = -1, so 12.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "numeric_reader.h"

namespace ov_ui::numeric {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum))
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return sum;
}

// The binary exponent after p or P: optional sign, then decimal digits.
std::optional<std::int64_t> read_exponent(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int64_t sign = 1;
  if (text.front() == '+' || text.front() == '-') {
    sign = text.front() == '-' ? -1 : 1;
    text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
  }
  constexpr std::int64_t kTooLong = (std::int64_t{1} << 62) - 1;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Once the value overflows it stays pinned, but the loop goes on so that a later non-digit
    // still rejects the text. The pinned value can be negated without overflow.
    if (value != kTooLong && (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, c - '0', &value)))
      value = kTooLong;
  }
  return sign * value;
}

}  // namespace

std::optional<double> read_hex(std::string_view text) {
  std::string_view mantissa = text;
  std::optional<std::string_view> exponent_text;
  if (const auto p = text.find_first_of("pP"); p != std::string_view::npos) {
    mantissa = text.substr(0, p);
    exponent_text = text.substr(p + 1);
  }
  std::string_view integer = mantissa;
  std::string_view fraction;
  if (const auto stop = mantissa.find('.'); stop != std::string_view::npos) {
    integer = mantissa.substr(0, stop);
    fraction = mantissa.substr(stop + 1);
  }
  if (integer.empty() && fraction.empty()) return std::nullopt;

  constexpr std::uint64_t kFull = std::uint64_t{1} << 60;
  std::uint64_t accumulator = 0;
  std::int64_t exponent = 0;
  bool sticky = false;
  for (const bool is_fraction : {false, true}) {
    for (const char c : is_fraction ? fraction : integer) {
      const int digit = hex_digit(c);
      if (digit < 0) return std::nullopt;
      // Below 2^60 another digit still fits: the result is at most 2^64 - 1.
      if (accumulator < kFull) {
        accumulator = accumulator * 16 + static_cast<std::uint64_t>(digit);
        if (is_fraction) exponent -= 4;
      } else {
        // Beyond the accumulator's precision only the scale and whether
        // anything non-zero was dropped still matter.
        if (!is_fraction) exponent = saturating_add(exponent, 4);
        sticky = sticky || digit != 0;
      }
    }
  }
  if (exponent_text) {
    const auto value = read_exponent(*exponent_text);
    if (!value) return std::nullopt;
    exponent = saturating_add(exponent, *value);
  }

  // The lowest bit stands for all dropped non-zero digits, so a value just above the midpoint
  // between two doubles is not rounded as an exact tie.
  double result = static_cast<double>(accumulator | (sticky ? 1u : 0u));
  // The accumulator is below 2^64, so at either limit a non-zero result is already infinite or
  // zero; clamping keeps the loop short.
  std::int64_t remaining = std::clamp<std::int64_t>(exponent, -5000, 5000);
  while (remaining != 0) {
    const std::int64_t step = std::clamp<std::int64_t>(remaining, -1000, 1000);
    result = std::ldexp(result, static_cast<int>(step));
    remaining -= step;
  }
  return result;
}

}  // namespace ov_ui::numeric
