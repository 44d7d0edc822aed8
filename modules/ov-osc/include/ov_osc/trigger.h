// Session-look triggers learned by example: a message from one computer
// (its IP address as text) to one exact address, pressed (a single argument
// equal to 1) or pulsed (no argument).
#pragma once

#include <optional>
#include <string_view>

#include "ov_model/model/intent.h"
#include "ov_model/session/records.h"
#include "ov_osc/message.h"

namespace ov_osc::trigger {

using ov_model::session::Id;
using ov_model::session::OscLookTrigger;

// Address and host exactly equal, and the message's arguments fit the
// signal. A text "1" is no press.
bool matches(const OscLookTrigger& trigger, const Message& message, std::string_view host);

// A new trigger (fresh identifier, timing "now") from a message that has no
// argument or the single argument 1, when the session would accept it.
std::optional<OscLookTrigger> candidate(const Message& message, std::string_view host);

struct Learning {
  std::optional<OscLookTrigger> candidate;
  bool active = false;
  Id look;
  std::optional<Id> replacing;
  std::optional<ov_model::session::Timing> timing;

  // The performance intent that stores the candidate on the look, replacing
  // the trigger named by `replacing`; none without a candidate or when idle.
  std::optional<ov_model::Intent> assignment() const;
  // Back to idle, unless learning runs for another look than `look`.
  void cancel(const std::optional<Id>& look = std::nullopt);
};

}  // namespace ov_osc::trigger
