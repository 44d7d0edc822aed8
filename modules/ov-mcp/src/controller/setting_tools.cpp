// The setting, macro and trigger tools.
#include <algorithm>
#include <cmath>
#include <map>

#include "ov_mcp/catalogue.h"
#include "ov_mcp/controller/readers.h"
#include "ov_mcp/controller/reports.h"
#include "ov_mcp/controller/setting_names.h"
#include "ov_model/model/model.h"
#include "tools.h"

namespace ov_mcp::controller::tools {

using ov_canonical_json::Array;
using ov_canonical_json::Object;
using ov_host::core::ParamKind;

namespace {

// "0.000001 or more", where the reports of changes from a look say "more".
bool differs_from_neutral(double value, double neutral) {
  const double difference = std::abs(value - neutral);
  return !(difference < kChangedThreshold);  // a difference that is not a number counts
}

// A number or a boolean given as a member's value; none for anything else.
std::optional<double> amount(const Json& value) {
  // true becomes 1 and false 0, so a macro can be switched fully on or off with a boolean.
  if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
  if (!value.is_number()) return std::nullopt;
  const double x = value.get<double>();
  if (!std::isfinite(x)) return std::nullopt;
  return x;
}

// Unknown names a set_settings answer spells out with their suggestions;
// the rest are counted.
constexpr std::size_t kUnknownNamed = 5;

struct Trigger {
  const char* name;
  ParamId param;
};
// Names are in lower case because fire_trigger lowers the caller's text before comparing.
const Trigger kTriggers[] = {
    {"degauss", ParamId::degaussAt}, {"sync_kick", ParamId::syncKickAt}, {"power_off", ParamId::powerOffAt}};

}  // namespace

// Gives two kinds of answer: with a group or a query, the full description of each matching
// setting; with neither, the stages with their keys only.
Answer list_settings(Executor& executor, const Json& arguments) {
  const auto& model = executor.model();
  const auto& core = *model.core;
  const std::optional<std::string> group = string(arguments, "group");
  // Trimmed before the test below, so a query of blanks counts as no query.
  const std::string query = lower(trim(string(arguments, "query").value_or("")));

  if (group || !query.empty()) {
    Array settings;
    for (ParamId id : ParamId::all()) {
      const ParamDesc& desc = core.descriptor(id);
      // A setting has to pass both filters. The group must match in full, apart from ASCII case,
      // while the query may be any part of the key, label, hint or group.
      if (group && !equal_ignoring_ascii_case(desc.group, *group)) continue;
      if (!query.empty() && lower(desc.key).find(query) == std::string::npos &&
          lower(desc.label).find(query) == std::string::npos && lower(desc.hint).find(query) == std::string::npos &&
          lower(desc.group).find(query) == std::string::npos)
        continue;
      settings.push_back(describe(model, id));
    }
    if (settings.empty())
      return ov_core::err(std::string("No settings match. Call list_settings with no arguments to see the stages."));
    return Outcome::json(Object{{"settings", std::move(settings)}});
  }

  // The stages: groups in the order of their first setting, then sorted by
  // the schema's signal order; stages the schema does not list come last.
  std::vector<std::pair<std::string, std::vector<ParamId>>> groups;
  for (ParamId id : ParamId::all()) {
    const std::string& name = core.descriptor(id).group;
    auto found = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == name; });
    if (found == groups.end()) {
      groups.push_back({name, {}});
      // push_back may move the vector's storage and invalidate the old iterator, so it is taken
      // afresh from the end.
      found = groups.end() - 1;
    }
    found->second.push_back(id);
  }
  std::vector<std::string> order;
  for (const auto& family : core.schema().families)
    order.insert(order.end(), family.stages.begin(), family.stages.end());
  // A stage missing from the schema gets order.size(), one past the last real position. With three
  // listed stages these have 0 to 2 and every unlisted one has 3.
  auto position = [&](const std::string& name) {
    return static_cast<std::size_t>(std::find(order.begin(), order.end(), name) - order.begin());
  };
  // The sort must be stable: unlisted stages all compare equal and keep the order of their first
  // setting only because of it.
  std::stable_sort(groups.begin(), groups.end(),
                   [&](const auto& a, const auto& b) { return position(a.first) < position(b.first); });

  Array stages;
  for (const auto& [name, ids] : groups) {
    Array keys;
    Array in_use;
    for (ParamId id : ids) {
      keys.emplace_back(id.key());
      const std::size_t i = ov_model::index(id);
      // Compared with the neutral values, not with the current look. Triggers are not left out
      // here, though get_settings does leave them out.
      if (differs_from_neutral(model.values[i], model.neutral_values[i])) in_use.emplace_back(id.key());
    }
    stages.push_back(Object{
        {"name", name}, {"about", stage_note(name)}, {"settings", std::move(keys)}, {"in_use", std::move(in_use)}});
  }
  return Outcome::json(
      Object{{"stages", std::move(stages)},
             {"note",
              "Stages are in signal order (source to screen). Call list_settings with a group or query for what "
              "each control does."}});
}

