// The look record: one typed field per parameter plus the global modulators a
// look may carry, and get/set by identifier.
#pragma once

#include <cstdint>

#include "orvelune/parameters.h"

namespace orvelune {

namespace detail {
template <ParamType> struct FieldType;
template <> struct FieldType<ParamType::Toggle> { using type = bool; };
template <> struct FieldType<ParamType::Number> { using type = float; };
template <> struct FieldType<ParamType::Choice> { using type = std::int32_t; };
template <> struct FieldType<ParamType::TriggerTime> { using type = float; };

template <ParamType T>
constexpr typename FieldType<T>::type fieldDefault(double value) {
  if constexpr (T == ParamType::Toggle) {
    return value == 1.0;
  } else {
    return static_cast<typename FieldType<T>::type>(value);
  }
}
}  // namespace detail

inline constexpr int kModulatorCount = 8;
inline constexpr int kModulatorSettingCount = 24;

struct CRTParameters {
#define OV_PARAM(id, key, kind, def, ...)                              \
  detail::FieldType<ParamType::kind>::type key =                       \
      detail::fieldDefault<ParamType::kind>(def);
#include "orvelune/parameter_table.def"
#undef OV_PARAM

  bool carriesGlobalModulation = false;
  float globalModulation[kModulatorCount][kModulatorSettingCount] = {};

  // Float equality field by field: -0 equals +0 and a NaN equals nothing.
  bool operator==(const CRTParameters&) const = default;
};

static_assert(sizeof(CRTParameters) == 3552);

// 1 or 0 for toggles, the float widened for numbers and trigger times, the
// index for choices; 0 for an identifier past the table.
double getValue(const CRTParameters& look, ParamId id);

// Stores `value` brought into the parameter's range and kind: a non-finite
// value becomes the default, toggles switch on at 0.5, choices round halves
// away from zero, numbers narrow to float. Identifiers past the table are
// ignored.
void setValue(CRTParameters& look, ParamId id, double value);

// A copy with every parameter stored again through setValue; the global
// modulation block is copied unchanged.
CRTParameters clamped(const CRTParameters& look);

}  // namespace orvelune
