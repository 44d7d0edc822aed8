/*
 * Validates UTF-8 and repairs broken text. For each lead byte a length and a second-byte range are
 * looked up; sequence_length applies them at one position, and is_valid and lossy step through the
 * text with it. Positions must lie below text.size(), as the helpers index unchecked.
 */
#include "ov_core/utf8.h"

namespace ov_core::utf8 {
namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The range the second byte must fall in for a lead byte; the rest are
// plain continuation bytes.
struct Lead {
  std::size_t length;
  unsigned char low;
  unsigned char high;
};

Lead lead_of(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return {2, 0x80, 0xBF};
  if (c == 0xE0) return {3, 0xA0, 0xBF};
  // Must precede the E1 to EF test, which would also match ED and let encoded surrogates through.
  if (c == 0xED) return {3, 0x80, 0x9F};
  if (c >= 0xE1 && c <= 0xEF) return {3, 0x80, 0xBF};
  if (c == 0xF0) return {4, 0x90, 0xBF};
  if (c == 0xF4) return {4, 0x80, 0x8F};
  if (c >= 0xF1 && c <= 0xF3) return {4, 0x80, 0xBF};
  return {0, 0, 0};
}

// How many bytes at `at` form a valid prefix of a sequence (at least 1).
std::size_t maximal_subpart(std::string_view text, std::size_t at) {
  const Lead lead = lead_of(static_cast<unsigned char>(text[at]));
  std::size_t n = 1;
  while (n < lead.length && at + n < text.size()) {
    const auto c = static_cast<unsigned char>(text[at + n]);
    const bool fits = n == 1 ? (c >= lead.low && c <= lead.high) : is_continuation(c);
    if (!fits) break;
    ++n;
  }
  return n;
}

}  // namespace

std::size_t sequence_length(std::string_view text, std::size_t at) {
  const auto lead_byte = static_cast<unsigned char>(text[at]);
  if (lead_byte < 0x80) return 1;
  const Lead lead = lead_of(lead_byte);
  // Comparing the remaining bytes rejects a sequence cut off by the end of the text.
  if (lead.length == 0 || text.size() - at < lead.length) return 0;
  return maximal_subpart(text, at) == lead.length ? lead.length : 0;
}

bool is_valid(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = sequence_length(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string lossy(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = sequence_length(text, i);
    if (n != 0) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      out += "\xEF\xBF\xBD";
      // Skips the valid prefix as one unit: E2 82 41 becomes one replacement character followed by
      // A.
      i += maximal_subpart(text, i);
    }
  }
  return out;
}

}  // namespace ov_core::utf8
