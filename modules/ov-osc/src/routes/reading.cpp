/*
 * Splits a message into the parts that routing works on: a lower-case first word, the rest of the
 * address, and the first argument as a number, a text or both. Text goes through a strict decimal
 * parser, so a sender that can only send strings can still set values.
 */
#include <charconv>
#include <cmath>

#include "ascii.h"
#include "ov_osc/routes.h"

namespace ov_osc::routes {
namespace {

std::optional<double> number_of(const Argument& argument) {
  std::optional<double> number;
  if (const auto* v = std::get_if<std::int32_t>(&argument)) number = *v;
  else if (const auto* v = std::get_if<std::int64_t>(&argument)) number = static_cast<double>(*v);
  else if (const auto* v = std::get_if<float>(&argument)) number = *v;
  else if (const auto* v = std::get_if<double>(&argument)) number = *v;
  else if (const auto* v = std::get_if<bool>(&argument)) number = *v ? 1.0 : 0.0;
  else if (const auto* v = std::get_if<std::string>(&argument)) number = decimal_number(*v);
  // Infinity and NaN are dropped here, so later rounding and range checks only see finite numbers.
  if (number && !std::isfinite(*number)) return std::nullopt;
  return number;
}

}  // namespace

// Checks the whole text against a decimal grammar before converting it. "+1.5e2" gives 150, while
// "1.5 ", "inf" and "." give nothing.
std::optional<double> decimal_number(std::string_view text) {
  std::size_t at = 0;
  const auto digits = [&] {
    const std::size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at - start;
  };
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  // Digits on both sides of the point are counted together, so "5." and ".5" both pass and a lone
  // "." fails.
  std::size_t mantissa = digits();
  if (at < text.size() && text[at] == '.') {
    ++at;
    mantissa += digits();
  }
  if (mantissa == 0) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (digits() == 0) return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;

  // from_chars knows no leading "+"; the grammar is already checked.
  const std::string_view unsigned_text = text.front() == '+' ? text.substr(1) : text;
  double value = 0;
  const auto [end, error] = std::from_chars(unsigned_text.data(), unsigned_text.data() + unsigned_text.size(), value);
  if (error == std::errc::result_out_of_range) return std::nullopt;  // beyond double: not finite
  if (error != std::errc() || end != unsigned_text.data() + unsigned_text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<Reading> Reading::of(const Message& message) {
  std::vector<std::string_view> segments;
  std::string_view address = message.address;
  while (!address.empty()) {
    const std::size_t slash = address.find('/');
    const std::string_view segment = address.substr(0, slash);
    // Empty segments are skipped, so leading, doubled and trailing slashes make no difference.
    if (!segment.empty()) segments.push_back(segment);
    if (slash == std::string_view::npos) break;
    address.remove_prefix(slash + 1);
  }
  std::size_t first = 0;
  // The prefix is optional: "/orvelune/Look/Next" and "/look/next" both give the word "look". The
  // prefix alone leaves no word and therefore no reading.
  if (!segments.empty() && ascii::equal_ignoring_case(segments.front(), "orvelune")) first = 1;
  if (first >= segments.size()) return std::nullopt;

  Reading reading;
  reading.word = ascii::lower(segments[first]);
  for (std::size_t i = first + 1; i < segments.size(); ++i) {
    if (i > first + 1) reading.rest.push_back('/');
    reading.rest.append(segments[i]);
  }
  reading.rest_lower = ascii::lower(reading.rest);
  if (!message.arguments.empty()) {
    const Argument& argument = message.arguments.front();
    reading.value = number_of(argument);
    if (const auto* text = std::get_if<std::string>(&argument)) reading.text = *text;
  }
  // A missing or non-numeric argument counts as a press; only a number equal to zero, including
  // false and "0", is a release.
  reading.press = !reading.value || *reading.value != 0;
  return reading;
}

}  // namespace ov_osc::routes
