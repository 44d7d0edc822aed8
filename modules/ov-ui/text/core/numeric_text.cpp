/*
 * Reads typed text as a finite double and writes doubles back as field text. In number() the text
 * is trimmed, loses its unit and gets an ASCII point and minus before the hexadecimal or decimal
 * reader sees it, so neither has to know the other spellings. The displayed texts take their
 * numbers from string(), which relies on fixed(). Nothing is kept between calls.
 */
#include "ov_ui/numeric/numeric_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "numeric_reader.h"

namespace ov_ui::numeric {
namespace {

// Optional sign, digits with at most one full stop and a digit on at least
// one side of it, optional exponent; nothing else.
bool is_decimal(std::string_view text) {
  std::size_t i = 0;
  // Moves the shared cursor i past a run of digits and returns its length: "1." and ".5" pass with
  // a mantissa of 1, "." fails with 0.
  const auto digits = [&] {
    const auto from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - from;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  auto mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == text.size();
}

std::optional<double> read_decimal(std::string_view text) {
  // Words such as inf and nan fail the grammar, as step 8 would reject them.
  if (!is_decimal(text)) return std::nullopt;
  // front() needs the non-empty text that is_decimal guarantees. The sign comes off because
  // from_chars takes no plus and decimal_magnitude expects unsigned text.
  const bool negative = text.front() == '-';
  if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size()) return std::nullopt;
  // from_chars reports overflow and underflow with this same error, so the text has to decide:
  // "1e400" has magnitude 401 and is rejected, "1e-400" has -399 and becomes 0.
  if (error == std::errc::result_out_of_range) {
    // Too large is rejected; too small is the correctly rounded zero.
    if (decimal_magnitude(text) > 0) return std::nullopt;
    value = 0;
  } else if (error != std::errc()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::string range_text(Range range, double scale, std::string_view separator) {
  return string(scale * range.lower) + std::string(separator) + string(scale * range.upper);
}

}  // namespace

std::optional<double> number(std::string_view typed, std::string_view unit) {
  std::string text(strip_unit(trim_white_space(typed), unit));
  // A comma never groups thousands: "1,234" reads as 1.234, and "1,234.5" gets two points and
  // fails the grammar.
  std::replace(text.begin(), text.end(), ',', '.');
  text = replace_minus_signs(text);

  std::optional<double> value;
  std::string_view rest = text;
  double sign = 1;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    sign = rest.front() == '-' ? -1 : 1;
    rest.remove_prefix(1);
  }
  if (rest.size() >= 2 && rest.substr(0, 2) == "0x") {
    value = read_hex(rest.substr(2));
    if (value) *value *= sign;
  } else {
    value = read_decimal(text);
  }
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::string fixed(double value, int decimals) {
  char buffer[400];  // room for the largest double written out in full
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  std::string out(buffer, error == std::errc() ? end : buffer);
  // -0.004 with two decimals arrives as "-0.00" and loses its minus; "-0.01" contains another
  // digit and keeps it.
  if (out.size() > 1 && out.front() == '-' && out.find_first_not_of("0.", 1) == std::string::npos) out.erase(0, 1);
  return out;
}

std::string string(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  return fixed(value, 2);
}

std::string help_text(Range range, std::string_view unit, double scale) {
  const std::string u(unit);
  return "Click to type " + u + " \u00b7 Enter or Tab to apply \u00b7 Escape to cancel \u00b7 Range " +
         range_text(range, scale, " to ") + " " + u;
}

std::string invalid_message(Range range, std::string_view unit, double scale) {
  return "Enter a number between " + range_text(range, scale, " and ") + " " + std::string(unit) +
         ". Your previous value is unchanged.";
}

Draft Draft::start(double value, Range range, std::string_view unit, double scale) {
  // Clamped in model units, before scaling. A NaN passes both comparisons and is shown as "NaN".
  const double clamped = std::max(std::min(value, range.upper), range.lower);
  return {string(scale * clamped), std::string(unit), scale};
}

}  // namespace ov_ui::numeric
