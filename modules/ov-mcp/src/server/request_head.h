// The head of one HTTP/1.1 request: request line and header fields, read
// from the bytes before the blank line. The checks of the agent server need
// the header values exactly as sent, so the head is read here rather than by
// a parser that refuses some of them first.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ov_mcp::server {

struct RequestHead {
  std::string method;
  std::string target;
  std::string version;                                      // "HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> fields;  // values without surrounding blanks

  // Every value of the field, name compared ignoring ASCII case.
  std::vector<std::string_view> values(std::string_view name) const;
  bool has(std::string_view name) const { return !values(name).empty(); }
  // Whether the connection stays open after the answer.
  bool keeps_alive() const;
};

// `block` is everything before the blank line; none when it is not a
// well-formed request head.
std::optional<RequestHead> parse_request_head(std::string_view block);

}  // namespace ov_mcp::server
