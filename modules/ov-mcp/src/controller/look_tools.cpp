// The look tools: browse the library, read a look, load it, save the current
// settings, surprise or mutate, undo and redo.
#include <cmath>

#include "ov_mcp/controller/readers.h"
#include "ov_mcp/controller/reports.h"
#include "ov_model/model/model.h"
#include "ov_model/session/id.h"
#include "tools.h"

namespace ov_mcp::controller::tools {

using ov_canonical_json::Array;
using ov_canonical_json::Object;

namespace {

// Goes from the selected position to the first look in the list with the same id, which is an
// earlier entry when an id occurs twice. The position must lie inside the list, as it is used
// unchecked. The result refers into model.looks, so it must not be kept across a dispatch that may
// change that list.
const ov_model::looks::Look& current_look(const ov_model::model::Model& model) {
  const auto& listed = model.looks[model.look_index];
  for (const auto& look : model.looks)
    if (look.id == listed.id) return look;
  return listed;
}

}  // namespace

// The three filters combine: a look is kept only if it passes each one given. The kind must be
// spelled exactly, while the category is compared without regard to ASCII case.
Answer list_looks(Executor& executor, const Json& arguments) {
  const auto& model = executor.model();
  const std::optional<std::string> kind = string(arguments, "kind");
  if (kind && *kind != "emulation" && *kind != "creative" && *kind != "saved")
    return ov_core::err(std::string("kind is emulation, creative or saved."));
  const std::string query = string(arguments, "query").value_or("");
  const std::optional<std::string> category = string(arguments, "category");

  // Gathered from the whole list before filtering, in order of first appearance, so the caller
  // learns which categories exist even when no look matches.
  Array categories;
  std::vector<std::string> seen;
  for (const auto& look : model.looks)
    if (std::find(seen.begin(), seen.end(), look.category) == seen.end()) {
      seen.push_back(look.category);
      categories.emplace_back(look.category);
    }
  Array kept;
  for (const auto& look : model.looks) {
    if (kind && look_kind(look) != *kind) continue;
    if (!look.matches(query)) continue;
    if (category && !equal_ignoring_ascii_case(*category, look.category)) continue;
    kept.push_back(look_summary(look));
  }
  // Taken while kept still holds the looks, as it is moved into the answer next.
  const auto count = static_cast<std::uint64_t>(kept.size());
  return Outcome::json(Object{{"count", count}, {"categories", std::move(categories)}, {"looks", std::move(kept)}});
}

// Lists only the settings in which the look departs from neutral, each with its neutral value
// beside it, so that a caller can copy single values.
Answer get_look(Executor& executor, const Json& arguments) {
  const auto& model = executor.model();
  const auto* look = find_look(model, string(arguments, "name").value_or(""));
  if (look == nullptr) return ov_core::err(unknown_look(model, arguments));
  Value summary = look_summary(*look);
  Array settings;
  for (ParamId id : ParamId::all()) {
    const ParamDesc& desc = model.core->descriptor(id);
    // Trigger times are left out whatever their value is.
    if (desc.kind == ov_host::core::ParamKind::TriggerTime) continue;
    const std::size_t i = ov_model::index(id);
    // The negated comparison skips a difference of exactly the threshold, and also one that is
    // NaN, since NaN is greater than nothing.
    if (!(std::abs(look->values[i] - model.neutral_values[i]) > kChangedThreshold)) continue;
    settings.push_back(Object{{"key", desc.key},
                              {"label", desc.label},
                              {"group", desc.group},
                              {"value", value_json(desc, look->values[i])},
                              {"neutral", value_json(desc, model.neutral_values[i])}});
  }
  // Edits the summary in place, which requires look_summary to have returned an object.
  // insert_or_assign makes these two members win over any of the same name.
  auto& object = summary.as_object();
  object.insert_or_assign("settings", std::move(settings));
  object.insert_or_assign("note",
                          "Settings not listed are at their neutral value. Apply with apply_look, or copy individual "
                          "values with set_settings.");
  return Outcome::json(summary);
}

Answer apply_look(Executor& executor, const Json& arguments) {
  const auto* look = find_look(executor.model(), string(arguments, "name").value_or(""));
  if (look == nullptr) return ov_core::err(unknown_look(executor.model(), arguments));
  const std::string name = look->name;  // the dispatch may reorder the list
  if (auto refusal = executor.dispatch(ov_model::intent::ChooseLook{name})) return ov_core::err(*refusal);
  // Success is judged by which look the model now has, not by the dispatch having been accepted.
  if (executor.model().look().name == name) return Outcome::text("Applied " + name + ".");
  return ov_core::err("Couldn't apply " + name + ".");
}

Answer save_look(Executor& executor, const Json& arguments) {
  // Trimming comes before the empty test, so a name of spaces alone is refused, and the look is
  // saved under the trimmed name.
  const std::string name = trim(string(arguments, "name").value_or(""));
  if (name.empty()) return ov_core::err(std::string("Give the look a name."));
  if (auto refusal = executor.dispatch(ov_model::intent::General{ov_model::intent::general::SaveLook{name}}))
    return ov_core::err(*refusal);
  return Outcome::text("Saved " + name + " to My Looks.");
}

Answer explore(Executor& executor, const Json& arguments) {
  const std::string mode = lowercase(arguments, "mode");
  if (mode != "surprise" && mode != "mutate")
    return ov_core::err(std::string("mode is surprise (a fresh look) or mutate (a variation of this one)."));
  // The last eight bytes of a fresh random UUID, most significant first.
  const auto bytes = ov_model::session::Id::fresh().bytes();
  // Every round moves the earlier bytes up by eight bits and puts the next one at the bottom:
  // bytes 0x12 and 0x34 give 0x1234 after two rounds. Eight rounds fill the 64 bits exactly, so no
  // byte is shifted out.
  std::uint64_t seed = 0;
  for (std::size_t i = 8; i < 16; ++i) seed = (seed << 8) | bytes[i];
  if (auto refusal =
          executor.dispatch(ov_model::intent::Services{ov_model::intent::services::Explore{seed, mode == "mutate"}}))
    return ov_core::err(*refusal);
  const auto& model = executor.model();
  // The comparison is with the values stored in the current look, not with the settings as they
  // stood before this call.
  const auto keys = changed(model, current_look(model).values);
  return Outcome::json(Object{{"changed_from_look", Array(keys.begin(), keys.end())}});
}

Answer history(Executor& executor, const Json& arguments) {
  const std::string action = lowercase(arguments, "action");
  const auto& undo = executor.model().undo;
  // Set by whichever branch dispatches and tested once after them. An empty undo or redo list, or
  // an unknown action, returns earlier without dispatching anything.
  std::optional<std::string> refusal;
  if (action == "undo") {
    if (undo.undo_steps.empty()) return ov_core::err(std::string("Nothing to undo."));
    refusal = executor.dispatch(ov_model::intent::Undo{});
  } else if (action == "redo") {
    if (undo.redo_steps.empty()) return ov_core::err(std::string("Nothing to redo."));
    refusal = executor.dispatch(ov_model::intent::Redo{});
  } else {
    return ov_core::err(std::string("action is undo or redo."));
  }
  if (refusal) return ov_core::err(*refusal);
  return Outcome::text("Done.");
}

}  // namespace ov_mcp::controller::tools
