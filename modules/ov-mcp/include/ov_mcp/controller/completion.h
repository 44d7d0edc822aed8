// What the handling of one tool call hands back to the bridge's request
// loop: a finished result, or for render_preview the picture request that
// finishes later.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "ov_mcp/outcome.h"
#include "ov_model/model/intent.h"

namespace ov_mcp::controller {

using PreviewAnswer = ov_core::Result<ov_model::PreviewImages, ov_host::HostError>;
using PreviewReceiver = ov_model::oneshot::Receiver<PreviewAnswer>;

// A picture that never comes ends the wait after this long.
inline constexpr std::chrono::seconds kPictureWait{30};

class Completion {
 public:
  static Completion ready(Outcome outcome) { return Completion(std::move(outcome)); }
  // The look's name is the one current when the picture was asked for.
  static Completion pending(PreviewReceiver receiver, std::string look) {
    return Completion(Pending{std::move(receiver), std::move(look)});
  }

  bool is_ready() const { return std::holds_alternative<Outcome>(state_); }

  // The result; a pending picture is waited for until the deadline, or until
  // `abandoned` says nobody needs it any more (checked every few
  // milliseconds). A picture that did not come is "Couldn't render the
  // picture.".
  Outcome finish(std::chrono::steady_clock::time_point deadline, const std::function<bool()>& abandoned = {}) &&;

 private:
  struct Pending {
    PreviewReceiver receiver;
    std::string look;
  };
  explicit Completion(Outcome outcome) : state_(std::move(outcome)) {}
  explicit Completion(Pending pending) : state_(std::move(pending)) {}

  std::variant<Outcome, Pending> state_;
};

// The answer to render_preview once the channel delivered (none: dropped).
Outcome preview_outcome(std::optional<PreviewAnswer> delivered, const std::string& look);

// RFC 4648 base64 with "=" padding.
std::string base64(std::span<const std::uint8_t> bytes);

}  // namespace ov_mcp::controller
