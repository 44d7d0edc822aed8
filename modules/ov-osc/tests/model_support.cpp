/*
 * Turns intents into short fixed texts, so that tests compare lists of strings instead of nested
 * variants. A message goes through the routes, the resulting command is taken apart into intents,
 * and describe finds the kind of each one, looking into the general, services and perform groups.
 * Tests spell these texts out word for word, so a change of wording here changes what they must
 * expect. Triggers for the pads of those tests are built here as well.
 */
#include "model_support.h"

#include <charconv>

#include "ov_model/model/model.h"

namespace ov_osc::testing {
namespace {

namespace general = ov_model::intent::general;
namespace services = ov_model::intent::services;
namespace pi = ov_model::perform_controller::intent;

// to_chars gives the shortest text that reads back as the same double, 4.0 as "4", whatever the
// locale. It writes no closing zero, so the string is cut at the returned end.
std::string number(double value) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

// Meant for enums, which print as their number. A double picks the overload above, but a float
// would pick this one and lose its fraction: 0.5f gives "0".
template <class E>
std::string number(E value) {
  return std::to_string(static_cast<int>(value));
}

}  // namespace

// The id is new on each call, so a test that needs it later has to keep the returned trigger.
// Copies share it.
OscLookTrigger trigger(const std::string& address, const std::string& host, ov_model::session::Signal signal,
                       ov_model::session::Timing timing) {
  OscLookTrigger t;
  t.id = Id::fresh();
  t.address = address;
  t.host = host;
  t.signal = signal;
  t.timing = timing;
  return t;
}

std::string OscModelTest::describe(const ov_model::Intent& intent) const {
  // A look the model does not hold is shown by the text of its id, so describe also works for an
  // intent whose look is gone.
  const auto pad_name = [&](const Id& id) {
    const auto* cue = model->find_cue(id);
    return "pad " + (cue ? cue->name : id.text());
  };
  const auto& v = intent.value;
  // The key is printed too, with a dash for none, so a test sees whether the intent carries one.
  if (const auto* i = std::get_if<ov_model::intent::SetBaseParameter>(&v))
    return "param " + std::string(i->param.key()) + " " + number(i->value) + " " + i->key.value_or("-");
  if (const auto* i = std::get_if<ov_model::intent::SetMacro>(&v))
    return "macro " + std::to_string(i->index) + " " + number(i->value) + " " + i->key.value_or("-");
  if (const auto* i = std::get_if<ov_model::intent::ChooseLook>(&v)) return "look " + i->name;
  if (std::holds_alternative<ov_model::intent::Undo>(v)) return "undo";
  if (std::holds_alternative<ov_model::intent::Redo>(v)) return "redo";
  // The groups do not return by themselves: an intent of the group that is not listed falls
  // through to "other intent" at the end.
  if (const auto* group = std::get_if<ov_model::intent::General>(&v)) {
    const auto& g = group->intent;
    if (const auto* i = std::get_if<general::StepLook>(&g)) return "step look " + std::to_string(i->step);
    if (const auto* i = std::get_if<general::Fire>(&g)) return "fire " + std::string(i->param.key());
    if (const auto* i = std::get_if<general::SetGlitchHold>(&g)) return std::string("glitch ") + (i->on ? "on" : "off");
  }
  if (const auto* group = std::get_if<ov_model::intent::Services>(&v)) {
    const auto& s = group->intent;
    if (const auto* i = std::get_if<services::ShowStatus>(&s)) return "status " + i->text;
    if (const auto* i = std::get_if<services::SetOutputEnabled>(&s))
      return "output " + number(i->kind) + (i->enabled ? " on" : " off");
    if (const auto* i = std::get_if<services::SetRecording>(&s)) return std::string("recording ") + (i->on ? "on" : "off");
  }
  if (const auto* group = std::get_if<ov_model::intent::Perform>(&v)) {
    const auto& p = group->intent.value;
    if (const auto* i = std::get_if<pi::SetLaunch>(&p)) return "launch " + number(i->launch);
    if (const auto* i = std::get_if<pi::SetTransition>(&p)) return "transition " + number(i->transition);
    if (const auto* i = std::get_if<pi::SetOscTempo>(&p)) return "osc tempo " + number(i->bpm);
    if (std::holds_alternative<pi::TapTempo>(p)) return "tap";
    if (const auto* i = std::get_if<pi::OscBeat>(&p)) return "osc beat " + (i->beat ? number(*i->beat) : "none");
    if (const auto* i = std::get_if<pi::SetClockSource>(&p)) return "clock source " + number(i->source);
    if (std::holds_alternative<pi::RestartBar>(p)) return "restart bar";
    // A launch carries its timing and may be forced; FirePad below has neither, and the two first
    // words keep them apart in the expectations.
    if (const auto* i = std::get_if<pi::TriggerPad>(&p))
      return "launch " + pad_name(i->cue) + " timing " + std::to_string(i->timing) + (i->force ? " forced" : "");
    if (const auto* i = std::get_if<pi::FirePad>(&p)) return "fire " + pad_name(i->cue);
    if (const auto* i = std::get_if<pi::SetHitGap>(&p)) return "hit gap " + number(i->seconds);
    if (const auto* i = std::get_if<pi::SetGlideBeats>(&p)) return "glide " + number(i->beats);
    if (const auto* i = std::get_if<pi::SetHitSensitivity>(&p)) return "sensitivity " + number(i->value);
    if (const auto* i = std::get_if<pi::SetDriver>(&p)) return "driver " + number(i->driver);
    if (const auto* i = std::get_if<pi::ActivateProgram>(&p)) return i->timeline ? "timeline program" : "live program";
    if (std::holds_alternative<pi::PlaySet>(p)) return "play set";
    if (const auto* i = std::get_if<pi::PerformAction>(&p)) return "action " + i->action;
    // Only address, host, look, timing and whether it replaces one are shown. Two triggers that
    // differ in id or signal read the same.
    if (const auto* i = std::get_if<pi::AddOscTrigger>(&p))
      return "add trigger " + i->trigger.address + " from " + i->trigger.host + " to " + pad_name(i->cue) +
             " timing " + number(i->trigger.timing) + (i->replaces ? " replacing" : "");
  }
  // All unlisted intents share this text, so an intent needs a line of its own above before a test
  // can tell it from others.
  return "other intent";
}

// Keeps the order of the intents, so a comparison of lists checks the order as well.
std::vector<std::string> OscModelTest::described(std::vector<ov_model::Intent> intents) const {
  std::vector<std::string> out;
  for (const auto& intent : intents) out.push_back(describe(intent));
  return out;
}

// Asks the routes directly, without a controller, so neither the sender nor the triggers of the
// pads are passed in. The command is moved from, because into_intents is called on it as a
// temporary.
std::vector<std::string> OscModelTest::routed(const Message& message) const {
  auto command = routes::route(message, *model);
  if (!command) return {"none"};
  return described(std::move(*command).into_intents(*model));
}

}  // namespace ov_osc::testing
