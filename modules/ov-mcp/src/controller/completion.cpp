/*
 * Turns a finished or still awaited tool call into the outcome sent to the agent. finish() hands
 * over a ready outcome at once, or waits in short slices for the preview and passes it to
 * preview_outcome(), which encodes the pictures as base64 PNG content.
 */
#include "ov_mcp/controller/completion.h"

namespace ov_mcp::controller {
namespace {

constexpr std::string_view kNotRendered = "Couldn't render the picture.";

}  // namespace

std::string base64(std::span<const std::uint8_t> bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // The division comes first and drops the remainder: 4 bytes give 6 / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out.push_back(kAlphabet[(group >> 18) & 63]);
    out.push_back(kAlphabet[(group >> 12) & 63]);
    out.push_back(kAlphabet[(group >> 6) & 63]);
    out.push_back(kAlphabet[group & 63]);
  }
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    // One or two bytes are left, and the second is read only if it exists. A single byte 255 gives
    // the indices 63 and 48, hence "/w==".
    const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (rest == 2 ? std::uint32_t{bytes[i + 1]} << 8 : 0);
    out.push_back(kAlphabet[(group >> 18) & 63]);
    out.push_back(kAlphabet[(group >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(group >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

Outcome preview_outcome(std::optional<PreviewAnswer> delivered, const std::string& look) {
  if (!delivered) return Outcome::error(std::string(kNotRendered));
  if (!*delivered) return Outcome::error(delivered->error().message);
  Outcome outcome;
  const ov_model::PreviewImages& pictures = delivered->value();
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    // The position decides the caption, so an absent picture is skipped without shifting the
    // others.
    if (!pictures[i]) continue;
    outcome.content.emplace_back(TextContent{i == 0 ? "Orvelune output (look: " + look + ")" : "Original picture"});
    outcome.content.emplace_back(ImageContent{base64(*pictures[i]), "image/png"});
  }
  if (outcome.content.empty()) return Outcome::error(std::string(kNotRendered));
  return outcome;
}

Outcome Completion::finish(std::chrono::steady_clock::time_point deadline, const std::function<bool()>& abandoned) && {
  if (auto* outcome = std::get_if<Outcome>(&state_)) return std::move(*outcome);
  auto& pending = std::get<Pending>(state_);
  constexpr auto kSlice = std::chrono::milliseconds(20);
  while (true) {
    const auto now = std::chrono::steady_clock::now();
    // Checked before each wait, so a deadline already past fails without asking the receiver. An
    // empty `abandoned` function means the wait ends only by delivery or deadline.
    if (now >= deadline || (abandoned && abandoned())) return preview_outcome(std::nullopt, pending.look);
    if (auto delivered = pending.receiver.wait_until(std::min(deadline, now + kSlice)))
      return preview_outcome(std::move(*delivered), pending.look);
  }
}

}  // namespace ov_mcp::controller
