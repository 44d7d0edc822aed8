/*
 * Reads numbers and compares words from the command line in the same way under any locale, since
 * letters and digits are ASCII only and from_chars ignores the locale. A reader takes the whole
 * text or returns nothing, and blanks around a number are refused unless the caller trims them
 * first. Decimals have their shape checked, then the magnitude is converted and the sign put back.
 */
#include "numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace ov_app::numbers {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// from_chars takes no "+" and also reads "nan(...)" and hexadecimal-free
// forms the grammar has no place for; the shape is checked here first.
bool has_decimal_shape(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const std::string word = lower(text.substr(at));
  if (word == "inf" || word == "infinity" || word == "nan") return true;
  // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." does
  // not.
  std::size_t digits = 0;
  while (at < text.size() && is_digit(text[at])) ++at, ++digits;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && is_digit(text[at])) ++at, ++digits;
  }
  if (digits == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    std::size_t exponent = 0;
    while (at < text.size() && is_digit(text[at])) ++at, ++exponent;
    // An exponent mark needs digits after it: "1e" and "1e+" are refused.
    if (exponent == 0) return false;
  }
  return at == text.size();
}

template <class F>
std::optional<F> read(std::string_view text) {
  if (!has_decimal_shape(text)) return std::nullopt;
  bool negative = false;
  // The shape check has ruled out empty text, so front() is allowed. With the sign kept apart,
  // -1e999 still becomes minus infinity.
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  F value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too large becomes infinite, too small zero: tell them apart by the
    // exponent's sign.
    const bool tiny = text.find("e-") != std::string_view::npos || text.find("E-") != std::string_view::npos;
    // from_chars leaves value untouched when the number does not fit, so it is set here: 1e999
    // gives infinity, 1e-999 zero.
    value = tiny ? F(0) : std::numeric_limits<F>::infinity();
  } else if (ec != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace

std::optional<double> decimal(std::string_view text) { return read<double>(text); }
std::optional<float> decimal32(std::string_view text) { return read<float>(text); }

std::optional<std::uint64_t> unsigned_integer(std::string_view text, std::uint64_t max) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (!is_digit(c)) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Text beyond 64 bits fails in from_chars; a smaller number can still exceed max, as 65536 does
  // for a port.
  if (ec != std::errc{} || end != text.data() + text.size() || value > max) return std::nullopt;
  return value;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) { return a.size() == b.size() && lower(a) == lower(b); }

std::string_view trim(std::string_view text) {
  constexpr std::string_view blanks = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(blanks);
  // Without this return, text of blanks alone would reach substr with npos, which throws.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace ov_app::numbers
