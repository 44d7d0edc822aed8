#include "orvelune/look_amount.h"

#include <vector>

#include "orvelune/presets.h"

namespace orvelune {
namespace {

// The parameters a look amount moves, decided once from the table.
const std::vector<ParamId>& blendedParameters() {
  static const std::vector<ParamId> list = [] {
    std::vector<ParamId> ids;
    for (const ParamDescriptor& d : parameterDescriptors()) {
      if (d.group == "General" || d.type == ParamType::TriggerTime) continue;
      if (d.group == "Print" && d.id != ParamId::printMix) continue;
      if (d.group == "Blob Tracking" && d.id != ParamId::regionMix) continue;
      if (d.group == "Modulation" && !d.key.ends_with("Depth")) continue;
      if (d.key.starts_with("colorizerGradient") || d.key.starts_with("synthGradient")) continue;
      ids.push_back(d.id);
    }
    return ids;
  }();
  return list;
}

// The neutral value a parameter fades to. A print or blob-tracking mix only
// counts where the neutral look has that stage switched on.
double neutralValue(const CRTParameters& neutral, ParamId id) {
  if (id == ParamId::printMix) return neutral.printStyle != 0 ? neutral.printMix : 0.0;
  if (id == ParamId::regionMix) return neutral.regionStyle != 0 ? neutral.regionMix : 0.0;
  return getValue(neutral, id);
}

}  // namespace

const CRTParameters& neutralParameters() {
  static const CRTParameters neutral = [] {
    const DisplayPreset* preset = findPreset("Clean Slate");
    return preset ? parametersFor(*preset) : CRTParameters{};
  }();
  return neutral;
}

CRTParameters applyLookAmount(const CRTParameters& look) {
  const double a = look.lookAmount;
  if (a == 1.0) return look;
  CRTParameters result = look;
  const CRTParameters& neutral = neutralParameters();
  for (ParamId id : blendedParameters()) {
    const double g = neutralValue(neutral, id);
    if (descriptor(id).type == ParamType::Number) {
      const double e = getValue(look, id);
      setValue(result, id, g + (e - g) * a);
    } else if (a <= 0) {
      setValue(result, id, g);
    }
  }
  return result;
}

}  // namespace orvelune
