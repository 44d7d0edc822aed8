/*
 * Splits the bytes of a request head into method, target, version and fields, and answers
 * questions about those fields. Parsing is strict: one malformed line refuses the whole head. The
 * result owns copies of its strings, so it does not depend on the input buffer afterwards.
 */
#include "request_head.h"

#include <cstring>

#include "ov_mcp/ascii.h"

namespace ov_mcp::server {
namespace {

// The test for '\0' is needed because strchr would find the terminator of its list.
bool token_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         (c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Whether a comma-separated header value lists the token.
bool lists(std::string_view value, std::string_view token) {
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    // Compares whole items: "keep-alive, Close" lists "close", but "closed" does not.
    if (equal_ignoring_ascii_case(trim_blanks(value.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

// The views point into this head's fields and must not outlive them. Repeated fields stay
// separate, in the order sent.
std::vector<std::string_view> RequestHead::values(std::string_view name) const {
  std::vector<std::string_view> found;
  for (const auto& [field, value] : fields)
    if (equal_ignoring_ascii_case(field, name)) found.push_back(value);
  return found;
}

bool RequestHead::keeps_alive() const {
  const auto connection = values("Connection");
  auto says = [&](std::string_view token) {
    for (std::string_view value : connection)
      if (lists(value, token)) return true;
    return false;
  };
  // HTTP/1.1 stays open unless told to close, HTTP/1.0 the reverse. The parser also lets other
  // "HTTP/1." versions through; those close.
  if (version == "HTTP/1.1") return !says("close");
  if (version == "HTTP/1.0") return says("keep-alive");
  return false;
}

std::optional<RequestHead> parse_request_head(std::string_view block) {
  RequestHead head;
  std::size_t line_end = block.find("\r\n");
  const std::string_view request_line = block.substr(0, line_end);
  const std::size_t first_space = request_line.find(' ');
  const std::size_t second_space = request_line.find(' ', first_space + 1);
  // Exactly two spaces are allowed, so a doubled one refuses the line. If the first search failed,
  // npos + 1 wraps to 0 and the second fails as well.
  if (first_space == std::string_view::npos || second_space == std::string_view::npos ||
      request_line.find(' ', second_space + 1) != std::string_view::npos)
    return std::nullopt;
  head.method = request_line.substr(0, first_space);
  head.target = request_line.substr(first_space + 1, second_space - first_space - 1);
  head.version = request_line.substr(second_space + 1);
  if (head.method.empty() || head.target.empty() || !head.version.starts_with("HTTP/1.")) return std::nullopt;
  for (char c : head.method)
    if (!token_char(c)) return std::nullopt;
  // Refuses controls and DEL; bytes from 128 up pass.
  for (char c : head.target)
    if (static_cast<unsigned char>(c) <= 32 || c == 127) return std::nullopt;

  while (line_end != std::string_view::npos) {
    const std::size_t start = line_end + 2;
    line_end = block.find("\r\n", start);
    const std::string_view line =
        block.substr(start, line_end == std::string_view::npos ? block.npos : line_end - start);
    // One CRLF at the very end is tolerated; an empty line further up has no colon and is refused
    // below.
    if (line.empty() && line_end == std::string_view::npos) break;
    const std::size_t colon = line.find(':');
    // No name, a folded continuation line or a bare CR or LF: not HTTP/1.1.
    if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
    // The name is not trimmed, so "Host : x" fails on the space before the colon.
    const std::string_view name = line.substr(0, colon);
    for (char c : name)
      if (!token_char(c)) return std::nullopt;
    const std::string_view value = trim_blanks(line.substr(colon + 1));
    for (char c : value)
      if (c == '\r' || c == '\n' || c == '\0') return std::nullopt;
    head.fields.emplace_back(name, value);
  }
  return head;
}

}  // namespace ov_mcp::server
