/*
 * Presents the engine's parameters, presets and macros as plain records, and looks as flat lists
 * of doubles. Position i in such a list belongs to row i of parameterDescriptors(), and the
 * conversions in both directions rely on that order. Operations on a look follow one path: the
 * values become CRTParameters, an engine function works on them, and the result is written back as
 * kParamCount values. The descriptive tables are built on first use and kept for the life of the
 * process, so the spans returned for them stay valid.
 */
#include "orvelune/parameter_schema.h"

#include <algorithm>

#include "orvelune/activation.h"
#include "orvelune/labels.h"
#include "orvelune/look_json.h"
#include "orvelune/modulation.h"
#include "orvelune/surprise.h"

namespace orvelune {
namespace {

// Empty pieces are dropped, so "a||b|" gives a and b, and an empty text gives an empty list.
std::vector<std::string> splitList(std::string_view text) {
  std::vector<std::string> pieces;
  while (!text.empty()) {
    const std::size_t bar = text.find('|');
    const std::string_view piece = text.substr(0, bar);
    if (!piece.empty()) pieces.emplace_back(piece);
    // Without a further bar the piece was the whole rest, and removing npos + 1 characters would
    // remove none and loop forever.
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
  }
  return pieces;
}

std::int64_t typeNumber(ParamType type) {
  const auto value = static_cast<std::int64_t>(type);
  // A type outside 0 to 3 is given out as 0, so readers of the record meet no other number.
  return value >= 0 && value <= 3 ? value : 0;
}

}  // namespace

// Accepts any length: values past kParamCount are ignored, and parameters without a value keep the
// defaults of CRTParameters. An empty span therefore gives the default look.
CRTParameters OVLParametersFromValues(std::span<const double> values) {
  CRTParameters look;
  const std::size_t count = std::min<std::size_t>(values.size(), kParamCount);
  const auto rows = parameterDescriptors();
  for (std::size_t i = 0; i < count; ++i) setValue(look, rows[i].id, values[i]);
  return look;
}

// The fixed extent makes the caller provide room for all parameters, so the loop needs no length
// check.
void OVLWriteValues(const CRTParameters& look, std::span<double, kParamCount> out) {
  const auto rows = parameterDescriptors();
  for (std::size_t i = 0; i < kParamCount; ++i) out[i] = getValue(look, rows[i].id);
}

std::vector<double> OVLValuesFromParameters(const CRTParameters& look) {
  std::vector<double> values(kParamCount);
  OVLWriteValues(look, std::span<double, kParamCount>(values.data(), kParamCount));
  return values;
}

// The engine functions are written with their namespace where a member of the same name, such as
// index or controlLabel, would hide them.
OVLParameterDescriptor::OVLParameterDescriptor(const ParamDescriptor& row)
    : index(static_cast<std::int64_t>(orvelune::index(row.id))),
      key(row.key),
      type(typeNumber(row.type)),
      label(row.label),
      controlLabel(orvelune::controlLabel(row)),
      modulationLabel(modulationTargetLabel(row)),
      group(row.group),
      hint(row.hint),
      activationHint(orvelune::activationHint(row.id)),
      defaultValue(row.defaultValue),
      minimum(row.minimum),
      maximum(row.maximum) {
  for (const std::string_view option : choiceOptions(row.id)) options.emplace_back(option);
}

OVLPreset::OVLPreset(const DisplayPreset& preset)
    : name(preset.name),
      category(preset.category),
      summary(preset.summary),
      values(OVLValuesFromParameters(parametersFor(preset))) {
  // The details beyond the preset's own row are looked up by its name, so the name has to match in
  // both tables.
  const PresetInfo info = presetInfo(preset.name);
  family = info.family;
  variant = info.variant;
  uses = splitList(info.uses);
  character = splitList(info.character);
  aliases = splitList(info.aliases);
  emulationOrder = orvelune::emulationOrder(preset.name);
  featured = info.featured;
}

OVLMacroDescriptor::OVLMacroDescriptor(const MacroDescriptor& row)
    : index(static_cast<std::int64_t>(row.index)), key(row.key), label(row.label), hint(row.hint) {}

std::span<const OVLParameterDescriptor> OVLParameterSchema::descriptors() {
  // The language runs this initializer once even when several threads arrive together, and the
  // list is not changed afterwards. The other tables below are built the same way.
  static const std::vector<OVLParameterDescriptor> list = [] {
    std::vector<OVLParameterDescriptor> built;
    built.reserve(kParamCount);
    for (const ParamDescriptor& row : parameterDescriptors()) built.emplace_back(row);
    return built;
  }();
  return list;
}

std::span<const OVLPreset> OVLParameterSchema::presets() {
  static const std::vector<OVLPreset> list = [] {
    std::vector<OVLPreset> built;
    built.reserve(displayPresets().size());
    for (const DisplayPreset& preset : displayPresets()) built.emplace_back(preset);
    return built;
  }();
  return list;
}

std::span<const OVLMacroDescriptor> OVLParameterSchema::macros() {
  static const std::vector<OVLMacroDescriptor> list = [] {
    std::vector<OVLMacroDescriptor> built;
    for (const MacroDescriptor& row : macroDescriptors()) {
      // Macros meant for the application alone are left out, so a record's place in this list can
      // differ from its index; use the index field to identify a macro.
      if (row.applicationOnly == 0) built.emplace_back(row);
    }
    return built;
  }();
  return list;
}

std::span<const std::string> OVLParameterSchema::modulationDestinationKeys() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> built;
    for (const std::optional<ParamId>& destination : modulationDestinations()) {
      // A destination without a parameter keeps its place as an empty key. Skipping it would shift
      // the positions of all the keys after it.
      built.emplace_back(destination ? descriptor(*destination).key : std::string_view());
    }
    return built;
  }();
  return list;
}

