// Conversions between value arrays and look text, macros, the macro home
// amounts, and random and mutated looks.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <span>

#include "boundary.h"
#include "orvelune/halden_home.h"
#include "orvelune/look_json.h"
#include "orvelune/macros.h"
#include "orvelune/parameter_schema.h"
#include "orvelune/surprise.h"

namespace orvelune::capi {
namespace {

constexpr std::size_t kValueBytes = OV_PARAM_COUNT * sizeof(double);
constexpr std::size_t kMacroBytes = OV_MACRO_COUNT * sizeof(double);

// Reads OV_PARAM_COUNT values without taking a count, so callers run checkValues first.
CRTParameters recordFrom(const double* values) {
  return OVLParametersFromValues(std::span<const double>(values, OV_PARAM_COUNT));
}

// Writes the whole record, so out must have room for kParamCount values.
void writeValues(const CRTParameters& look, double* out) {
  OVLWriteValues(look, std::span<double, kParamCount>(out, kParamCount));
}

// Rounded to single precision; what does not survive as a finite float counts
// as no amount, the rest is clamped to the macro range.
float macroAmount(double amount) {
  const auto narrowed = static_cast<float>(amount);
  // Must come before the clamp: fmax prefers the number over a NaN, which would turn NaN into -1,
  // and infinity would end up as 1. Both give 0 here, while an amount of 3 gives 1.
  if (!std::isfinite(narrowed)) return 0.0f;
  return std::fmin(std::fmax(narrowed, -1.0f), 1.0f);
}

}  // namespace
}  // namespace orvelune::capi

using namespace orvelune;
using namespace orvelune::capi;

extern "C" {

// Failure is reported through kFailedString, since the return value has no room for a status.
OV_CAPI_EXPORT ov_string ov_look_json_from_values(const double* values, uint64_t count) {
  return guardedString([&] {
    if (checkValues(values, count, "values") != OV_STATUS_OK) return kFailedString;
    return ownedString(toJson(recordFrom(values)));
  });
}

// out is written only after the text has parsed, so a failed parse leaves the caller's values as
// they were. The count must match the parameter count exactly.
OV_CAPI_EXPORT ov_status ov_look_values_from_json(const char* text, uint64_t length, double* out,
                                                  uint64_t out_count) {
  return guarded([&] {
    if (text == nullptr && length != 0) return fail(OV_STATUS_INVALID_ARGUMENT, "look JSON is NULL");
    if (out == nullptr) return fail(OV_STATUS_INVALID_ARGUMENT, "values output is NULL");
    if (out_count != OV_PARAM_COUNT) {
      return fail(OV_STATUS_INVALID_ARGUMENT, "values count is not the parameter count");
    }
    if (text != nullptr && overlaps(text, static_cast<std::size_t>(length), out, kValueBytes)) {
      return fail(OV_STATUS_INVALID_ARGUMENT, "values output overlaps the JSON");
    }
    CRTParameters look;
    // NULL with length 0 reaches the parser as empty text, and the parser decides its outcome.
    const std::string_view json = text == nullptr ? std::string_view() : std::string_view(text, length);
    const Status status = fromJson(json, look);
    if (status.failed) return fail(OV_STATUS_INVALID_ARGUMENT, status.message);
    writeValues(look, out);
    return OV_STATUS_OK;
  });
}

// Base and output may be the same array, which applies the macros in place. A partial overlap is
// refused, and so is any overlap with the amounts.
OV_CAPI_EXPORT ov_status ov_apply_macros_into(const double* amounts, uint64_t amount_count,
                                              const double* base, uint64_t count, double* out) {
  return guarded([&] {
    if (amounts == nullptr) return fail(OV_STATUS_INVALID_ARGUMENT, "macro amounts are NULL");
    if (amount_count != OV_MACRO_COUNT) {
      return fail(OV_STATUS_INVALID_ARGUMENT, "macro amount count is not the macro count");
    }
    if (const ov_status status = checkValues(base, count, "base values"); status != OV_STATUS_OK) {
      return status;
    }
    if (out == nullptr) return fail(OV_STATUS_INVALID_ARGUMENT, "macro output is NULL");
    if ((out != base && overlaps(out, kValueBytes, base, kValueBytes)) ||
        overlaps(out, kValueBytes, amounts, kMacroBytes)) {
      return fail(OV_STATUS_INVALID_ARGUMENT, "macro output overlaps an input");
    }
    MacroAmounts narrowed{};
    // Amounts are not refused for their value: those out of range are clamped and non-finite ones
    // become 0.
    for (std::size_t i = 0; i < kMacroCount; ++i) narrowed[i] = macroAmount(amounts[i]);
    // The base is read whole before out is written, so out may be the base.
    const CRTParameters applied = applyMacros(recordFrom(base), narrowed);
    writeValues(applied, out);
    return OV_STATUS_OK;
  });
}

// Gives one home amount per macro, placed by the macro's number.
OV_CAPI_EXPORT ov_status ov_halden_home_into(const double* values, uint64_t count, double* out,
                                             uint64_t out_count) {
  return guarded([&] {
    if (const ov_status status = checkValues(values, count, "look values"); status != OV_STATUS_OK) {
      return status;
    }
    if (out == nullptr) return fail(OV_STATUS_INVALID_ARGUMENT, "Halden home output is NULL");
    if (out_count != OV_MACRO_COUNT) {
      return fail(OV_STATUS_INVALID_ARGUMENT, "Halden home count is not the macro count");
    }
    const CRTParameters look = recordFrom(values);
    // The look is read in full and the amounts are gathered here before out is touched. That is
    // why no overlap test between values and out is needed.
    double homes[OV_MACRO_COUNT];
    for (std::size_t i = 0; i < OV_MACRO_COUNT; ++i) {
      homes[i] = static_cast<double>(haldenHome(look, static_cast<Macro>(i)));
    }
    std::copy(std::begin(homes), std::end(homes), out);
    return OV_STATUS_OK;
  });
}

// No input array is involved, so only the output and its count are checked.
OV_CAPI_EXPORT ov_status ov_surprise_values(uint64_t seed, double* out, uint64_t out_count) {
  return guarded([&] {
    if (out == nullptr || out_count != OV_PARAM_COUNT) {
      return fail(OV_STATUS_INVALID_ARGUMENT, "invalid surprise output");
    }
    writeValues(surpriseLook(seed), out);
    return OV_STATUS_OK;
  });
}

// Works in place when out is the base itself, because the base is read into a record before
// anything is written. Only a partial overlap is refused.
OV_CAPI_EXPORT ov_status ov_mutate_values(const double* base, uint64_t count, uint64_t seed,
                                          double* out, double amount) {
  return guarded([&] {
    if (const ov_status status = checkValues(base, count, "base"); status != OV_STATUS_OK) return status;
    if (out == nullptr || !std::isfinite(amount)) {
      return fail(OV_STATUS_INVALID_ARGUMENT, "invalid mutation output or amount");
    }
    if (out != base && overlaps(out, kValueBytes, base, kValueBytes)) {
      return fail(OV_STATUS_INVALID_ARGUMENT, "mutation output partially overlaps input");
    }
    // Unlike macro amounts, this amount is only checked to be finite and narrowed to single
    // precision; it is not clamped here.
    const CRTParameters mutated = mutateLook(recordFrom(base), seed, static_cast<float>(amount));
    writeValues(mutated, out);
    return OV_STATUS_OK;
  });
}

}  // extern "C"
