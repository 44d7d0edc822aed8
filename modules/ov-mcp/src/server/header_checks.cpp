// The text checks of the request headers, free of the network code.
#include <charconv>
#include <cstdio>
#include <cstring>

#include "ov_mcp/ascii.h"
#include "ov_mcp/server.h"

namespace ov_mcp::server {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// strchr also matches the terminating zero, so '\0' would pass here; uri_chars refuses it
// beforehand.
bool is_unreserved_or_sub_delim(char c) {
  return is_alpha(c) || is_digit(c) || std::strchr("-._~!$&'()*+,;=", c) != nullptr;
}

// Unreserved characters, sub-delimiters and percent escapes, plus `extra`.
bool uri_chars(std::string_view text, const char* extra) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\0') return false;
    if (c == '%') {
      // Both hex digits must lie within the text: "%41" passes, "%4" does not. Escapes are checked
      // but not decoded.
      if (i + 2 >= text.size() || !is_hex(text[i + 1]) || !is_hex(text[i + 2])) return false;
      i += 2;
      continue;
    }
    if (!is_unreserved_or_sub_delim(c) && std::strchr(extra, c) == nullptr) return false;
  }
  return true;
}

// True for empty text, so authority_host accepts "localhost:" with an empty port; content_length
// tests for emptiness itself.
bool all_digits(std::string_view text) {
  for (char c : text)
    if (!is_digit(c)) return false;
  return true;
}

// The host part of a URI authority, or none when the authority does not
// parse: [userinfo "@"] host [":" port].
std::optional<std::string_view> authority_host(std::string_view authority) {
  // Splits at the last '@'. An earlier one stays in the user part, where uri_chars refuses it, so
  // "a@b@localhost" does not parse.
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    if (!uri_chars(authority.substr(0, at), ":")) return std::nullopt;
    authority.remove_prefix(at + 1);
  }
  // The brackets stay in the result: "[::1]:8080" gives "[::1]". Only the characters inside are
  // checked, not whether they form an address.
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view literal = authority.substr(1, close - 1);
    if (literal.empty() || !uri_chars(literal, ":")) return std::nullopt;
    const std::string_view rest = authority.substr(close + 1);
    if (!rest.empty() && (rest.front() != ':' || !all_digits(rest.substr(1)))) return std::nullopt;
    return authority.substr(0, close + 1);
  }
  std::string_view host = authority;
  // Several colons only make sense as a bare IPv6 address, taken whole.
  const std::size_t colon = authority.find(':');
  // Exactly one colon marks a port: "localhost:80" gives "localhost", and "localhost:80x" gives
  // none. "::1" has two and stays whole.
  if (colon != std::string_view::npos && authority.find(':', colon + 1) == std::string_view::npos) {
    if (!all_digits(authority.substr(colon + 1))) return std::nullopt;
    host = authority.substr(0, colon);
  }
  // Colons are allowed only when no port was cut off, which is the bare IPv6 case.
  if (!uri_chars(host, host == authority ? ":" : "")) return std::nullopt;
  return host;
}

}  // namespace

// Tab and space pass too, as does an empty value. The cast makes bytes from 128 up compare as
// large numbers where char is signed.
bool visible_ascii(std::string_view value) {
  for (char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && (byte < 32 || byte > 126)) return false;
  }
  return true;
}

bool local_host(std::string_view value) {
  const auto host = authority_host(value);
  if (!host || host->empty()) return false;
  const std::string lowered = lower_ascii(*host);
  return lowered == "localhost" || lowered == "127.0.0.1" || lowered == "::1" || lowered == "[::1]";
}

bool local_origin(std::string_view value) {
  if (value.empty()) return false;
  const std::size_t colon = value.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(value.front())) return false;
  for (char c : value.substr(0, colon))
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return false;
  std::string_view rest = value.substr(colon + 1);
  if (!rest.starts_with("//")) return false;
  rest.remove_prefix(2);
  // Without a path, query or fragment the search gives npos, and substr takes the rest.
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.empty()) return false;
  return local_host(authority);
}

std::optional<std::uint64_t> content_length(std::string_view value) {
  // Digits only: a sign another parser on the way may read otherwise would
  // let two of them disagree on where the body ends.
  if (value.empty() || !all_digits(value)) return std::nullopt;
  std::uint64_t length = 0;
  // from_chars reports overflow, so 18446744073709551616, one more than 64 bits hold, gives none
  // instead of a wrapped length.
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
  if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return length;
}

// "Local" means the end of the socket whose owner is sought, so the server passes its peer's end
// first. Addresses are words in memory order, ports plain numbers.
std::optional<std::uint32_t> socket_owner(std::string_view table, std::uint32_t local_address, std::uint16_t local_port,
                                          std::uint32_t remote_address, std::uint16_t remote_port) {
  // The kernel prints each 32-bit word of an address as stored, in hex; an
  // IPv6 table shows IPv4 peers mapped (::ffff:a.b.c.d).
  auto word = [](std::uint32_t w) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", w);
    return std::string(text);
  };
  auto port = [](std::uint16_t p) {
    char text[5];
    std::snprintf(text, sizeof text, "%04X", p);
    return std::string(text);
  };
  const unsigned char mapped_bytes[4] = {0, 0, 0xff, 0xff};
  // Copied as bytes so that the word prints as the kernel's does in either byte order.
  std::uint32_t mapped = 0;
  std::memcpy(&mapped, mapped_bytes, sizeof mapped);
  auto endpoint = [&](std::uint32_t address, std::uint16_t p, bool six) {
    return (six ? word(0) + word(0) + word(mapped) : std::string()) + word(address) + ":" + port(p);
  };

  std::size_t start = 0;
  while (start < table.size()) {
    std::size_t end = table.find('\n', start);
    if (end == std::string_view::npos) end = table.size();
    const std::string_view line = table.substr(start, end - start);
    start = end + 1;
    // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid …
    std::string_view fields[8];
    std::size_t count = 0;
    std::size_t at = 0;
    while (count < 8 && at < line.size()) {
      while (at < line.size() && line[at] == ' ') ++at;
      // The last field has no space after it; min turns npos into the line's end.
      const std::size_t field_end = std::min(line.find(' ', at), line.size());
      if (field_end > at) fields[count++] = line.substr(at, field_end - at);
      at = field_end;
    }
    if (count < 8) continue;
    // An IPv4 endpoint takes 8 + 1 + 4 = 13 characters, an IPv6 one 32 + 1 + 4 = 37. The heading
    // "local_address" also has 13, but matches no endpoint.
    const bool six = fields[1].size() > 13;
    if (lower_ascii(fields[1]) != lower_ascii(endpoint(local_address, local_port, six)) ||
        lower_ascii(fields[2]) != lower_ascii(endpoint(remote_address, remote_port, six)))
      continue;
    std::uint32_t uid = 0;
    const auto [uid_end, error] = std::from_chars(fields[7].data(), fields[7].data() + fields[7].size(), uid);
    // An unreadable uid on the matching line ends the search with none.
    if (error != std::errc() || uid_end != fields[7].data() + fields[7].size()) return std::nullopt;
    return uid;
  }
  return std::nullopt;
}

}  // namespace ov_mcp::server