// With keys, each named setting is described whatever its value. Without keys, only those away
// from neutral are listed, as bare key and value.
Answer get_settings(Executor& executor, const Json& arguments) {
  const auto& model = executor.model();
  const std::vector<std::string> keys = strings(arguments, "keys");
  if (!keys.empty()) {
    const auto names = setting_names(*model.core);
    Array settings;
    Array unknown;
    for (const std::string& text : keys) {
      if (const auto id = names->resolve(text)) {
        settings.push_back(describe(model, *id));
      } else {
        // A name that does not resolve does not fail the call: its message goes under "unknown",
        // and the other names are still answered in the order given.
        unknown.emplace_back(names->suggest(text));
      }
    }
    Object answer{{"settings", std::move(settings)}};
    if (!unknown.empty()) answer.emplace("unknown", std::move(unknown));
    return Outcome::json(answer);
  }
  Array settings;
  for (ParamId id : ParamId::all()) {
    const ParamDesc& desc = model.core->descriptor(id);
    const std::size_t i = ov_model::index(id);
    // A trigger is skipped even when its value differs from neutral; it can still be asked for by
    // key.
    if (desc.kind == ParamKind::TriggerTime || !differs_from_neutral(model.values[i], model.neutral_values[i]))
      continue;
    settings.push_back(Object{{"key", desc.key}, {"value", value_json(desc, model.values[i])}});
  }
  return Outcome::json(Object{{"settings", std::move(settings)}});
}

