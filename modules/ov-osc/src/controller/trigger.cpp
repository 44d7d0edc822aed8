/*
 * Recognises messages that fire a stored look trigger and builds new triggers while one is being
 * learned. Both paths classify a message's arguments with the same helper, so they agree on what
 * counts as a signal. Learning holds the proposed trigger until it is turned into an intent or
 * cancelled.
 */
#include "ov_osc/trigger.h"

#include "route_intents.h"

namespace ov_osc::trigger {
namespace {

using ov_model::session::Signal;

bool equals_one(const Argument& argument) {
  if (const auto* v = std::get_if<std::int32_t>(&argument)) return *v == 1;
  if (const auto* v = std::get_if<std::int64_t>(&argument)) return *v == 1;
  if (const auto* v = std::get_if<float>(&argument)) return *v == 1.0f;
  if (const auto* v = std::get_if<double>(&argument)) return *v == 1.0;
  if (const auto* v = std::get_if<bool>(&argument)) return *v;
  return false;
}

// No arguments is a pulse and a single argument equal to one is a press. A lone 0, the text "1" or
// two arguments give no signal, so a button sending 1 and then 0 counts once.
std::optional<Signal> signal_of(const Message& message) {
  if (message.arguments.empty()) return Signal::pulse;
  if (message.arguments.size() == 1 && equals_one(message.arguments.front())) return Signal::press;
  return std::nullopt;
}

}  // namespace

bool matches(const OscLookTrigger& trigger, const Message& message, std::string_view host) {
  return trigger.host == host && trigger.address == message.address && signal_of(message) == trigger.signal;
}

std::optional<OscLookTrigger> candidate(const Message& message, std::string_view host) {
  const auto signal = signal_of(message);
  if (!signal) return std::nullopt;
  OscLookTrigger trigger;
  trigger.signal = *signal;
  trigger.id = Id::fresh();
  trigger.address = message.address;
  trigger.host = std::string(host);
  trigger.timing = ov_model::session::Timing::now;
  if (!trigger.is_valid()) return std::nullopt;
  return trigger;
}

std::optional<ov_model::Intent> Learning::assignment() const {
  if (!active || !candidate) return std::nullopt;
  OscLookTrigger trigger = *candidate;
  // A replacement keeps the old trigger's id instead of the fresh one made for the candidate.
  if (replacing) trigger.id = *replacing;
  trigger.timing = timing.value_or(ov_model::session::Timing::now);
  return perform(ov_model::perform_controller::intent::AddOscTrigger{std::move(trigger), look, replacing});
}

void Learning::cancel(const std::optional<Id>& for_look) {
  // With a look given, only active learning for that look is cancelled; without one, the state is
  // cleared unconditionally.
  if (for_look && (!active || *for_look != look)) return;
  candidate.reset();
  active = false;
  replacing.reset();
  timing.reset();
}

}  // namespace ov_osc::trigger
