// Version, last error and the release of returned text.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "boundary.h"

extern "C" {

OV_CAPI_EXPORT uint32_t ov_capi_version(void) { return OV_CAPI_VERSION; }

OV_CAPI_EXPORT size_t ov_last_error(char* buffer, size_t size) {
  const std::string& text = orvelune::capi::lastError();
  if (buffer != nullptr && size != 0) {
    const std::size_t copied = std::min(size - 1, text.size());
    if (copied != 0) std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
  }
  return text.size();
}

OV_CAPI_EXPORT void ov_string_free(ov_string text) {
  // Text the interface returned was allocated with malloc.
  std::free(const_cast<char*>(text.data));
}

}  // extern "C"
