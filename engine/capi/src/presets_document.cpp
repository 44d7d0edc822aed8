// The presets document: every built-in look with its resolved values and
// catalogue data, built anew on every call.
#include <string>

#include "boundary.h"
#include "json_text.h"
#include "orvelune/parameters.h"
#include "orvelune/presets.h"

namespace orvelune::capi {
namespace {

// Writes the JSON by hand, one object per look. The values carry no keys: their order is that of
// parameterDescriptors(), so value 5 belongs to the parameter that ov_param_descriptor returns for
// index 5.
std::string presetsDocument() {
  const auto presets = displayPresets();
  const auto rows = parameterDescriptors();
  std::string out;
  // Roughly what 123 looks of 709 numbers take, so the text grows rarely.
  out.reserve(presets.size() * kParamCount * 12);
  out.push_back('[');
  // The comma goes before each look but the first, so the array has no trailing comma and an empty
  // list gives "[]".
  bool first = true;
  for (const DisplayPreset& preset : presets) {
    if (!first) out.push_back(',');
    first = false;
    const PresetInfo info = presetInfo(preset.name);
    const CRTParameters look = parametersFor(preset);
    // The key fragments bring their own punctuation: the first opens the object, and the later
    // ones begin with the comma that ends the previous member. A member added or moved has to keep
    // to this pattern.
    out += "{\"name\":";
    appendJsonString(out, preset.name);
    out += ",\"category\":";
    appendJsonString(out, preset.category);
    out += ",\"summary\":";
    appendJsonString(out, preset.summary);
    out += ",\"values\":[";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i != 0) out.push_back(',');
      appendNumber(out, getValue(look, rows[i].id));
    }
    out += "],\"family\":";
    appendJsonString(out, info.family);
    out += ",\"variant\":";
    appendJsonString(out, info.variant);
    out += ",\"uses\":";
    appendTags(out, info.uses);
    out += ",\"character\":";
    appendTags(out, info.character);
    out += ",\"emulationOrder\":";
    appendInteger(out, emulationOrder(preset.name));
    out += ",\"featured\":";
    appendInteger(out, info.featured);
    out += ",\"aliases\":";
    appendTags(out, info.aliases);
    out.push_back('}');
  }
  out.push_back(']');
  return out;
}

}  // namespace
}  // namespace orvelune::capi

extern "C" {

OV_CAPI_EXPORT ov_string ov_presets_json(void) {
  return orvelune::capi::guardedString(
      [] { return orvelune::capi::ownedString(orvelune::capi::presetsDocument()); });
}

}  // extern "C"
