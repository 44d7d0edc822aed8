/*
 * Generates random UUIDs with libuuid, writes them in upper case with hyphens, and reads them in
 * hyphenated, bare, braced or URN form. Each form is reduced to 32 digits for from_digits, which
 * refuses any character that is not hexadecimal.
 */
#include "ov_midi/uuid.h"

#include <uuid/uuid.h>

#include <cstring>

namespace ov_midi::binding {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<Uuid> from_digits(std::string_view digits) {
  if (digits.size() != 32) return std::nullopt;
  Uuid id{};
  for (std::size_t i = 0; i < 16; ++i) {
    const int high = hex_digit(digits[2 * i]);
    const int low = hex_digit(digits[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    id[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return id;
}

std::optional<Uuid> from_hyphenated(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  std::string digits;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    // One comparison refuses both a missing hyphen and a misplaced one.
    if ((text[i] == '-') != hyphen_place) return std::nullopt;
    if (!hyphen_place) digits.push_back(text[i]);
  }
  return from_digits(digits);
}

}  // namespace

Uuid random_uuid() {
  uuid_t raw;
  uuid_generate_random(raw);
  Uuid id;
  std::memcpy(id.data(), raw, id.size());
  return id;
}

std::string uppercase_uuid(const Uuid& id) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < id.size(); ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give digit groups of 8-4-4-4-12.
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(kDigits[id[i] >> 4]);
    text.push_back(kDigits[id[i] & 0x0F]);
  }
  return text;
}

std::optional<Uuid> parse_uuid(std::string_view text) {
  constexpr std::string_view kUrn = "urn:uuid:";
  if (text.starts_with(kUrn)) return from_hyphenated(text.substr(kUrn.size()));
  // 38 is the 36-character hyphenated form plus two braces; braces around bare digits are refused.
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') return from_hyphenated(text.substr(1, 36));
  if (text.size() == 32) return from_digits(text);
  // Text of any other length is refused there by the size check.
  return from_hyphenated(text);
}

}  // namespace ov_midi::binding