// Returns the indices of the controls that have no effect in this look, in the order of the rows.
// Either list may be short, and the missing values then count as defaults.
std::vector<std::uint32_t> OVLParameterSchema::inactiveIndices(std::span<const double> values,
                                                               std::span<const double> globalValues) {
  CRTParameters look = OVLParametersFromValues(values);
  // Global modulators count when a rule asks whether a control is modulated.
  setGlobalModulation(look, OVLParametersFromValues(globalValues));
  std::vector<std::uint32_t> inactive;
  for (const ParamDescriptor& row : parameterDescriptors()) {
    if (!isParameterActive(row.id, look)) inactive.push_back(index(row.id));
  }
  return inactive;
}

std::vector<double> OVLParameterSchema::applyMacros(std::span<const double> amounts,
                                                    std::span<const double> values) {
  // Starts at zero, so macros without an amount stay at 0, and amounts past kMacroCount are
  // ignored.
  MacroAmounts narrowed{};
  const std::size_t count = std::min(amounts.size(), kMacroCount);
  for (std::size_t i = 0; i < count; ++i) narrowed[i] = static_cast<float>(amounts[i]);
  return OVLValuesFromParameters(orvelune::applyMacros(OVLParametersFromValues(values), narrowed));
}

std::vector<double> OVLParameterSchema::surpriseValues(std::uint64_t seed) {
  return OVLValuesFromParameters(surpriseLook(seed));
}

std::vector<double> OVLParameterSchema::mutateValues(std::span<const double> values,
                                                     std::uint64_t seed, float amount) {
  return OVLValuesFromParameters(mutateLook(OVLParametersFromValues(values), seed, amount));
}

std::string OVLParameterSchema::jsonFromValues(std::span<const double> values) {
  return toJson(OVLParametersFromValues(values));
}

// On failure the result is empty and the message goes to error, which may be null when the caller
// does not want it. On success error is left untouched, so test the result and not the error.
std::optional<std::vector<double>> OVLParameterSchema::valuesFromJson(std::string_view text,
                                                                      Error* error) {
  CRTParameters look;
  const Status status = fromJson(text, look);
  if (status.failed) {
    if (error != nullptr) *error = Error{ORVELUNE_BUNDLE_ID, 1, status.message};
    return std::nullopt;
  }
  // Reached only when the whole text was read, so a partly filled look never gets out.
  return OVLValuesFromParameters(look);
}

}  // namespace orvelune
