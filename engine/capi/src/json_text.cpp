/*
 * Appends strings, tag lists and numbers as JSON text to a string that the caller is building.
 * Nothing is cleared first, so pieces must be added in document order, and the commas between them
 * are the caller's task. Tag lists pass each piece through the string writer, so the same escapes
 * hold there.
 */
#include "json_text.h"

#include <charconv>

namespace orvelune::capi {

void appendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char c : text) {
    // Plain char may be signed; without the cast UTF-8 bytes from 0x80 up would be negative and
    // pass the test for control bytes.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (byte < 0x20) {
          const char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
          out.append(escape, sizeof escape);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

void appendTags(std::string& out, std::string_view text) {
  out.push_back('[');
  bool first = true;
  while (!text.empty()) {
    const std::size_t bar = text.find('|');
    const std::string_view piece = text.substr(0, bar);
    if (!piece.empty()) {
      // The comma depends on pieces written, not on bars seen: "|a||b" becomes ["a","b"].
      if (!first) out.push_back(',');
      appendJsonString(out, piece);
      first = false;
    }
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
  }
  out.push_back(']');
}

void appendNumber(std::string& out, double value) {
  char buffer[32];
  std::to_chars_result written{};
  // 0.1 already reads back at 15 digits, while 0.1 + 0.2 needs 17 and gives 0.30000000000000004.
  // For finite values 17 digits are always enough.
  for (const int precision : {15, 16, 17}) {
    written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    double back = 0;
    const auto read = std::from_chars(buffer, written.ptr, back, std::chars_format::general);
    if (read.ec == std::errc() && back == value) break;
  }
  out.append(buffer, written.ptr);
}

void appendInteger(std::string& out, std::int64_t value) {
  // The longest value, the lowest 64-bit integer, takes 20 characters with its sign.
  char buffer[24];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, written.ptr);
}

void appendUnsigned(std::string& out, std::uint64_t value) {
  char buffer[24];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, written.ptr);
}

}  // namespace orvelune::capi