// Members are handled one by one: resolve, parse, clamp, dispatch. A bad name or value becomes a
// line in "problems" and the rest go on, whereas a refusal from the executor ends the call.
// Changes dispatched before a refusal are not rolled back here.
Answer set_settings(Executor& executor, const Json& arguments) {
  const auto member = arguments.find("settings");
  if (member == arguments.end() || !member->is_object() || member->empty())
    return ov_core::err(
        std::string(R"(Pass settings as an object, e.g. {"settings": {"bloom": 1.5, "maskType": "Slot Mask"}}.)"));
  // More members than settings cannot all be settings: refused before any
  // name is looked up or any value changed.
  if (member->size() > ParamId::all().size())
    return ov_core::err("Too many settings: " + std::to_string(member->size()) + " given, and there are only " +
                        std::to_string(ParamId::all().size()) + ".");
  // Byte order, whatever order they came in; each value is kept with its
  // name, as looking a name up again searches every member.
  std::vector<std::pair<std::string_view, const Json*>> given;
  // The views and pointers refer into arguments, so they hold only as long as that object is alive
  // and unchanged.
  given.reserve(member->size());
  for (const auto& [name, value] : member->items()) given.emplace_back(name, &value);
  std::sort(given.begin(), given.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  const auto& core = *executor.model().core;
  const auto names = setting_names(core);
  // Keeps the id beside the answer's entry, since the inactive note can be added only once all
  // members have been dispatched.
  struct Applied {
    ParamId id;
    Object entry;
  };
  std::vector<Applied> applied;
  Array problems;
  std::size_t unknown = 0;
  for (const auto& [name, given_value] : given) {
    const Json& value = *given_value;
    const auto id = names->resolve(name);
    if (!id) {
      // Counts every unknown name but spells out the first five. Seven unknown names give five
      // messages and, after the loop, "and 2 more unknown settings"; six give "and 1 more unknown
      // setting".
      if (unknown++ < kUnknownNamed) problems.emplace_back(names->suggest(name));
      continue;
    }
    const ParamDesc& desc = core.descriptor(*id);
    if (desc.kind == ParamKind::TriggerTime) {
      problems.emplace_back(desc.key + " is a trigger: use fire_trigger.");
      continue;
    }
    const auto parsed = parse(desc, value);
    if (!parsed) {
      std::string options;
      // Only a choice has a fixed list of options to offer; for other kinds the message ends after
      // the unreadable value.
      if (desc.kind == ParamKind::Choice) {
        options = " (options: ";
        for (std::size_t i = 0; i < desc.options.size(); ++i) options += (i ? ", " : "") + desc.options[i];
        options += ")";
      }
      problems.emplace_back(desc.key + ": couldn't read " + shown(raw_text(value)) + options);
      continue;
    }
    // A number out of range is moved to the nearest limit, not refused. With a range of 0 to 2, a
    // given 3 is dispatched as 2, and the entry carries clamped_to_range with 0 and 2.
    const double clamped = std::min(std::max(*parsed, desc.minimum), desc.maximum);
    if (auto refusal = executor.dispatch(ov_model::intent::EditParameter{clamped, *id})) return ov_core::err(*refusal);
    // The value is read back from the model after the dispatch, so the answer shows what the model
    // now holds rather than what was asked for.
    Object entry{{"key", desc.key}, {"value", value_json(desc, executor.model().values[ov_model::index(*id)])}};
    // The small tolerance keeps a mere rounding difference from being reported as clamping.
    if (std::abs(clamped - *parsed) > 0.000000001)
      entry.emplace("clamped_to_range", Array{tidy(desc.minimum), tidy(desc.maximum)});
    applied.push_back({*id, std::move(entry)});
  }

  if (unknown > kUnknownNamed) {
    const std::size_t more = unknown - kUnknownNamed;
    problems.emplace_back("and " + std::to_string(more) + " more unknown setting" + (more == 1 ? "" : "s"));
  }

  // Read after every change: a setting another member made effective has no note.
  Array entries;
  for (auto& [id, entry] : applied) {
    if (executor.model().inactive[ov_model::index(id)] != 0)
      entry.emplace("inactive", "No effect yet: " + core.descriptor(id).activation_hint + ".");
    entries.emplace_back(std::move(entry));
  }
  // Has to be taken before entries is moved into the answer on the next line.
  const bool nothing_applied = entries.empty();
  Object answer{{"applied", std::move(entries)}};
  if (!problems.empty()) answer.emplace("problems", std::move(problems));
  Outcome outcome = Outcome::json(answer);
  // Marked as an error only when no member took effect. A partial success is an ordinary answer
  // whose "problems" tell what was left out.
  outcome.is_error = nothing_applied;
  return outcome;
}

// An empty list is refused rather than read as "everything". Unknown names are collected and
// skipped, but a refusal ends the call at once, leaving earlier resets in place.
Answer reset_settings(Executor& executor, const Json& arguments) {
  const std::vector<std::string> keys = strings(arguments, "keys");
  if (keys.empty())
    return ov_core::err(std::string("List the keys to reset (apply_look \"Clean Slate\" resets everything)."));
  const auto names = setting_names(*executor.model().core);
  Array reset;
  Array unknown;
  for (const std::string& text : keys) {
    const auto id = names->resolve(text);
    if (!id) {
      unknown.emplace_back(names->suggest(text));
      continue;
    }
    if (auto refusal = executor.dispatch(ov_model::intent::ResetParameter{*id})) return ov_core::err(*refusal);
    reset.emplace_back(id->key());
  }
  Object answer{{"reset_to_neutral", std::move(reset)}};
  if (!unknown.empty()) answer.emplace("unknown", std::move(unknown));
  return Outcome::json(answer);
}

// Like set_settings, but macros are matched by key alone, without labels or suggestions, and the
// amount is dispatched as given, with no clamping here.
Answer set_macros(Executor& executor, const Json& arguments) {
  const auto member = arguments.find("amounts");
  if (member == arguments.end() || !member->is_object() || member->empty())
    return ov_core::err(std::string(R"(Pass amounts, e.g. {"amounts": {"glitch": 0.5}}. Keys are in get_status.)"));
  const auto shape = executor.model().core->schema().shape_macros();
  Object applied;
  Array unknown;
  for (const auto& [name, value] : member->items()) {
    const auto macro =
        std::find_if(shape.begin(), shape.end(), [&](const auto& m) { return equal_ignoring_ascii_case(m.key, name); });
    const auto given = amount(value);
    // A known macro with an unreadable amount is listed in the same way as an unknown name:
    // {"glitch": "high"} puts "glitch" under "unknown", because a string is neither a number nor a
    // boolean.
    if (macro == shape.end() || !given) {
      unknown.emplace_back(name);
      continue;
    }
    const auto index = static_cast<std::uint32_t>(macro->index);
    if (auto refusal = executor.dispatch(ov_model::intent::SetMacro{index, *given, std::nullopt}))
      return ov_core::err(*refusal);
    // Reads the amount back after the dispatch. Two members that differ only in case, such as
    // "glitch" and "Glitch", reach the same macro, so the later one replaces the entry instead of
    // adding a second.
    applied.insert_or_assign(macro->key, tidy(executor.model().macros.at(index)));
  }
  Object answer{{"applied", std::move(applied)}};
  if (!unknown.empty()) {
    std::string keys;
    for (const auto& macro : shape) keys += (keys.empty() ? "" : ", ") + macro.key;
    // The last element of "unknown" is not a name but the list of valid keys, so the caller can
    // correct the call without another request.
    unknown.emplace_back("(macros: " + keys + ")");
    answer.emplace("unknown", std::move(unknown));
  }
  return Outcome::json(answer);
}

Answer fire_trigger(Executor& executor, const Json& arguments) {
  // A missing name becomes an empty string, which matches no trigger and so ends at the error
  // listing the valid ones.
  const std::string name = string(arguments, "name").value_or("");
  const std::string lowered = lower(name);
  for (const Trigger& trigger : kTriggers) {
    if (lowered != trigger.name) continue;
    if (auto refusal = executor.dispatch(ov_model::intent::General{ov_model::intent::general::Fire{trigger.param}}))
      return ov_core::err(*refusal);
    return Outcome::text("Fired " + name + ".");
  }
  return ov_core::err(std::string("Triggers: degauss, sync_kick, power_off."));
}

}  // namespace ov_mcp::controller::tools
