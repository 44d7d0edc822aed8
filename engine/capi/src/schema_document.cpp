// The schema document: macros, stage families and layouts, modulation
// destinations, built anew on every call from the look model's tables.
#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "boundary.h"
#include "json_text.h"
#include "orvelune/line_modulation.h"
#include "orvelune/macros.h"
#include "orvelune/modulation.h"
#include "orvelune/stages.h"

namespace orvelune::capi {
namespace {

// Writes just the brackets and the commas, so the callback must append exactly one complete JSON
// value for each item. An empty list gives [].
template <class List, class Write>
void appendArray(std::string& out, const List& list, Write write) {
  out.push_back('[');
  bool first = true;
  for (const auto& item : list) {
    // The comma goes in front of every item but the first, which leaves no trailing comma for a
    // JSON reader to reject.
    if (!first) out.push_back(',');
    first = false;
    write(item);
  }
  out.push_back(']');
}

// Each pointer is dereferenced unchecked, so the list must hold no nulls.
void appendKeys(std::string& out, const std::vector<const ParamDescriptor*>& controls) {
  appendArray(out, controls, [&](const ParamDescriptor* d) { appendJsonString(out, d->key); });
}

void appendNames(std::string& out, std::span<const std::string_view> names) {
  appendArray(out, names, [&](std::string_view name) { appendJsonString(out, name); });
}

std::string schemaDocument() {
  std::string out = "{\"macros\":";
  appendArray(out, macroDescriptors(), [&](const MacroDescriptor& m) {
    out += "{\"index\":";
    appendUnsigned(out, static_cast<std::uint64_t>(m.index));
    out += ",\"key\":";
    appendJsonString(out, m.key);
    out += ",\"label\":";
    appendJsonString(out, m.label);
    out += ",\"hint\":";
    appendJsonString(out, m.hint);
    out.push_back('}');
  });

  // Stages named by a family but missing from the importance order are laid
  // out after it, in family order.
  const auto byImportance = stagesByImportance();
  // A copy that the family pass below extends. byImportance itself stays as it was, so
  // "stagesByImportance" lists the ranked stages while "stages" covers the unranked ones too.
  std::vector<std::string_view> stages(byImportance.begin(), byImportance.end());
  out += ",\"stageFamilies\":";
  appendArray(out, stageFamilies(), [&](const StageFamily& family) {
    out += "{\"identifier\":";
    appendJsonString(out, family.identifier);
    out += ",\"title\":";
    appendJsonString(out, family.title);
    out += ",\"stages\":";
    appendNames(out, family.stages);
    out += ",\"collapsedByDefault\":";
    out += family.collapsedByDefault ? "true" : "false";
    out.push_back('}');
    // With the importance order [a, b] and a family holding [b, c], c is appended and stages
    // becomes [a, b, c]. The search also keeps a stage named by two families from being laid out
    // twice.
    for (const std::string_view stage : family.stages) {
      if (std::find(stages.begin(), stages.end(), stage) == stages.end()) stages.push_back(stage);
    }
  });

  out += ",\"stagesByImportance\":";
  appendNames(out, byImportance);

  out += ",\"stages\":";
  // Has to come after the families are written, because their callback is what completes this
  // list.
  appendArray(out, stages, [&](std::string_view stage) {
    const StageControls controls = stageControls(stage);
    out += "{\"stage\":";
    appendJsonString(out, stage);
    out += ",\"essentials\":";
    appendKeys(out, controls.essentials);
    out += ",\"sections\":";
    appendArray(out, controls.sections, [&](const ControlSection& section) {
      out += "{\"title\":";
      appendJsonString(out, section.title);
      out += ",\"keys\":";
      appendKeys(out, section.controls);
      out.push_back('}');
    });
    out.push_back('}');
  });

  out += ",\"modulatorCount\":";
  appendUnsigned(out, kModulatorCount);

  std::vector<std::string_view> lineKeys;
  out += ",\"modulationDestinationKeys\":";
  appendArray(out, modulationDestinations(), [&](const std::optional<ParamId>& destination) {
    // A destination without a parameter still takes an entry, so a key's position in the array
    // stays equal to its index in the destination table.
    if (!destination) {
      appendJsonString(out, "");
      return;
    }
    const std::string_view key = descriptor(*destination).key;
    appendJsonString(out, key);
    // A negative channel means the parameter has no line modulation.
    if (lineChannel(*destination) >= 0) lineKeys.push_back(key);
  });

  // Sorting makes this list independent of the order of the destination table.
  std::sort(lineKeys.begin(), lineKeys.end());
  out += ",\"lineModulationKeys\":";
  appendNames(out, lineKeys);
  out.push_back('}');
  return out;
}

}  // namespace
}  // namespace orvelune::capi

extern "C" {

// An exception thrown while building becomes a failed string and a last error instead of crossing
// into C. The caller releases the text with ov_string_free.
OV_CAPI_EXPORT ov_string ov_schema_info_json(void) {
  return orvelune::capi::guardedString(
      [] { return orvelune::capi::ownedString(orvelune::capi::schemaDocument()); });
}

}  // extern "C"
