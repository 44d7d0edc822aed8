/*
 * Moves text in and out of host handles, locking a handle only while its bytes are copied. The tag
 * is added by haldenTextBytes on the way in and removed by haldenTextFrom on the way out.
 */
#include "host_suites.h"

#include <cstring>

#include "orvelune/ae/halden_slots.h"

namespace orvelune::ae {

std::string textOfHandle(const PF_HandleSuite1& suite, PF_Handle handle) {
  if (!handle) return {};
  const void* bytes = suite.host_lock_handle(handle);
  if (!bytes) return {};
  // The string takes its own copy before the unlock, after which the pointer must not be used.
  std::string text = haldenTextFrom(bytes, suite.host_get_handle_size(handle));
  suite.host_unlock_handle(handle);
  return text;
}

PF_Handle newHandleWith(const PF_HandleSuite1& suite, std::string_view bytes) {
  PF_Handle handle = suite.host_new_handle(static_cast<A_HandleSize>(bytes.size()));
  if (!handle) return nullptr;
  if (void* data = suite.host_lock_handle(handle)) {
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    suite.host_unlock_handle(handle);
  }
  return handle;
}

PF_Handle newTextHandle(const PF_HandleSuite1& suite, std::string_view text) {
  return newHandleWith(suite, haldenTextBytes(text));
}

}  // namespace orvelune::ae
