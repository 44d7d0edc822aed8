// The description of one setting and the summary of one library look.
#include "ov_mcp/controller/readers.h"
#include "ov_mcp/controller/reports.h"
#include "ov_model/model/model.h"

namespace ov_mcp::controller {

using ov_canonical_json::Array;
using ov_canonical_json::Object;

// Builds the JSON description of one setting. Entries that apply only to some settings are left
// out rather than set to null, so a reader must take a missing "active" as true.
Value describe(const ov_model::model::Model& model, ParamId id) {
  using ov_host::core::ParamKind;
  const ParamDesc& desc = model.core->descriptor(id);
  // One index serves the model's parallel arrays of values, neutral values and inactive marks.
  const std::size_t i = ov_model::index(id);
  Object object{
      {"key", desc.key},
      {"label", desc.label},
      {"group", desc.group},
      {"about", desc.hint},
      {"value", value_json(desc, model.values[i])},
      {"neutral", value_json(desc, model.neutral_values[i])},
  };
  switch (desc.kind) {
    case ParamKind::Toggle: object.emplace("type", "bool"); break;
    case ParamKind::Number:
      object.emplace("type", "number");
      object.emplace("min", tidy(desc.minimum));
      object.emplace("max", tidy(desc.maximum));
      break;
    case ParamKind::Choice:
      object.emplace("type", "choice");
      object.emplace("options", Array(desc.options.begin(), desc.options.end()));
      break;
    case ParamKind::TriggerTime:
      object.emplace("type", "trigger");
      // "about" was already filled in above, so it is replaced here rather than added.
      object.insert_or_assign("about", desc.hint + " Fire it with fire_trigger.");
      break;
  }
  if (model.inactive[i] != 0) {
    object.emplace("active", false);
    object.emplace("needs", desc.activation_hint);
  }
  if (const auto slots = model.modulators_for(desc.key); !slots.empty()) {
    Array numbers;
    // Slots count from 0 in the model and from 1 for the agent: slot 0 is reported as 1.
    for (const auto slot : slots) numbers.emplace_back(static_cast<std::uint64_t>(slot) + 1);
    object.emplace("modulated_by", std::move(numbers));
  }
  return object;
}

// The order decides: a look saved by the user under the name "Clean Slate" is still "saved", and
// the two utility names win over any emulation order.
const char* look_kind(const ov_model::looks::Look& look) {
  if (look.is_user) return "saved";
  if (look.name == "Clean Slate" || look.name == "Clean Scanlines") return "utility";
  return look.emulation_order != 0 ? "emulation" : "creative";
}

Value look_summary(const ov_model::looks::Look& look) {
  Object object{
      {"name", look.name},
      {"category", look.category},
      {"summary", look.summary},
      {"kind", look_kind(look)},
  };
  if (!look.uses.empty()) object.emplace("uses", Array(look.uses.begin(), look.uses.end()));
  if (!look.character.empty()) object.emplace("character", Array(look.character.begin(), look.character.end()));
  // A family "A" with variant "B" reads "A / B". A variant without a family is not reported.
  if (!look.family.empty())
    object.emplace("family", look.variant.empty() ? look.family : look.family + " / " + look.variant);
  if (look.is_user) object.emplace("saved_by_user", true);
  return object;
}

}  // namespace ov_mcp::controller
