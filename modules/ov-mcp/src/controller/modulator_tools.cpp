// The modulator tools: patch or change one modulator of the look, or remove
// one.
#include <algorithm>

#include "ov_mcp/controller/readers.h"
#include "ov_mcp/controller/reports.h"
#include "ov_mcp/midi.h"
#include "ov_model/model/model.h"
#include "tools.h"

namespace ov_mcp::controller::tools {

using ov_canonical_json::Object;
namespace general = ov_model::intent::general;

namespace {

// Ties an argument name, as the caller writes it, to the ending of a setting key. The full key
// puts "mod" and the slot counted from 1 in front: the first slot's gain is "mod1Gain".
struct Field {
  const char* argument;
  const char* suffix;
};

// In the order they are written.
constexpr Field kChoiceFields[] = {{"wave", "Shape"},      {"listen", "Audio"},      {"response", "AudioMode"},
                                   {"channel", "Channel"}, {"clock", "TempoSource"}, {"division", "Division"}};
// Table order matters where two arguments share a setting. span_seconds and rate_hz both write
// Rate, so with both given the later rate_hz is the one that stays.
constexpr Field kNumberFields[] = {{"gain_db", "Gain"},
                                   {"attack_seconds", "Attack"},
                                   {"hold_seconds", "Hold"},
                                   {"release_seconds", "Release"},
                                   {"bandwidth_octaves", "Bandwidth"},
                                   {"sensitivity", "Sensitivity"},
                                   {"bpm", "BPM"},
                                   {"phase_beats", "Phase"},
                                   {"freq_hz", "Freq"},
                                   {"smooth", "Smooth"},
                                   {"gate", "Gate"},
                                   {"span_seconds", "Rate"},
                                   {"rate_hz", "Rate"},
                                   {"depth", "Depth"},
                                   {"scroll", "Scroll"}};
constexpr Field kFlagFields[] = {{"auto_sensitivity", "Auto"}, {"per_line", "Line"}};

// Written when a call sets a target without a depth and the stored depth is 0.
constexpr double kGentleDepth = 0.25;
// The AudioMode value given to a slot that wasn't in use, unless the call names a response itself.
constexpr double kLiveResponse = 1;

// The writes of one set_modulator call, after the scope was switched to the
// look's modulators; a failure text ends them.
std::optional<std::string> write_fields(Executor& executor, const Json& arguments, std::uint32_t slot) {
  const auto& model = executor.model();
  // The key counts slots from 1 while the intent takes the index from 0: index 2 reads "mod3Depth"
  // but is sent as 2 with the bare ending.
  const std::string prefix = "mod" + std::to_string(slot + 1);
  auto write = [&](const char* suffix, double value) {
    return executor.dispatch(ov_model::intent::General{general::SetModulator{suffix, slot, value}});
  };

  // Has to run before the other writes, since they may change whether the slot counts as in use.
  if (!model.modulator_visible(slot, false) && !arguments.contains("response"))
    if (auto refusal = write("AudioMode", kLiveResponse)) return refusal;

  if (const auto target = string(arguments, "target")) {
    const auto& destinations = model.core->schema().modulation_destination_keys;
    const auto id = resolve(*model.core, *target);
    // A name that resolves to nothing ends up at end(), like a setting that can't be modulated.
    // The first entry is refused as well, so the position written as Target is at least 1.
    const auto at = id ? std::find(destinations.begin(), destinations.end(), id->key()) : destinations.end();
    if (at == destinations.end() || at == destinations.begin())
      return *target + " can't be modulated (only number settings can).";
    // A target is stored as its position in the destination list: the key at position 12 is
    // written as 12. The modulators report turns the number back into the key through the same
    // list.
    if (auto refusal = write("Target", static_cast<double>(at - destinations.begin()))) return refusal;
    if (!arguments.contains("depth") && model.value(prefix + "Depth", false) == 0)
      if (auto refusal = write("Depth", kGentleDepth)) return refusal;
  }
  for (const Field& field : kChoiceFields) {
    const auto member = arguments.find(field.argument);
    if (member == arguments.end()) continue;
    const auto id = ParamId::from_key(prefix + field.suffix);
    if (!id) continue;
    // Option names that match nothing leave the field as it is.
    if (const auto value = parse(model.core->descriptor(*id), *member))
      if (auto refusal = write(field.suffix, *value)) return refusal;
  }
  // An argument that is missing writes nothing, which is what makes the call a patch. Each value
  // goes out as its own intent, so when one is refused the fields before it stay written.
  for (const Field& field : kNumberFields)
    if (const auto value = number(arguments, field.argument))
      if (auto refusal = write(field.suffix, *value)) return refusal;
  for (const Field& field : kFlagFields)
    if (const auto on = flag(arguments, field.argument))
      if (auto refusal = write(field.suffix, *on ? 1 : 0)) return refusal;

  if (const auto source = string(arguments, "midi_clock_source")) {
    // The service may not exist yet. It is only asked for when a clock source is named, so the
    // other fields don't depend on it. They have been written by now and remain so if this step
    // fails.
    midi::Control* control = executor.midi();
    if (control == nullptr) return std::string("Orvelune's MIDI service isn't ready yet.");
    std::optional<std::int32_t> chosen;
    if (equal_ignoring_ascii_case(*source, "Automatic")) {
      // Id 0 stands for automatic choice, which no name in the list has to match.
      chosen = 0;
    } else {
      // The first source with the name wins when two share it. The comparison ignores ASCII case
      // but needs the whole name.
      for (const auto& candidate : control->snapshot().sources)
        if (equal_ignoring_ascii_case(candidate.name, *source)) {
          chosen = candidate.id;
          break;
        }
    }
    if (!chosen) return "MIDI clock source unavailable: " + *source;
    if (auto refused = control->select_source(*chosen)) return refused;
    // A clock that follows another source starts from stopped.
    if (auto refusal =
            executor.dispatch(ov_model::intent::Services{ov_model::intent::services::MidiClock{0, 0, false}}))
      return refusal;
  }
  return std::nullopt;
}

}  // namespace

// Works in five steps: pick the slot, switch the modulation scope to the look, write the fields,
// put the scope back, and read the modulator again for the answer. An invalid slot, or none free,
// is refused before anything is changed.
Answer set_modulator(Executor& executor, const Json& arguments) {
  const auto& model = executor.model();
  const auto count = static_cast<std::uint32_t>(model.core->schema().modulator_count);
  std::uint32_t slot = 0;  // 0-based from here on
  if (const auto given = number(arguments, "slot")) {
    // Saturating first means an enormous number becomes the largest integer and fails the range
    // check instead of overflowing. A valid slot 3 becomes index 2.
    const std::int64_t s = saturating_int64(*given);
    if (s < 1 || s > static_cast<std::int64_t>(count))
      return ov_core::err("Slots are 1 to " + std::to_string(count) + ".");
    slot = static_cast<std::uint32_t>(s - 1);
  } else {
    // Without a slot, a modulator that already drives the target is patched rather than joined by
    // a second one. Failing that, the lowest slot not in use is taken.
    std::optional<std::uint32_t> chosen;
    if (const auto target = string(arguments, "target"))
      if (const auto id = resolve(*model.core, *target))
        if (const auto driving = model.modulators_for(id->key()); !driving.empty()) chosen = driving.front();
    for (std::uint32_t s = 0; !chosen && s < count; ++s)
      if (!model.modulator_visible(s, false)) chosen = s;
    if (!chosen)
      return ov_core::err("All " + std::to_string(count) +
                          " modulators are in use. Pass a slot to reuse one, or remove one.");
    slot = *chosen;
  }

  // Copied, not referenced, because the next dispatch overwrites the field and the old value is
  // needed to restore it. Between here and that restore nothing may return early except when the
  // switch itself is refused; that is why the outcome of write_fields is stored first and reported
  // later.
  const bool scope = model.state.global_scope;
  if (auto refusal = executor.dispatch(ov_model::intent::General{general::SetModulationScope{false}}))
    return ov_core::err(*refusal);
  const std::optional<std::string> failure = write_fields(executor, arguments, slot);
  // The scope goes back as it was, after a failure too.
  if (auto refusal = executor.dispatch(ov_model::intent::General{general::SetModulationScope{scope}}))
    return ov_core::err(*refusal);
  if (failure) return ov_core::err(*failure);

  auto listing = modulators(executor.model());
  if (!listing) return ov_core::err(listing.error());
  // Stands as the answer if the listing has no entry for the slot, which happens when the
  // modulator still doesn't count as in use after the writes.
  Value entry = Object{{"slot", static_cast<std::uint64_t>(slot) + 1}};
  for (const Value& candidate : listing->as_array()) {
    const auto& object = candidate.as_object();
    // The kind is tested before as_unsigned reads the number. Entries are found by their slot and
    // not by position, since the listing leaves out unused modulators.
    if (const auto found = object.find("slot"); found != object.end() &&
                                                found->second.kind() == Value::Kind::unsigned_integer &&
                                                found->second.as_unsigned() == slot + 1) {
      entry = candidate;
      break;
    }
  }
  return Outcome::json(Object{{"modulator", std::move(entry)}});
}

Answer remove_modulator(Executor& executor, const Json& arguments) {
  const auto count = executor.model().core->schema().modulator_count;
  const auto given = number(arguments, "slot");
  // A missing slot becomes 0 and fails the same range check as one that is too high. After the
  // check s - 1 can't wrap below zero: slot 1 removes index 0.
  const std::uint64_t s = given ? saturating_uint64(*given) : 0;
  if (s < 1 || s > count) return ov_core::err("Pass the slot (1 to " + std::to_string(count) + ").");
  if (auto refusal = executor.dispatch(
          ov_model::intent::General{general::RemoveModulator{static_cast<std::uint32_t>(s - 1), false}}))
    return ov_core::err(*refusal);
  return Outcome::text("Removed M" + std::to_string(s) + ".");
}

}  // namespace ov_mcp::controller::tools
