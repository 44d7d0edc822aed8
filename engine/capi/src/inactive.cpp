// Which controls have no effect in a look, as one flag per parameter.
#include <span>

#include "boundary.h"
#include "orvelune/activation.h"
#include "orvelune/modulation.h"
#include "orvelune/parameter_schema.h"

using namespace orvelune;
using namespace orvelune::capi;

extern "C" {

// out needs room for one byte per parameter: 1 marks a control without effect, 0 an active one.
// Without global modulation values a default record stands in for them.
OV_CAPI_EXPORT ov_status ov_inactive_indices(const double* values, uint64_t count,
                                             const double* global_modulation_values, uint8_t* out) {
  return guarded([&] {
    if (const ov_status status = checkValues(values, count, "values"); status != OV_STATUS_OK) {
      return status;
    }
    if (global_modulation_values != nullptr) {
      const ov_status status = checkValues(global_modulation_values, count, "global modulation values");
      if (status != OV_STATUS_OK) return status;
    }
    if (out == nullptr) return fail(OV_STATUS_INVALID_ARGUMENT, "inactive flags output is NULL");
    // The two sides differ in size: each flag takes one byte, each input value a whole double. The
    // overlap test therefore needs both lengths in bytes.
    const std::size_t valueBytes = count * sizeof(double);
    if (overlaps(out, count, values, valueBytes) ||
        overlaps(out, count, global_modulation_values, valueBytes)) {
      return fail(OV_STATUS_INVALID_ARGUMENT, "inactive flags output overlaps an input");
    }
    // A local copy, so adding the global modulation below does not touch the caller's values.
    CRTParameters look = OVLParametersFromValues(std::span<const double>(values, count));
    const CRTParameters global =
        global_modulation_values != nullptr
            ? OVLParametersFromValues(std::span<const double>(global_modulation_values, count))
            : CRTParameters{};
    // Global modulators count when a rule asks whether a control is modulated.
    setGlobalModulation(look, global);
    for (const ParamDescriptor& row : parameterDescriptors()) {
      // The place comes from the parameter's own index, so the order of the descriptor rows does
      // not matter.
      out[index(row.id)] = isParameterActive(row.id, look) ? 0 : 1;
    }
    return OV_STATUS_OK;
  });
}

}  // extern "C"
