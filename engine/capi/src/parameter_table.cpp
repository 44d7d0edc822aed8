// The parameter table as plain records whose texts live until exit.
#include <string>
#include <vector>

#include "boundary.h"
#include "orvelune/activation.h"
#include "orvelune/labels.h"
#include "orvelune/parameters.h"

namespace orvelune::capi {
namespace {

// Owns the texts that ov_param_descriptor hands out. The option pointers refer to this record's
// own strings, so a copied record would still point into the original.
struct CachedDescriptor {
  std::string key;
  std::string label;
  std::string controlLabel;
  std::string modulationTargetLabel;
  std::string group;
  std::string hint;
  std::string activationHint;
  std::vector<std::string> options;
  std::vector<const char*> optionPointers;
};

// Fills one entry per row of parameterDescriptors(), in the same order, which lets one index serve
// both tables. The option pointers wait for a second pass: a growing vector moves its strings, and
// a short string may keep its characters inside itself. Returning the vector leaves its elements
// where they are.
std::vector<CachedDescriptor> buildCache() {
  std::vector<CachedDescriptor> cache;
  cache.reserve(kParamCount);
  for (const ParamDescriptor& row : parameterDescriptors()) {
    CachedDescriptor& entry = cache.emplace_back();
    entry.key = row.key;
    entry.label = row.label;
    entry.controlLabel = controlLabel(row);
    entry.modulationTargetLabel = modulationTargetLabel(row);
    entry.group = row.group;
    entry.hint = row.hint;
    entry.activationHint = activationHint(row.id);
    for (const std::string_view option : choiceOptions(row.id)) entry.options.emplace_back(option);
  }
  // Pointers are taken only once every string has its final home.
  for (CachedDescriptor& entry : cache) {
    for (const std::string& option : entry.options) entry.optionPointers.push_back(option.c_str());
  }
  return cache;
}

// Built on first use; a build that throws is tried again by the next caller.
const std::vector<CachedDescriptor>& descriptorCache() {
  static const std::vector<CachedDescriptor> cache = buildCache();
  return cache;
}

// A type numbered above OV_PARAM_TRIGGER_TIME is passed on as a plain number, so hosts see only
// types up to that one.
std::uint32_t typeNumber(ParamType type) {
  const auto value = static_cast<std::uint32_t>(type);
  return value <= OV_PARAM_TRIGGER_TIME ? value : OV_PARAM_NUMBER;
}

}  // namespace
}  // namespace orvelune::capi

using namespace orvelune;
using namespace orvelune::capi;

extern "C" {

// Also builds the cache ahead of the first descriptor request. The count does not depend on it, so
// a failed build is swallowed here.
OV_CAPI_EXPORT uint64_t ov_param_count(void) {
  try {
    descriptorCache();
  } catch (...) {
    // The count is a constant; the cache is built again on the next call.
  }
  return OV_PARAM_COUNT;
}

OV_CAPI_EXPORT ov_status ov_param_descriptor(uint64_t index, ov_param_desc* out) {
  return guarded([&] {
    if (out == nullptr) return fail(OV_STATUS_INVALID_ARGUMENT, "descriptor output is NULL");
    // The caller must set the size before the call; it is read here and left unchanged.
    if (out->size < sizeof(ov_param_desc)) {
      return fail(OV_STATUS_INVALID_ARGUMENT, "ov_param_desc size is too small");
    }
    if (index >= OV_PARAM_COUNT) {
      return fail(OV_STATUS_INVALID_ARGUMENT,
                  "parameter index " + std::to_string(index) + " is out of range");
    }
    const CachedDescriptor& entry = descriptorCache()[index];
    const ParamDescriptor& row = parameterDescriptors()[index];
    out->id = orvelune::index(row.id);
    out->type = typeNumber(row.type);
    out->reserved = 0;
    // These pointers lead into the cache, not into copies: the caller must not free them, and they
    // stay valid after the call.
    out->key = entry.key.c_str();
    out->label = entry.label.c_str();
    out->control_label = entry.controlLabel.c_str();
    out->modulation_target_label = entry.modulationTargetLabel.c_str();
    out->group = entry.group.c_str();
    out->hint = entry.hint.c_str();
    out->activation_hint = entry.activationHint.c_str();
    out->default_value = row.defaultValue;
    out->lower_bound = row.minimum;
    out->upper_bound = row.maximum;
    // A parameter without choices gets NULL and count 0. The array has no closing NULL, so readers
    // must go by the count.
    out->options = entry.optionPointers.empty() ? nullptr : entry.optionPointers.data();
    out->option_count = entry.optionPointers.size();
    return OV_STATUS_OK;
  });
}

}  // extern "C"
