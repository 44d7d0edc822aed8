/*
 * Decides what received OSC messages do. receive takes a whole batch: it tracks the clients, notes
 * the last message for display and feeds trigger learning. command then handles one message, where
 * a look's trigger goes before the ordinary routes. Learning, clients and feedback are shared
 * state, and a change of the model's session generation cancels learning on the next batch.
 */
#include "ov_osc/controller.h"

#include <algorithm>
#include <charconv>

#include "ov_model/model/model.h"
#include "route_intents.h"

namespace ov_osc::controller {
namespace {

using ov_model::session::Cue;
using ov_model::session::Timing;
namespace pc = ov_model::perform_controller;

// The shortest decimal that reads back as the same double, never with an
// exponent.
std::string number_text(double value) {
  // Without an exponent the largest doubles need over 300 characters, and the smallest need as
  // many zeros after the point; 512 holds them all.
  char buffer[512];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

// Text that parses as a number is written like a number. Kinds not listed here, such as nil and
// blobs, give nothing.
std::optional<std::string> argument_text(const Argument& argument) {
  if (const auto* v = std::get_if<std::int32_t>(&argument)) return number_text(*v);
  if (const auto* v = std::get_if<std::int64_t>(&argument)) return number_text(static_cast<double>(*v));
  // The float is widened first, so 0.1f shows as 0.10000000149011612.
  if (const auto* v = std::get_if<float>(&argument)) return number_text(*v);
  if (const auto* v = std::get_if<double>(&argument)) return number_text(*v);
  if (const auto* v = std::get_if<bool>(&argument)) return std::string(*v ? "1" : "0");
  if (const auto* v = std::get_if<std::string>(&argument)) {
    if (const auto number = routes::decimal_number(*v)) return number_text(*number);
    return *v;
  }
  return std::nullopt;
}

const std::vector<Cue>& session_looks(const Model& model) {
  // Static because a reference to it is returned; a local vector would be gone by then.
  static const std::vector<Cue> none;
  return model.state.session.cues ? *model.state.session.cues : none;
}

std::string_view timing_words(Timing timing) {
  switch (timing) {
    case Timing::beat:
      return "Next Beat";
    case Timing::bar:
      return "Next Bar";
    default:
      return "Immediately";
  }
}

}  // namespace

// Arguments without a text form are left out: "/a" with 1, nil and true becomes "/a 1 1".
std::string describe(const Message& message) {
  std::string text = message.address;
  for (const Argument& argument : message.arguments)
    if (auto piece = argument_text(argument)) text += " " + *piece;
  return text;
}

// Returns true only when enabled and not learning. A batch that arrives during learning gives
// false, even if that batch is what cancels the learning.
bool Controller::receive(const std::vector<Message>& messages, const IpAddress& from, const Model& model,
                         double now) {
  if (!enabled) return false;
  if (session && *session != model.session_generation) learning.cancel();
  session = model.session_generation;

  // Clients are kept with the latest sender first. The usual case, the same sender again, changes
  // nothing.
  if (clients.empty() || clients.front() != from) {
    const auto known = std::find(clients.begin(), clients.end(), from);
    // Settled before the list changes, because erase and insert invalidate the iterator.
    const bool is_new = known == clients.end();
    if (!is_new) clients.erase(known);
    clients.insert(clients.begin(), from);
    if (clients.size() > kMaxClients) clients.pop_back();
    // A newcomer gets every value again.
    if (is_new) feedback.forget_client(from);
  }

  if (!messages.empty()) {
    // Only the last message of the batch is noted.
    pending_message = describe(messages.back());
    refresh_last_message(now);
  }

  if (!learning.active) return true;
  if (!model.can_edit_perform() || !model.find_cue(learning.look)) {
    learning.cancel();
    return false;
  }
  // The first candidate stays until learning starts again or is cancelled; later messages do not
  // replace it.
  if (learning.candidate) return false;
  const std::string host = from.text();
  for (const Message& message : messages)
    if (auto found = trigger::candidate(message, host)) {
      learning.candidate = std::move(found);
      break;
    }
  return false;
}

// Uses the same test as command but fires nothing and records nothing.
bool Controller::is_trigger(const Message& message, const IpAddress& from, const Model& model) const {
  const std::string host = from.text();
  for (const Cue& cue : session_looks(model))
    if (cue.osc_triggers)
      for (const OscLookTrigger& trigger : *cue.osc_triggers)
        if (trigger::matches(trigger, message, host)) return true;
  return false;
}

// The first matching trigger, in the order of the looks, decides the result. If test_trigger
// refuses it, the message is still not passed to the routes.
std::optional<routes::Command> Controller::command(const Message& message, const IpAddress& from,
                                                   const Model& model, double now) {
  if (!enabled) return std::nullopt;
  const std::string host = from.text();
  for (const Cue& cue : session_looks(model))
    if (cue.osc_triggers)
      for (const OscLookTrigger& trigger : *cue.osc_triggers)
        if (trigger::matches(trigger, message, host)) return test_trigger(trigger, cue.id, model, now);
  // Lets feedback hold back this address for a while, so a sender is not at once answered with the
  // value it is still changing.
  feedback.received(message.address, now);
  return routes::route(message, model);
}

std::optional<routes::Command> Controller::test_trigger(const OscLookTrigger& trigger, const Id& look,
                                                        const Model& model, double now) {
  // Nothing fires while a take is recorded, an export runs or a pad is edited.
  if (model.perform.recording || model.services.export_running || model.perform.pad_edit) return std::nullopt;
  // The trigger must still be stored with the look exactly as given, so one that was changed or
  // removed since does not fire.
  const Cue* cue = model.find_cue(look);
  if (!cue || !cue->osc_triggers ||
      std::find(cue->osc_triggers->begin(), cue->osc_triggers->end(), trigger) == cue->osc_triggers->end())
    return std::nullopt;
  last_fired.emplace(look, now);
  ov_model::Intent intent = trigger.timing == Timing::now
                                ? perform(pc::intent::FirePad{look})
                                : perform(pc::intent::TriggerPad{false, static_cast<std::uint8_t>(trigger.timing), look});
  return routes::command::DispatchWithNotice{
      std::move(intent), "External trigger: " + cue->name + " \u00b7 " + std::string(timing_words(trigger.timing))};
}

// Replacing a trigger is allowed at the limit, as the count does not grow.
bool Controller::can_begin_learning(const Id& look, const std::optional<Id>& replacing, const Model& model) const {
  if (!model.can_edit_perform()) return false;
  const Cue* cue = model.find_cue(look);
  if (!cue) return false;
  if (replacing) return true;
  return !cue->osc_triggers || cue->osc_triggers->size() < kMaxTriggersPerLook;
}

bool Controller::begin_learning(const Id& look, const std::optional<Id>& replacing, const Model& model) {
  if (!can_begin_learning(look, replacing, model)) return false;
  learning.active = true;
  learning.look = look;
  learning.replacing = replacing;
  learning.candidate.reset();
  // Immediate timing is the default; a replaced trigger passes its own timing on.
  learning.timing = Timing::now;
  const Cue* cue = model.find_cue(look);
  if (replacing && cue->osc_triggers)
    for (const OscLookTrigger& trigger : *cue->osc_triggers)
      if (trigger.id == *replacing) learning.timing = trigger.timing;
  // Without this, a generation left from an earlier batch would make receive cancel the new
  // learning at once.
  session = model.session_generation;
  // receive ignores everything while disabled, so learning could never find a candidate.
  enabled = true;
  return true;
}

// Compares host and address alone, so two looks that differ only in other trigger details still
// count as a conflict. The look being learned is skipped, since its own triggers are no conflict.
std::optional<std::string> Controller::conflicting_look_name(const Model& model) const {
  if (!learning.candidate) return std::nullopt;
  for (const Cue& cue : session_looks(model)) {
    if (learning.active && cue.id == learning.look) continue;
    if (!cue.osc_triggers) continue;
    for (const OscLookTrigger& trigger : *cue.osc_triggers)
      if (trigger.host == learning.candidate->host && trigger.address == learning.candidate->address)
        return cue.name;
  }
  return std::nullopt;
}

// Limits how often the shown message changes. A message that comes too early stays pending, or is
// overwritten by a newer one, until a call after the interval shows it.
void Controller::refresh_last_message(double now) {
  if (!pending_message || (last_message_at && now - *last_message_at < kLastMessageSeconds)) return;
  last_message = std::move(*pending_message);
  // A moved-from optional still holds a value, so it has to be emptied or the next call would show
  // an empty text.
  pending_message.reset();
  last_message_at = now;
}

// Forgets the clients and what they were sent, so each counts as new when it returns. Whether the
// controller is enabled is not changed.
void Controller::reset() {
  learning.cancel();
  clients.clear();
  feedback.reset();
  state = server::state::Stopped{};
}

}  // namespace ov_osc::controller
