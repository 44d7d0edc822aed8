// Fuzz target of look text read through the engine interface. Every input
// is read into finite values or refused with a message, and a look that
// reads comes back with the same values from the look text the engine
// writes for it: saving a look never changes it.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "orvelune/ov_capi.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<double> values(OV_PARAM_COUNT);
  const ov_status status =
      ov_look_values_from_json(reinterpret_cast<const char*>(data), size, values.data(), values.size());
  if (status != OV_STATUS_OK) {
    char message[256];
    require(status == OV_STATUS_INVALID_ARGUMENT && ov_last_error(message, sizeof message) > 0);
    return 0;
  }
  for (const double value : values) require(std::isfinite(value));

  const ov_string text = ov_look_json_from_values(values.data(), values.size());
  require(text.data != nullptr);
  std::vector<double> again(OV_PARAM_COUNT);
  require(ov_look_values_from_json(text.data, text.length, again.data(), again.size()) == OV_STATUS_OK);
  ov_string_free(text);
  require(again == values);
  return 0;
}
