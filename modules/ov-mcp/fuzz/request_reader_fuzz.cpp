// Request bodies come from any local process: reading one must never crash,
// and every answer must be one JSON object (or none, for a notification).
// Tool calls cross to a UI side that answers one and drops the next.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ov_mcp/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [sender, receiver] = ov_mcp::request_queue();
  const ov_mcp::Protocol protocol("0.0.0", sender);
  std::optional<std::string> answer;
  bool answered = false;
  protocol.handle(
      std::string_view(reinterpret_cast<const char*>(data), size), [](std::function<void()> task) { task(); },
      [&](std::optional<std::string> text) {
        answer = std::move(text);
        answered = true;
      });
  bool reply = true;
  while (auto request = receiver.try_receive()) {
    if (auto* call = std::get_if<ov_mcp::ToolRequest>(&*request); call && reply) {
      call->reply.send(
          ov_mcp::Outcome::text(call->arguments.dump(-1, ' ', false, ov_mcp::Json::error_handler_t::replace)));
    }
    reply = !reply;
  }
  if (!answered) std::abort();
  if (answer && !ov_mcp::Json::parse(*answer, nullptr, false).is_object()) std::abort();
  return 0;
}
