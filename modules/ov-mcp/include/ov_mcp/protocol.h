// The JSON-RPC 2.0 layer of the agent server: one request body in, one
// answer (or none) out. It answers the protocol's own methods itself and
// turns every tools/call into a request to the UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ov_mcp/json.h"
#include "ov_mcp/outcome.h"
#include "ov_mcp/request.h"

namespace ov_mcp {

// Deeper bodies are not read: they would only be answered "Parse error", and
// writing them back out would recurse as deep.
inline constexpr std::size_t kMaxNesting = 128;

// The error answer: {"jsonrpc":"2.0","id":…,"error":{"code":…,"message":…}}.
Json failure(const Json& id, std::int32_t code, std::string_view message);

// The JSON form of a tool result: {"content":[…],"isError":…}.
Json outcome_json(const Outcome& outcome);

// The text of an answer as it goes on the wire: compact, members in the
// order they were inserted, non-ASCII characters as UTF-8.
std::string wire_text(const Json& answer);

class Protocol {
 public:
  // Runs a continuation on the server's own thread.
  using Resume = std::function<void(std::function<void()>)>;
  // The answer's wire text, or none: the message was a notification
  // (HTTP 202).
  using Done = std::function<void(std::optional<std::string>)>;

  Protocol(std::string version, RequestSender requests)
      : version_(std::move(version)), requests_(std::move(requests)) {}

  // Answers one body. Every method but tools/call answers before returning;
  // a tool call answers once the UI thread replied (or dropped the reply),
  // through `resume`.
  void handle(std::string_view body, const Resume& resume, Done done) const;

  const std::string& version() const { return version_; }

 private:
  std::string version_;
  RequestSender requests_;
};

// The instructions text an initialize answer carries.
std::string_view instructions();

}  // namespace ov_mcp
