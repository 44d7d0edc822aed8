/*
 * Reads and writes the fields of a look by parameter id, with double as the common type. The
 * parameter table expands into one switch case per field, so a new row there is handled here too.
 * Writes limit the value to the row's range before narrowing it.
 */
#include "orvelune/look.h"

#include <cmath>

namespace orvelune {
namespace {

template <typename Field>
Field narrowed(double value) {
  if constexpr (std::is_same_v<Field, bool>) {
    return value >= 0.5;
  } else if constexpr (std::is_same_v<Field, std::int32_t>) {
    // 2.5 becomes 3 and -2.5 becomes -3.
    return static_cast<std::int32_t>(std::round(value));  // halves away from zero
  } else {
    return static_cast<float>(value);
  }
}

}  // namespace

double getValue(const CRTParameters& look, ParamId id) {
  switch (id) {
#define OV_PARAM(id, key, ...) \
  case ParamId::key:           \
    return static_cast<double>(look.key);
#include "orvelune/parameter_table.def"
#undef OV_PARAM
  }
  return 0.0;
}

void setValue(CRTParameters& look, ParamId id, double value) {
  if (index(id) >= kParamCount) return;
  const ParamDescriptor& row = descriptor(id);
  // Infinities also take the default, not the nearest limit.
  if (!std::isfinite(value)) value = row.defaultValue;
  double result = value;
  if (row.maximum < value) result = row.maximum;
  if (value < row.minimum) result = row.minimum;

  switch (id) {
#define OV_PARAM(id, key, ...)                              \
  case ParamId::key:                                        \
    look.key = narrowed<decltype(CRTParameters::key)>(result); \
    return;
#include "orvelune/parameter_table.def"
#undef OV_PARAM
  }
}

CRTParameters clamped(const CRTParameters& look) {
  CRTParameters result = look;
  for (std::uint32_t i = 0; i < kParamCount; ++i) {
    const ParamId id{i};
    // Writing each value back applies setValue's limits.
    setValue(result, id, getValue(look, id));
  }
  return result;
}

}  // namespace orvelune
