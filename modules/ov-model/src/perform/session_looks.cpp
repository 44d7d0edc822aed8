// Session looks (pads): the full state a pad shows, cues built from the
// current picture, and adding, renaming, duplicating and deleting them.
#include <algorithm>
#include <cmath>

#include "ov_model/model/model.h"
#include "document_uses.h"
#include "text_rules.h"

namespace ov_model::model {
namespace {

// add_cue and duplicate_cue check this themselves, and import_cue checks it for the other ways in.
// The message in add_cue repeats the number.
constexpr std::size_t kMaxSessionLooks = 64;
constexpr std::size_t kMaxNameCharacters = 64;
// Leaves room for the suffix of duplicate_cue: 57 characters plus the 7 of " · copy" make 64.
constexpr std::size_t kCopyPrefixCharacters = 57;
// The look that cue_state falls back to when a pad's look id is not in the library.
constexpr std::string_view kNeutralLook = "Clean Slate";

bool is_modulator_target(std::string_view key) {
  // "mod" and "Target" make 9 characters together, so the length test asks for at least one more
  // between them and keeps the two from overlapping.
  return key.size() > 9 && key.starts_with("mod") && key.ends_with("Target");
}

// Trimmed, 1 to 64 user-perceived characters.
std::optional<std::string> valid_name(std::string_view name) {
  const std::string_view trimmed = session::text::trim_white_space(name);
  const std::size_t length = session::text::grapheme_count(trimmed);
  if (length < 1 || length > kMaxNameCharacters) return std::nullopt;
  return std::string(trimmed);
}

// Turns positions into keys, so a stored pad does not depend on the order of the macros. cue_state
// does the reverse.
session::NumberMap keyed_macros(const Core& core, const MacroAmounts& amounts) {
  session::NumberMap out;
  for (const auto& macro : core.schema().macros)
    if (macro.index < kMacroCount) out[macro.key] = amounts[macro.index];
  return out;
}

// Trigger times are moments, not part of a look, so they are not stored.
session::NumberMap keyed_parameters(const Core& core, const Bank& values) {
  session::NumberMap out;
  for (ParamId id : ParamId::all())
    if (core.descriptor(id).kind != ParamKind::TriggerTime) out.emplace(id.key(), values[index(id)]);
  return out;
}

}  // namespace

// The pointer leads into the session's list and is good only until a look is added or removed.
// Callers that change the list first copy what they need.
const session::Cue* Model::find_cue(const session::Id& id) const {
  if (!state.session.cues) return nullptr;
  for (const session::Cue& cue : *state.session.cues)
    if (cue.id == id) return &cue;
  return nullptr;
}

// Works out the full picture of a pad from what it stores, which may be incomplete or refer to
// things the library and the schema no longer have. It changes nothing in the model.
perform_controller::PadState Model::cue_state(const session::Cue& cue) const {
  perform_controller::PadState pad;
  // Tried in order: the stored id, then the neutral look by name. When neither is found the index
  // keeps its initial value.
  if (auto found = looks::index_of_id(looks, cue.look_id)) {
    pad.look_index = *found;
  } else if (auto neutral = looks::index_named(looks, kNeutralLook)) {
    pad.look_index = *neutral;
  }
  // A look-only pad shows the library look as it is now; its own parameters, targets and macros
  // are not read.
  if (cue.look_only.value_or(false)) {
    pad.values = looks[pad.look_index].values;
    return pad;
  }
  const std::vector<std::string>& destinations = core->schema().modulation_destination_keys;
  // A parameter the pad does not store gets its neutral value, not the library look's.
  pad.values = neutral_values;
  for (ParamId id : ParamId::all()) {
    const ParamDesc& desc = core->descriptor(id);
    double& value = pad.values[index(id)];
    if (desc.kind == ParamKind::TriggerTime) {
      value = -1;  // a pad never fires a one-shot when shown
    } else if (const auto given = cue.parameters.find(std::string(id.key()));
        given != cue.parameters.end() && std::isfinite(given->second))
      value = std::clamp(given->second, desc.minimum, desc.maximum);
    // Targets are stored by name and turned into a position in the schema's present list, so they
    // survive a reordering. With destinations a, b and c, "c" gives 2. A missing or unknown name
    // gives 0, whatever number the parameters held.
    if (is_modulator_target(id.key())) {
      value = 0;
      if (const auto target = cue.modulation_targets.find(std::string(id.key()));
          target != cue.modulation_targets.end()) {
        const auto at = std::find(destinations.begin(), destinations.end(), target->second);
        if (at != destinations.end()) value = static_cast<double>(at - destinations.begin());
      }
    }
  }
  // Missing or non-finite amounts keep the pad's initial value; others are limited, so 1.5 becomes
  // 1.
  for (const auto& macro : core->schema().macros) {
    if (macro.index >= kMacroCount) continue;
    const auto given = cue.macros.find(macro.key);
    if (given != cue.macros.end() && std::isfinite(given->second))
      pad.macros[macro.index] = std::clamp(given->second, -1.0, 1.0);
  }
  return pad;
}

session::Cue Model::cue_snapshot(const std::string& name) const {
  // While a recorded pass runs, the look it started from is the one to keep.
  const Bank& bank = held_base_values ? *held_base_values : base_values;
  const MacroAmounts& amounts = held_macros ? *held_macros : macros;
  session::Cue cue;
  cue.id = session::Id::fresh();
  cue.name = name;
  cue.look_id = looks[look_index].id;
  cue.parameters = keyed_parameters(*core, bank);
  cue.macros = keyed_macros(*core, amounts);
  cue.modulation_targets = modulation_targets(bank);
  return cue;
}

// The picture as it is this moment, moves of a running pass included. It differs from cue_snapshot
// only while values are held for such a pass.
session::Cue Model::current_cue(const std::string& name) const {
  session::Cue cue = cue_snapshot(name);
  cue.parameters = keyed_parameters(*core, base_values);
  cue.macros = keyed_macros(*core, macros);
  cue.modulation_targets = modulation_targets(base_values);
  return cue;
}

// Writes out every value, so the result no longer depends on defaults being filled in later. The
// id and the name stay those of the source; callers that need a separate pad assign new ones.
session::Cue Model::frozen_cue(const session::Cue& cue) const {
  const perform_controller::PadState pad = cue_state(cue);
  session::Cue frozen = cue;
  frozen.look_id = looks[pad.look_index].id;
  frozen.parameters = keyed_parameters(*core, pad.values);
  frozen.macros = keyed_macros(*core, pad.macros);
  frozen.modulation_targets = modulation_targets(pad.values);
  // Must be cleared, or cue_state would ignore the values just written and read the library look
  // again.
  frozen.look_only.reset();
  frozen.cycles.reset();
  frozen.osc_triggers.reset();
  return frozen;
}

// Records no undo step, so the caller does that first. A full list returns empty and leaves the
// session as it was.
std::optional<session::Id> Model::import_cue(session::Cue cue) {
  auto& cues = state.session.cues;
  if (cues && cues->size() >= kMaxSessionLooks) return std::nullopt;
  session::Cue frozen = frozen_cue(cue);
  frozen.id = session::Id::fresh();
  frozen.name = unique_session_look_name(frozen.name);
  if (!cues) cues.emplace();
  cues->push_back(std::move(frozen));
  return cues->back().id;
}

// Names are compared in upper case, so "Fog" is taken when "FOG" exists. The first free number
// from 2 upward is added.
std::string Model::unique_session_look_name(std::string_view name) const {
  const std::string base(session::text::grapheme_prefix(name, kMaxNameCharacters));
  std::vector<std::string> taken;
  if (state.session.cues)
    for (const session::Cue& cue : *state.session.cues) taken.push_back(session::text::upper_case(cue.name));
  const auto free = [&](const std::string& candidate) {
    return std::find(taken.begin(), taken.end(), session::text::upper_case(candidate)) == taken.end();
  };
  if (free(base)) return base;
  // Ends because the taken names are finite and each number gives a different candidate.
  for (std::size_t n = 2;; ++n) {
    const std::string suffix = " " + std::to_string(n);
    // The name is cut to fit the suffix, which is plain ASCII, so its byte size equals its
    // characters. A taken 64-character name keeps 62 and gains " 2".
    std::string candidate(session::text::grapheme_prefix(base, kMaxNameCharacters - suffix.size()));
    candidate += suffix;
    if (free(candidate)) return candidate;
  }
}

void Model::add_cue(const std::string& name) {
  const auto trimmed = valid_name(name);
  const auto& cues = state.session.cues;
  // One check covers a bad name and a full list, which is why the message names both.
  if (!trimmed || (cues && cues->size() >= kMaxSessionLooks)) {
    status.status = "Use a look name of 1–64 characters. Session Looks holds up to 64 looks.";
    return;
  }
  // Uses cue_snapshot, so a pad added during a recorded pass keeps the look from before its moves.
  session::Cue cue = cue_snapshot(*trimmed);
  structural_undo("cue-add");
  // The id is read before the cue is moved into the list.
  state.session.selected_cue_id = cue.id;
  if (!state.session.cues) state.session.cues.emplace();
  state.session.cues->push_back(std::move(cue));
  schedule_session_autosave();
  status.status = "Added " + *trimmed + " to Session Looks";
  raise(changes::PERFORMANCE);
}

void Model::rename_cue(const session::Id& id, const std::string& name) {
  const auto trimmed = valid_name(name);
  if (!trimmed) {
    status.status = "Use a look name of 1–64 characters.";
    return;
  }
  if (!find_cue(id)) return;
  structural_undo("pad-rename");
  const std::string upper = session::text::upper_case(*trimmed);
  // A shared name is allowed and only reported.
  bool shared = false;
  for (session::Cue& cue : *state.session.cues) {
    if (cue.id == id) {
      cue.name = *trimmed;
    } else if (session::text::upper_case(cue.name) == upper) {
      shared = true;
    }
  }
  schedule_session_autosave();
  status.status = "Renamed to " + *trimmed;
  if (shared) *status.status += " · another session look has this name; OSC launches by name need a unique one";
  raise(changes::PERFORMANCE);
}

void Model::duplicate_cue(const session::Id& id) {
  const session::Cue* source = find_cue(id);
  if (!can_edit_perform() || !source || state.session.cues->size() >= kMaxSessionLooks) return;
  // The copy and its name are made before the list grows, since growing may move the looks and
  // leave source pointing at nothing.
  session::Cue copy = frozen_cue(*source);
  copy.name = unique_session_look_name(std::string(session::text::grapheme_prefix(source->name, kCopyPrefixCharacters)) +
                                       " · copy");
  // frozen_cue keeps the source's id, and two pads with one id could not be told apart.
  copy.id = session::Id::fresh();
  structural_undo("pad-duplicate");
  const session::Id copy_id = copy.id;
  state.session.cues->push_back(std::move(copy));
  perform.select_cue(copy_id);
  schedule_session_autosave();
  raise(changes::PERFORMANCE);
}

void Model::delete_cue(const session::Id& id) {
  const session::Cue* found = find_cue(id);
  if (!found) return;
  // Copied because found points into the list that is about to shrink, and the status message
  // needs the name afterwards.
  const std::string name = found->name;
  structural_undo("pad-delete");
  // A launch still waiting for this pad would otherwise come due with no pad to show.
  if (perform.pending_launch && perform.pending_launch->cue == id) perform.pending_launch.reset();
  const bool selected = state.session.selected_cue_id == id;
  if (selected) {
    // The picture stays on screen after its pad is gone. This runs while the pad is still
    // selected, because during a take hold_program may record the held picture under the selected
    // id.
    hold_program();
    perform.current_step.reset();
  }
  std::size_t uses = 0;
  // Steps and events that name the pad go with it, so none is left pointing at a missing look. The
  // count goes into the message, as in "and 1 use" or "and 3 uses".
  if (auto& document = state.session.perform_document)
    uses = drop_uses(*document, [&](const session::Id& cue) { return cue == id; });
  std::erase_if(*state.session.cues, [&](const session::Cue& cue) { return cue.id == id; });
  if (selected) state.session.selected_cue_id.reset();
  schedule_session_autosave();
  std::string text = "Deleted " + name;
  if (uses > 0) text += " and " + std::to_string(uses) + " use" + (uses == 1 ? "" : "s");
  status.status = text + " · Undo restores";
  raise(changes::PERFORMANCE);
}

}  // namespace ov_model::model
